#pragma once
// The container of every saved document: the embedded files' bytes, then the document's XML text
// (Int32 count + UTF-16LE), then an Int64 trailer with the position of that count. Values are
// child elements whose text is the value.

#include "core/SimploXML.h"

#include <QDateTime>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class QIODevice;

// A container that cannot be opened, read or saved. what() is the message alone, as it always
// was ("Invalid file header (...)"); FileName() is the container's file for callers to show,
// empty when the container has none (a stream in memory).
class EProjectFileError : public std::runtime_error {
public:
    explicit EProjectFileError(const std::string &message, const std::string &fileName = {})
        : std::runtime_error(message), FFileName(std::make_shared<const std::string>(fileName)) {}

    const std::string &FileName() const { return *FFileName; }

private:
    std::shared_ptr<const std::string> FFileName; // shared: copying an exception never throws
};

enum TProjectFileState { pfsClosed, pfsOpen };

class TProjectFile {
public:
    TProjectFile();
    ~TProjectFile();
    TProjectFile(const TProjectFile &) = delete;
    TProjectFile &operator=(const TProjectFile &) = delete;

    const std::string &FileName() const { return FFileName; }
    // A different name closes an open container first.
    void SetFileName(const std::string &Value);
    TProjectFileState FileState() const { return FFileState; }
    TSimploXML &SimploXML() { return XML; }
    const TSimploXML &SimploXML() const { return XML; }

    // ReadOnly: reads FileName (AutoClose closes it once the XML text is read). Otherwise opens
    // FileName for writing; the file is replaced only when CloseFile follows a FlushXML, so a
    // failed save leaves the old document as it was.
    void OpenFile(bool ReadOnly, int OffsetFromEnd = 0, bool AutoClose = false);
    // The same on a stream that stays the caller's. Throws "Invalid file header (...)".
    void AttachStream(QIODevice *Stream, bool ReadOnly, int OffsetFromEnd = 0,
                      bool AutoClose = false);
    // Appends the XML block and the trailer at the current position.
    void FlushXML();
    // Closes (and for a file being written, saves) the container; the document stays readable.
    void CloseFile();

    TElementDocXML *AddElementXML(const std::string &ElementName, TElementDocXML *Root);
    TElementDocXML *GetElementXML(const std::string &ElementName, TElementDocXML *Root) const;
    TElementDocXML *GetRoot() const { return XML.Root(); }
    bool TagExists(TElementDocXML *ElementDocXML, const std::string &TagName) const;

    void WriteString(TElementDocXML *ElementDocXML, const std::string &TagName,
                     const std::string &TagValue);
    void WriteInteger(TElementDocXML *ElementDocXML, const std::string &TagName, int64_t TagValue);
    void WriteDouble(TElementDocXML *ElementDocXML, const std::string &TagName, double TagValue);
    void WriteBoolean(TElementDocXML *ElementDocXML, const std::string &TagName, bool TagValue);
    void WriteDateTime(TElementDocXML *ElementDocXML, const std::string &TagName,
                       const QDateTime &TagValue);
    void WriteFile(TElementDocXML *ElementDocXML, const std::string &TagName,
                   const std::string &FileName);
    void WriteStream(TElementDocXML *ElementDocXML, const std::string &TagName, QIODevice *Stream);

    std::string ReadString(TElementDocXML *ElementDocXML, const std::string &TagName,
                           const std::string &DefaultValue) const;
    int64_t ReadInteger(TElementDocXML *ElementDocXML, const std::string &TagName,
                        int64_t DefaultValue) const;
    double ReadDouble(TElementDocXML *ElementDocXML, const std::string &TagName,
                      double DefaultValue) const;
    bool ReadBoolean(TElementDocXML *ElementDocXML, const std::string &TagName,
                     bool DefaultValue) const;
    QDateTime ReadDateTime(TElementDocXML *ElementDocXML, const std::string &TagName,
                           const QDateTime &DefaultValue) const;
    std::string ReadFile(TElementDocXML *ElementDocXML, const std::string &TagName,
                         const std::string &DefaultValue);
    int64_t ReadStream(TElementDocXML *ElementDocXML, const std::string &TagName,
                       QIODevice *DstStream);

    // The text forms of values, shared with every other writer of numbers into documents.
    static std::string DoubleToText(double value);
    static bool TextToDouble(std::string_view text, double &value);
    static bool TextToInt64(std::string_view text, int64_t &value);

private:
    void readXML(int OffsetFromEnd, bool AutoClose);
    [[noreturn]] void invalidHeader(const std::string &text);
    bool hasOwnFile() const;
    TElementDocXML *valueParent(TElementDocXML *ElementDocXML) const;
    TElementDocXML *findValue(TElementDocXML *ElementDocXML, const std::string &TagName) const;
    std::string extractFileBlob(int64_t beginPos, const std::string &DefaultValue);

    void writeBytes(const char *data, int64_t size);
    void writeInt32(int32_t value);
    void writeInt64(int64_t value);
    void writeCountedString(const std::string &text);
    void readBytes(char *data, int64_t size);
    int32_t readInt32();
    int64_t readInt64();
    std::optional<std::string> readCountedString(int64_t limit);

    bool FAttachMode = false;
    std::string FFileName;
    TProjectFileState FFileState = pfsClosed;
    std::unique_ptr<QIODevice> FOwnedStream; // the stream the container opened itself
    QIODevice *FileStream = nullptr;
    bool FWritingOwnFile = false;
    bool FFlushed = false; // nothing was written since the last FlushXML
    int64_t FDataEnd = 0;  // blobs lie before this position (the XML block) when reading
    std::map<int64_t, std::string> FExtracted; // blob position -> its copy, for this opening
    TSimploXML XML;
};

// Reads FileName's document (AutoClose as for OpenFile) and returns its root, never null; given
// RootName, the root must carry that name. Throws EProjectFileError naming the file and what was
// wrong: it cannot be read, holds no document, or holds another kind of document.
TElementDocXML *OpenDocumentRoot(TProjectFile &File, const std::string &FileName,
                                 const std::string &RootName = {}, bool AutoClose = true);
