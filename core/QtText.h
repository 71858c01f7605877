#pragma once
// UTF-8 text of the program's own strings as a Qt string.

#include <QString>

#include <string_view>

inline QString ToQ(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
