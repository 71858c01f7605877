/*
 * Reads and writes a container that holds raw data blocks first, then the XML document as counted
 * UTF-16 text, and last an 8-byte position of that text. To save, open for writing, add values and
 * data, call FlushXML, then CloseFile; a file of its own that was not flushed last is discarded on
 * closing. Elements refer to their data by a "BeginPos" child, where -1 means that no data is
 * stored. Opening for reading goes to the trailer first, follows it to the XML and loads the tree,
 * and the Read methods then look up values there and fetch blocks while the stream is open.
 */
#include "core/ProjectFile.h"

#include "core/AppLog.h"
#include "core/TempManager.h"
#include "core/ZelUtils.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <locale.h>
#include <system_error>

namespace {

// Data is copied in pieces of 65536 bytes, so a large block need not fit in memory at once.
constexpr int64_t copyChunk = 1 << 16;
constexpr std::string_view xmlStart = "<?xml";

std::string fileError(const char *what, const std::string &fileName, const QString &reason) {
    return std::string(what) + " \"" + fileName + "\": " + reason.toStdString();
}

std::string_view trimBlanks(std::string_view text) {
    // The cast matters for UTF-8: where char is signed, bytes from 128 up would be negative and be
    // trimmed as blanks.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

// One part of a date text. Text that is not a number leaves value as it is; a number that is not
// a whole Int32 (6,28 or 3221225472) cannot be part of a valid date and gives false.
bool readDatePart(std::string_view text, int &value) {
    double number = 0;
    if (!TProjectFile::TextToDouble(text, number))
        return true;
    // The range is tested before the cast below, because converting a double that does not fit an
    // int is undefined.
    if (number != std::trunc(number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(number);
    return true;
}

// from_chars reports numbers beyond either end of the range alike; strtod tells them apart:
// too small gives 0, too large gives an infinity.
double outOfRangeValue(const std::string &number) {
    // The "C" locale is made once and kept for the run. The text already uses a point, which
    // strtod under a decimal-comma locale would not accept.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    if (!cLocale)
        return std::numeric_limits<double>::quiet_NaN();
    // "1e-400" gives 0 and is accepted by TextToDouble; "1e400" gives infinity and is refused
    // there, as is the NaN returned above.
    return strtod_l(number.c_str(), nullptr, cLocale);
}

} // namespace

// ---- text forms of values ----

std::string TProjectFile::DoubleToText(double value) {
    if (!std::isfinite(value))
        return "0"; // documents hold finite numbers only
    std::array<char, 64> buffer{};
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as "0.3".
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::general, 15);
    std::string text(buffer.data(), ec == std::errc() ? end : buffer.data());
    // "1e-05" and "1e+20" in the short form "1E-5" and "1E20".
    const size_t e = text.find('e');
    if (e == std::string::npos)
        return text;
    std::string mantissa = text.substr(0, e);
    std::string_view exponent = std::string_view(text).substr(e + 1);
    const bool negative = !exponent.empty() && exponent.front() == '-';
    if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
        exponent.remove_prefix(1);
    // One digit is always left, so an exponent never becomes empty; "-05" has lost its sign by now
    // and ends as "5".
    while (exponent.size() > 1 && exponent.front() == '0')
        exponent.remove_prefix(1);
    return mantissa + "E" + (negative ? "-" : "") + std::string(exponent);
}

// Accepts a number with a point or a comma, blanks around it and a leading "+". The whole text
// must be used up: "1,5" gives 1.5, but "1.234,5" becomes "1.234.5" and is refused. On false,
// value is untouched, which callers rely on to keep their defaults.
bool TProjectFile::TextToDouble(std::string_view text, double &value) {
    std::string number(trimBlanks(text));
    for (char &c : number) {
        if (c == ',')
            c = '.'; // files from a decimal-comma locale
    }
    std::string_view digits = number;
    // from_chars does not accept a leading "+", so it is removed first.
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty())
        return false;
    double parsed = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed,
                                           std::chars_format::general);
    if (end != digits.data() + digits.size())
        return false;
    if (ec == std::errc::result_out_of_range)
        parsed = outOfRangeValue(std::string(digits));
    else if (ec != std::errc())
        return false;
    // "NAN", "INF" and numbers too large for a double are not values a document may hold.
    if (!std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Whole decimal numbers only: "12.0" and numbers beyond 64 bits are refused. On false, value keeps
// what the caller put there.
bool TProjectFile::TextToInt64(std::string_view text, int64_t &value) {
    text = trimBlanks(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    int64_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

// ---- life and state ----

TProjectFile::TProjectFile() = default;

TProjectFile::~TProjectFile() {
    // CloseFile throws when the save cannot be flushed or renamed, and an exception leaving a
    // destructor would end the program.
    try {
        CloseFile();
    } catch (...) {
        // A save that was never flushed is dropped; nothing to report from a destructor.
    }
}

// The same name leaves an open file open. For a new name the old file is closed first, so that a
// flushed save is finished, and an error reported, under the old name.
void TProjectFile::SetFileName(const std::string &Value) {
    if (Value == FFileName)
        return;
    CloseFile();
    FFileName = Value;
}

void TProjectFile::OpenFile(bool ReadOnly, int OffsetFromEnd, bool AutoClose) {
    // Finishes or drops whatever was open before, and resets the flags that are set below.
    CloseFile();
    const QString name = QString::fromStdString(FFileName);
    if (ReadOnly) {
        auto file = std::make_unique<QFile>(name);
        // Opening a FIFO would wait for a writer for ever, and a device may never end.
        std::error_code error;
        // An empty name skips this test and is refused by the next one.
        if (!FFileName.empty() && !std::filesystem::is_regular_file(FFileName, error))
            throw EProjectFileError(fileError("Cannot open file", FFileName, "not a regular file"),
                                    FFileName);
        if (FFileName.empty() || !file->open(QIODevice::ReadOnly))
            throw EProjectFileError(fileError("Cannot open file", FFileName, file->errorString()),
                                    FFileName);
        FOwnedStream = std::move(file);
        FileStream = FOwnedStream.get();
        readXML(OffsetFromEnd, AutoClose);
        return;
    }
    // Written beside the old file and renamed over it on a successful close.
    auto file = std::make_unique<QSaveFile>(name);
    if (FFileName.empty() || !file->open(QIODevice::WriteOnly))
        throw EProjectFileError(fileError("Cannot create file", FFileName, file->errorString()),
                                FFileName);
    FOwnedStream = std::move(file);
    FileStream = FOwnedStream.get();
    // From here CloseFile discards the new file unless FlushXML has run, so an exception halfway
    // through a save leaves the old file as it was.
    FWritingOwnFile = true;
    FFlushed = false;
    FFileState = pfsOpen;
}

// Works on a stream that the caller owns and must keep alive until CloseFile, which only forgets
// the pointer. Writing starts at the stream's current position.
void TProjectFile::AttachStream(QIODevice *Stream, bool ReadOnly, int OffsetFromEnd,
                                bool AutoClose) {
    CloseFile();
    if (!Stream)
        throw EProjectFileError("No stream to attach the document to");
    // Set after CloseFile, which clears it.
    FAttachMode = true;
    FileStream = Stream;
    if (ReadOnly) {
        readXML(OffsetFromEnd, AutoClose);
        return;
    }
    FFileState = pfsOpen;
}

// Ends reading or writing in any state, and does nothing harmful when already closed. The XML tree
// is kept, so values can still be read afterwards, but stored data cannot.
void TProjectFile::CloseFile() {
    std::unique_ptr<QIODevice> owned = std::move(FOwnedStream);
    // Taken before the flags are reset. All members are reset before the flush and commit below,
    // so the object is already closed if one of them throws.
    const bool save = FWritingOwnFile && FFlushed;
    FileStream = nullptr;
    FAttachMode = false;
    FWritingOwnFile = false;
    FFlushed = false;
    FDataEnd = 0;
    FExtracted.clear();
    FFileState = pfsClosed;
    // Null for a file opened for reading and for an attached stream; the owned file, if there is
    // one, closes as the local pointer goes.
    auto *saveFile = dynamic_cast<QSaveFile *>(owned.get());
    if (!saveFile)
        return;
    if (!save) {
        saveFile->cancelWriting(); // an unfinished document never replaces the old one
        return;
    }
    // Flushed here: commit() (Qt 6.4) does not report a write error of its own flush.
    if (!saveFile->flush()) {
        const QString reason = saveFile->errorString();
        saveFile->cancelWriting();
        throw EProjectFileError(fileError("Cannot save file", FFileName, reason), FFileName);
    }
    if (!saveFile->commit())
        throw EProjectFileError(fileError("Cannot save file", FFileName, saveFile->errorString()),
                                FFileName);
}

void TProjectFile::invalidHeader(const std::string &text) {
    // Closes first, so FileStream is null once this has thrown; the file name stays for the
    // message.
    CloseFile();
    throw EProjectFileError("Invalid file header (" + text + ")", FFileName);
}

void TProjectFile::readXML(int OffsetFromEnd, bool AutoClose) {
    const int64_t size = FileStream->size();
    // OffsetFromEnd is the number of bytes that follow the container. With a size of 1000 and an
    // offset of 100, the trailer is read at 1000 - 100 - 8 = 892.
    const int64_t trailerPos = size - OffsetFromEnd - 8;
    std::string text;
    if (OffsetFromEnd >= 0 && trailerPos >= 0 && FileStream->seek(trailerPos)) {
        const int64_t xmlPos = readInt64();
        // The count and its text must lie between the trailer's target and the trailer.
        if (xmlPos >= 0 && xmlPos <= trailerPos && FileStream->seek(xmlPos)) {
            text = readCountedString(trailerPos).value_or("");
            // Data blocks lie before the XML text, so its position becomes the upper limit for
            // every block read later.
            FDataEnd = xmlPos;
        }
    }
    // Any failed test above leaves text empty, so bad positions end here too.
    if (text.compare(0, xmlStart.size(), xmlStart) != 0)
        invalidHeader(text);
    FFileState = pfsOpen;
    // The file is closed before parsing, so it is released even if the parse throws. Closing also
    // clears the stream and the data limit: a caller that wants stored files or streams must pass
    // AutoClose as false.
    if (AutoClose)
        CloseFile();
    XML.LoadFromString(text);
}

// Appends the XML and the trailer, and must come after all data blocks. Without an open stream it
// does nothing.
void TProjectFile::FlushXML() {
    if (FFileState != pfsOpen || !FileStream)
        return;
    // Noted before the text is written, because the trailer must point at the text's count, not at
    // its end.
    const int64_t xmlPos = FileStream->pos();
    writeCountedString(XML.AsString());
    writeInt64(xmlPos);
    // Must follow both writes, since writeBytes clears the flag.
    FFlushed = true;
}

// ---- raw reading and writing ----

void TProjectFile::writeBytes(const char *data, int64_t size) {
    if (size <= 0)
        return;
    // Bytes written after FlushXML push the trailer away from the end, so the document counts as
    // unfinished until FlushXML runs again.
    FFlushed = false;
    if (FileStream->write(data, size) != size)
        throw EProjectFileError(fileError("Cannot write to",
                                          FFileName.empty() ? "memory" : FFileName,
                                          FileStream->errorString()),
                                FFileName);
}

// Stores the low byte first on every machine: 258 becomes 02 01 00 00. The unsigned copy keeps the
// shifts well defined for negative values.
void TProjectFile::writeInt32(int32_t value) {
    std::array<char, 4> bytes{};
    const auto bits = static_cast<uint32_t>(value);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    writeBytes(bytes.data(), 4);
}

void TProjectFile::writeInt64(int64_t value) {
    std::array<char, 8> bytes{};
    const auto bits = static_cast<uint64_t>(value);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    writeBytes(bytes.data(), 8);
}

// The count is in UTF-16 units, not bytes: "Ab" is stored as 02 00 00 00 41 00 62 00.
void TProjectFile::writeCountedString(const std::string &text) {
    const QString utf16 = QString::fromStdString(text);
    if (utf16.size() > std::numeric_limits<int32_t>::max())
        throw EProjectFileError("The document is too large to be saved", FFileName);
    writeInt32(static_cast<int32_t>(utf16.size()));
    QByteArray bytes;
    bytes.reserve(utf16.size() * 2);
    for (QChar unit : utf16) {
        bytes.append(static_cast<char>(unit.unicode() & 0xFF));
        bytes.append(static_cast<char>(unit.unicode() >> 8));
    }
    writeBytes(bytes.constData(), bytes.size());
}

// A short read closes the file and throws, so callers can use the bytes without a further check.
void TProjectFile::readBytes(char *data, int64_t size) {
    if (size > 0 && FileStream->read(data, size) != size)
        invalidHeader("unexpected end of the file");
}

int32_t TProjectFile::readInt32() {
    // Unsigned bytes are needed: a signed 0xFF would widen to all ones and spoil the higher bytes.
    std::array<unsigned char, 4> bytes{};
    readBytes(reinterpret_cast<char *>(bytes.data()), 4);
    uint32_t bits = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        bits |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

int64_t TProjectFile::readInt64() {
    std::array<unsigned char, 8> bytes{};
    readBytes(reinterpret_cast<char *>(bytes.data()), 8);
    uint64_t bits = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return static_cast<int64_t>(bits);
}

// An Int32 count of UTF-16 units and the units; empty when the count does not fit before limit.
std::optional<std::string> TProjectFile::readCountedString(int64_t limit) {
    const int64_t start = FileStream->pos();
    if (limit - start < 4)
        return std::nullopt;
    // Held in 64 bits so that doubling the largest Int32 count cannot overflow. With 10 bytes
    // before the limit, 4 go to the count and 6 remain: 3 units fit, 4 are refused.
    const int64_t count = readInt32();
    if (count < 0 || count * 2 > limit - start - 4)
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(count * 2), Qt::Uninitialized);
    readBytes(bytes.data(), bytes.size());
    QString text(static_cast<qsizetype>(count), Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * i]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
        text[i] = QChar(static_cast<char16_t>(low | (high << 8)));
    }
    return text.toStdString();
}

// ---- tree ----

TElementDocXML *TProjectFile::AddElementXML(const std::string &ElementName, TElementDocXML *Root) {
    return Root ? Root->AddElement(ElementName) : XML.CreateRoot(ElementName);
}

// Compares names exactly and searches direct children only, from the document's root when Root is
// null. The first match wins.
TElementDocXML *TProjectFile::GetElementXML(const std::string &ElementName,
                                            TElementDocXML *Root) const {
    TElementDocXML *parent = Root ? Root : XML.Root();
    if (!parent || ElementName.empty())
        return nullptr;
    for (int i = 0; i < parent->Count(); ++i) {
        if (parent->Element(i)->Name == ElementName)
            return parent->Element(i);
    }
    return nullptr;
}

// A null element stands for the document's root; the result is still null when there is no root,
// and callers must check for that.
TElementDocXML *TProjectFile::valueParent(TElementDocXML *ElementDocXML) const {
    return ElementDocXML ? ElementDocXML : XML.Root();
}

TElementDocXML *TProjectFile::findValue(TElementDocXML *ElementDocXML,
                                        const std::string &TagName) const {
    TElementDocXML *parent = valueParent(ElementDocXML);
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->Count(); ++i) {
        // Values are matched with SameText, unlike the exact comparison in GetElementXML.
        if (SameText(parent->Element(i)->Name, TagName))
            return parent->Element(i);
    }
    return nullptr;
}

bool TProjectFile::TagExists(TElementDocXML *ElementDocXML, const std::string &TagName) const {
    return findValue(ElementDocXML, TagName) != nullptr;
}

// ---- writing values ----

void TProjectFile::WriteString(TElementDocXML *ElementDocXML, const std::string &TagName,
                               const std::string &TagValue) {
    if (TElementDocXML *parent = valueParent(ElementDocXML))
        parent->AddElement(TagName)->Text = TagValue;
}

void TProjectFile::WriteInteger(TElementDocXML *ElementDocXML, const std::string &TagName,
                                int64_t TagValue) {
    WriteString(ElementDocXML, TagName, std::to_string(TagValue));
}

void TProjectFile::WriteDouble(TElementDocXML *ElementDocXML, const std::string &TagName,
                               double TagValue) {
    if (!std::isfinite(TagValue))
        AppLog().LogW("\"" + TagName + "\" is not a finite number and is written as 0");
    WriteString(ElementDocXML, TagName, DoubleToText(TagValue));
}

void TProjectFile::WriteBoolean(TElementDocXML *ElementDocXML, const std::string &TagName,
                                bool TagValue) {
    // ReadBoolean takes any number other than 0 as true, so -1 comes back as true.
    WriteString(ElementDocXML, TagName, TagValue ? "-1" : "0");
}

// Day first and without leading zeros: 5 March 2024, 09:07:00 is written as "5.3.2024 9:7:0".
void TProjectFile::WriteDateTime(TElementDocXML *ElementDocXML, const std::string &TagName,
                                 const QDateTime &TagValue) {
    const QDate date = TagValue.date();
    const QTime time = TagValue.time();
    WriteString(ElementDocXML, TagName,
                std::to_string(date.day()) + "." + std::to_string(date.month()) + "." +
                    std::to_string(date.year()) + " " + std::to_string(time.hour()) + ":" +
                    std::to_string(time.minute()) + ":" + std::to_string(time.second()));
}

// During a first save the target does not exist yet, as the data goes to a temporary file beside
// it, so the writing flag has to count as well.
bool TProjectFile::hasOwnFile() const { return FWritingOwnFile || FileExists(FFileName); }

// Stores either a reference or the file itself. A path that has a program-relative form is kept as
// that form, and without an open stream the path is kept as it is, both with "BeginPos" -1.
// Otherwise the block is written as counted name, Int64 size and bytes, the order in which
// extractFileBlob reads it.
void TProjectFile::WriteFile(TElementDocXML *ElementDocXML, const std::string &TagName,
                             const std::string &FileName) {
    TElementDocXML *parent = valueParent(ElementDocXML);
    if (!parent || !hasOwnFile())
        return; // a container in memory never refers to files
    TElementDocXML *element = parent->AddElement(TagName);
    const std::string relative = ProgramRelativeStoredPath(FileName);
    if (!relative.empty()) {
        element->Text = relative;
        WriteInteger(element, "BeginPos", -1);
        return;
    }
    element->Text = FileName;
    if (FFileState != pfsOpen || !FileStream) {
        WriteInteger(element, "BeginPos", -1);
        return;
    }
    // The position must be taken before anything of the block is written.
    WriteInteger(element, "BeginPos", FileStream->pos());
    QByteArray bytes;
    QFile source(QString::fromStdString(FileName));
    if (FileExists(FileName) && source.open(QIODevice::ReadOnly))
        bytes = source.readAll(); // a file that cannot be read is stored as 0 bytes
    // Only the bare name goes into the block; the full path stays in the element's text.
    writeCountedString(ExtractFileName(FileName));
    writeInt64(bytes.size());
    writeBytes(bytes.constData(), bytes.size());
}

// Writes the bytes with no header: the size is kept as the element's text and the place in
// "BeginPos", and ReadStream needs both.
void TProjectFile::WriteStream(TElementDocXML *ElementDocXML, const std::string &TagName,
                               QIODevice *Stream) {
    TElementDocXML *parent = valueParent(ElementDocXML);
    if (!Stream || !parent)
        return;
    // The whole stream is saved, wherever its position was.
    Stream->seek(0);
    const int64_t size = Stream->size();
    TElementDocXML *element = parent->AddElement(TagName);
    element->Text = std::to_string(size);
    if (FFileState != pfsOpen || !FileStream) {
        WriteInteger(element, "BeginPos", -1);
        return;
    }
    WriteInteger(element, "BeginPos", FileStream->pos());
    QByteArray chunk;
    // left falls by what was really read, so short reads are fine: 150000 bytes can go as 65536,
    // 65536 and 18928.
    for (int64_t left = size; left > 0; left -= chunk.size()) {
        chunk = Stream->read(std::min(left, copyChunk));
        // An empty read would never lower left, so it has to end the loop.
        if (chunk.isEmpty())
            throw EProjectFileError("Cannot read the data to be saved in \"" + TagName + "\"",
                                    FFileName);
        writeBytes(chunk.constData(), chunk.size());
    }
}

// ---- reading values ----

std::string TProjectFile::ReadString(TElementDocXML *ElementDocXML, const std::string &TagName,
                                     const std::string &DefaultValue) const {
    const TElementDocXML *element = findValue(ElementDocXML, TagName);
    return element ? element->Text : DefaultValue;
}

int64_t TProjectFile::ReadInteger(TElementDocXML *ElementDocXML, const std::string &TagName,
                                  int64_t DefaultValue) const {
    const TElementDocXML *element = findValue(ElementDocXML, TagName);
    int64_t value = DefaultValue;
    // Text that is not a whole number, such as "12.5", gives the default rather than a rounded
    // value.
    if (!element || !TextToInt64(element->Text, value))
        return DefaultValue;
    return value;
}

double TProjectFile::ReadDouble(TElementDocXML *ElementDocXML, const std::string &TagName,
                                double DefaultValue) const {
    double value = DefaultValue;
    if (const TElementDocXML *element = findValue(ElementDocXML, TagName))
        return TextToDouble(element->Text, value) ? value : DefaultValue;
    // Even the default goes through the written form, so a read value never has more digits.
    if (std::isfinite(DefaultValue))
        TextToDouble(DoubleToText(DefaultValue), value);
    return value;
}

bool TProjectFile::ReadBoolean(TElementDocXML *ElementDocXML, const std::string &TagName,
                               bool DefaultValue) const {
    const TElementDocXML *element = findValue(ElementDocXML, TagName);
    if (!element)
        return DefaultValue;
    double number = 0;
    // Numbers are tried before words, so "-1", "1" and "0,5" are true and "0" is false; other text
    // than "true" or "false" gives the default.
    if (TextToDouble(element->Text, number))
        return number != 0;
    if (SameText(element->Text, "true"))
        return true;
    if (SameText(element->Text, "false"))
        return false;
    return DefaultValue;
}

QDateTime TProjectFile::ReadDateTime(TElementDocXML *ElementDocXML, const std::string &TagName,
                                     const QDateTime &DefaultValue) const {
    const TElementDocXML *element = findValue(ElementDocXML, TagName);
    // Characters are counted as the stored UTF-16 text has them, not as UTF-8 bytes.
    if (!element || QString::fromStdString(element->Text).size() <= 2)
        return DefaultValue;
    std::string_view datePartText = element->Text;
    // Only the text before the first blank is parsed; without a blank, find gives npos and the
    // whole text is taken.
    datePartText = datePartText.substr(0, datePartText.find(' '));
    const QDate fallback = DefaultValue.date();
    // Parts that are absent or not numbers keep the default's values: "12.5" takes its year from
    // DefaultValue. If the default is itself invalid, a missing part makes the date invalid and
    // the default is returned.
    int parts[3] = {fallback.day(), fallback.month(), fallback.year()};
    for (int &part : parts) {
        const size_t dot = datePartText.find('.');
        if (!readDatePart(datePartText.substr(0, dot), part))
            return DefaultValue;
        datePartText =
            dot == std::string_view::npos ? std::string_view() : datePartText.substr(dot + 1);
    }
    const QDate date(parts[2], parts[1], parts[0]);
    // Refuses impossible days such as 31.2.2024.
    if (!date.isValid())
        return DefaultValue;
    return QDateTime(date, QTime(0, 0, 0));
}

// Returns a path the caller can open, the bare name for a block of 0 bytes, or the default. It
// needs an open stream even for plain references, so after an AutoClose it gives the default.
std::string TProjectFile::ReadFile(TElementDocXML *ElementDocXML, const std::string &TagName,
                                   const std::string &DefaultValue) {
    if (!FileExists(FFileName) || !FileStream)
        return DefaultValue;
    TElementDocXML *element = findValue(ElementDocXML, TagName);
    if (!element)
        return DefaultValue;
    // A missing or unreadable "BeginPos" counts as -1, so the element's text is then taken as a
    // path.
    const int64_t beginPos = ReadInteger(element, "BeginPos", -1);
    if (beginPos == -1)
        return element->Text.empty() ? DefaultValue : ResolveStoredPath(element->Text);
    return extractFileBlob(beginPos, DefaultValue);
}

// Copies one block to a temporary file and returns that file's path. Positions and sizes come from
// the document, so each is checked against FDataEnd before use; a bad one closes the file and
// throws, while a failed copy only gives the default.
std::string TProjectFile::extractFileBlob(int64_t beginPos, const std::string &DefaultValue) {
    // Many layers may name one stored file: it is extracted once and the copy shared.
    if (const auto known = FExtracted.find(beginPos); known != FExtracted.end())
        return known->second;
    if (!FileStream->isReadable())
        return DefaultValue;
    const int64_t limit = FDataEnd;
    if (beginPos < 0 || beginPos > limit || !FileStream->seek(beginPos))
        invalidHeader("a file stored at " + std::to_string(beginPos) + " lies outside the file");
    const std::optional<std::string> storedName = readCountedString(limit);
    if (!storedName || limit - FileStream->pos() < 8)
        invalidHeader("the file stored at " + std::to_string(beginPos) + " has no valid name");
    const int64_t size = readInt64();
    // Comparing with the bytes that remain, instead of adding size to the position, avoids
    // overflow for huge sizes.
    if (size < 0 || size > limit - FileStream->pos())
        invalidHeader("the file \"" + *storedName + "\" stored at " + std::to_string(beginPos) +
                      " is larger than the data that follows it");
    const std::string name = ExtractFileName(*storedName); // never a folder from the document
    // WriteFile stores 0 bytes for a source it could not read, so there is nothing to extract and
    // only the name is returned.
    if (size == 0)
        return name;
    // The temporary file keeps the extension of the stored name.
    const std::string tempPath = TempManager().AddFile(ExtractFileExt(name));
    QFile target(QString::fromStdString(tempPath));
    bool written = target.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray chunk;
    for (int64_t left = size; written && left > 0; left -= chunk.size()) {
        chunk = FileStream->read(std::min(left, copyChunk));
        written = !chunk.isEmpty() && target.write(chunk) == chunk.size();
    }
    // Buffered writes may fail only here, for instance on a full disk, so the path is not handed
    // out before the flush succeeds.
    written = written && target.flush();
    target.close();
    if (written) {
        // Only successful copies are remembered; after a failure the next request tries again.
        FExtracted.emplace(beginPos, tempPath);
        return tempPath;
    }
    target.remove(); // a blob that cannot be extracted gives the default, not a missing file
    return DefaultValue;
}

// Appends nothing and returns 0 when there is no target, no element, no stored data or no readable
// stream. The element is found by its exact name.
int64_t TProjectFile::ReadStream(TElementDocXML *ElementDocXML, const std::string &TagName,
                                 QIODevice *DstStream) {
    if (!DstStream)
        return 0;
    TElementDocXML *element = GetElementXML(TagName, ElementDocXML);
    if (!element)
        return 0;
    const int64_t beginPos = ReadInteger(element, "BeginPos", -1);
    if (beginPos == -1 || !FileStream || !FileStream->isReadable())
        return 0;
    int64_t size = 0;
    // Text that is not a number leaves size at 0, and the loop then copies nothing.
    TextToInt64(element->Text, size);
    // The subtraction is reached only once beginPos is known to lie within 0 and FDataEnd, so it
    // cannot overflow or go negative.
    if (beginPos < 0 || size < 0 || beginPos > FDataEnd || size > FDataEnd - beginPos ||
        !FileStream->seek(beginPos))
        invalidHeader("the data \"" + TagName + "\" stored at " + std::to_string(beginPos) +
                      " lies outside the file");
    QByteArray chunk;
    for (int64_t left = size; left > 0; left -= chunk.size()) {
        chunk = FileStream->read(std::min(left, copyChunk));
        if (chunk.isEmpty())
            invalidHeader("unexpected end of the file");
        if (DstStream->write(chunk) != chunk.size())
            throw EProjectFileError("Cannot copy the data \"" + TagName + "\"", FFileName);
    }
    // This is the target's whole size, which includes anything it held before the copy.
    return DstStream->size();
}

// Opens a document and checks its root's name; an empty RootName accepts any. The returned element
// belongs to File's tree, which outlives an AutoClose but not File itself.
TElementDocXML *OpenDocumentRoot(TProjectFile &File, const std::string &FileName,
                                 const std::string &RootName, bool AutoClose) {
    try {
        File.SetFileName(FileName);
        File.OpenFile(true, 0, AutoClose);
    } catch (const EProjectFileError &) {
        // Passed on unchanged; other exceptions are turned into the same type below, so callers
        // need to catch only one for a failed open.
        throw;
    } catch (const std::exception &error) {
        throw EProjectFileError(error.what(), FileName);
    }
    TElementDocXML *root = File.GetRoot();
    if (!root)
        throw EProjectFileError("The file holds no document", FileName);
    if (!RootName.empty() && root->Name != RootName)
        throw EProjectFileError("The file holds a " + root->Name + " document, not a " + RootName,
                                FileName);
    return root;
}
