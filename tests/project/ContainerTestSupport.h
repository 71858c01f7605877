#pragma once
// A private scratch folder per test and helpers that spell out container bytes.

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class ScratchFolderTest : public testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("kalvaris-project-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string path(const std::string &name) const { return (folder / name).string(); }

public:
    static void writeBytes(const std::string &file, const QByteArray &bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.constData(), bytes.size());
    }
    static QByteArray readBytes(const std::string &file) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }

protected:
    std::filesystem::path folder;
};

inline QByteArray int32LE(int32_t value) {
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
    return bytes;
}

inline QByteArray int64LE(int64_t value) {
    QByteArray bytes;
    for (int i = 0; i < 8; ++i)
        bytes.append(static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF));
    return bytes;
}

// UTF-16LE units of an ASCII text.
inline QByteArray asciiUtf16LE(const std::string &text) {
    QByteArray bytes;
    for (char c : text) {
        bytes.append(c);
        bytes.append('\0');
    }
    return bytes;
}

// The counted text of the container: Int32 count and the UTF-16LE units.
inline QByteArray countedText(const std::string &ascii) {
    return int32LE(static_cast<int32_t>(ascii.size())) + asciiUtf16LE(ascii);
}
