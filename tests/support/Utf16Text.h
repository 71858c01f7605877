#pragma once
// A text as the maker's sites serve it: UTF-16 little-endian after a byte-order mark.

#include <QString>

#include <string>

inline std::string Utf16LeWithMark(const QString &text) {
    std::string bytes = "\xFF\xFE";
    for (QChar c : text) {
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}
