#pragma once
// A program folder, an application-data folder and a document folder in a private temporary
// folder, made the media folders for the life of the fixture.

#include "project/MediaCollection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class MediaFoldersTest : public testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("kalvaris-media-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        previous = MediaFolders();
        MediaFolders() = {program(""), appData("")};
    }
    void TearDown() override {
        MediaFolders() = previous;
        std::filesystem::remove_all(root);
    }

    std::string program(const std::string &name) const { return at("program/", name); }
    std::string appData(const std::string &name) const { return at("appdata/", name); }
    std::string base(const std::string &name) const { return at("base/", name); }
    std::string user(const std::string &name) const { return at("user/", name); }

    // Makes the file (and its folders) and gives its path back.
    static std::string make(const std::string &path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "x";
        return path;
    }

    std::filesystem::path root;

private:
    std::string at(const std::string &folder, const std::string &name) const {
        return (root / folder).string() + name;
    }
    TMediaFolders previous;
};
