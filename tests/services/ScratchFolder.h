/*
 * Gives each test an empty folder under the system's temporary directory and deletes it
 * afterwards.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A private folder per test, removed afterwards.
class ScratchFolderTest : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep runs going on at the same time apart.
        folder = std::filesystem::temp_directory_path() /
                 ("kalvaris-services-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        // An aborted run may have left a folder of this name.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string path(const std::string &name) const { return (folder / name).string(); }
    void touch(const std::string &name) const { std::ofstream(path(name)) << "x"; }

    std::filesystem::path folder;
};
