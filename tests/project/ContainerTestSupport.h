#pragma once
// A private scratch folder per test and helpers that spell out container bytes.

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

inline void writeBytes(const std::string &file, const QByteArray &bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
}

inline QByteArray readBytes(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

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
