#pragma once
// Damaged copies of a saved project, as a disk, a copy or an editor by hand leaves them: a
// closing tag with a changed byte, an element never closed, bytes flipped at random in the
// document, and every number of it made unreadable (not a number, infinite, out of range, -1).
// Each stays a container that opens; its XML or its numbers are what broke.

#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

struct TDamagedProject {
    std::string Name;
    std::string Bytes;
};

// The container's parts around its document: the bytes before it and the document's text.
struct TProjectXml {
    std::string Head;
    QString Xml;
};

inline TProjectXml SplitProjectXml(const std::string &Bytes) {
    int64_t xmlPos = 0;
    std::memcpy(&xmlPos, Bytes.data() + Bytes.size() - 8, 8);
    int32_t count = 0;
    std::memcpy(&count, Bytes.data() + xmlPos, 4);
    TProjectXml parts{Bytes.substr(0, size_t(xmlPos)), {}};
    parts.Xml = QString(reinterpret_cast<const QChar *>(Bytes.data() + xmlPos + 4), count);
    return parts;
}

inline std::string JoinProjectXml(const TProjectXml &Parts) {
    std::string bytes = Parts.Head;
    const int32_t count = int32_t(Parts.Xml.size());
    bytes.append(reinterpret_cast<const char *>(&count), 4);
    bytes.append(reinterpret_cast<const char *>(Parts.Xml.utf16()), size_t(count) * 2);
    const int64_t xmlPos = int64_t(Parts.Head.size());
    bytes.append(reinterpret_cast<const char *>(&xmlPos), 8);
    return bytes;
}

// The project's document with its first From replaced by To.
inline std::string WithXmlReplaced(const std::string &Bytes, const QString &From,
                                   const QString &To) {
    TProjectXml parts = SplitProjectXml(Bytes);
    const qsizetype at = parts.Xml.indexOf(From);
    if (at >= 0)
        parts.Xml.replace(at, From.size(), To);
    return JoinProjectXml(parts);
}

// Count bytes of the document's text changed at places a fixed seed picks.
inline std::string WithFlippedBytes(const std::string &Bytes, int Count, unsigned Seed) {
    const TProjectXml parts = SplitProjectXml(Bytes);
    const size_t first = parts.Head.size() + 4, size = size_t(parts.Xml.size()) * 2;
    std::string damaged = Bytes;
    std::mt19937 random(Seed);
    std::uniform_int_distribution<size_t> place(0, size - 1);
    std::uniform_int_distribution<int> bits(1, 255);
    for (int i = 0; i < Count; ++i)
        damaged[first + place(random)] ^= char(bits(random));
    return damaged;
}

// The project's document with the text of every element that holds a number set to Number.
inline std::string WithEveryNumber(const std::string &Bytes, const QString &Number) {
    TProjectXml parts = SplitProjectXml(Bytes);
    static const QRegularExpression number(">-?[0-9]+([.,][0-9]+)?([eE][-+]?[0-9]+)?<");
    parts.Xml.replace(number, ">" + Number + "<");
    return JoinProjectXml(parts);
}

inline std::vector<TDamagedProject> DamagedCopiesOf(const std::string &ProjectFile) {
    std::ifstream in(ProjectFile, std::ios::binary);
    const std::string good{std::istreambuf_iterator<char>(in), {}};
    return {
        {"flipped tag", WithXmlReplaced(good, "</GrType>", "X/GrType>")},
        {"unclosed element", WithXmlReplaced(good, "</Slide1>", "")},
        {"random flips", WithFlippedBytes(good, 200, 65)},
        {"every number NaN", WithEveryNumber(good, "NaN")},
        {"every number infinite", WithEveryNumber(good, "inf")},
        {"every number -1", WithEveryNumber(good, "-1")},
        {"every number 2^63", WithEveryNumber(good, "9223372036854775808")},
    };
}
