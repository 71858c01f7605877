#pragma once
// A private folder per test in the system's temporary folder, removed afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class ScratchFolderTest : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "-" + test->name();
        std::replace(name.begin(), name.end(), '/', '-'); // parameterised tests
        folder = std::filesystem::temp_directory_path() /
                 ("kalvaris-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string path(const std::string &name) const { return (folder / name).string(); }
    void touch(const std::string &name) const { std::ofstream(path(name)) << "x"; }
    // How many entries the folder holds: a save that failed must leave no partial file.
    std::size_t entryCount() const {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder))
            ++count;
        return count;
    }

    std::filesystem::path folder;
};
