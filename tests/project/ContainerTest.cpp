/*
 * Pins down the project container, both its bytes and its behaviour. A container holds blobs, then
 * the document as a counted UTF-16 text, then a 64-bit trailer with the position of that document.
 * Some tests save through TProjectFile and compare bytes; others build the bytes by hand and open
 * them. A save goes through OpenFile(false) or AttachStream, the element writes, FlushXML and
 * CloseFile, in that order. The value tests use no file at all and work on the document in memory.
 */
#include "ContainerTestSupport.h"

#include "core/ProjectFile.h"
#include "core/TempManager.h"
#include "core/ZelUtils.h"
#include "tests/support/FileSizeLimit.h"

#include <QBuffer>
#include <QFile>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale>

namespace {

// Begins the saved documents, 39 characters long. It names UTF-16 because the text is stored in
// that form, although it is plain ASCII here.
const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>";

// Scratch files of the document reader go to a private cache folder of the tests.
const bool cacheRedirected = [] {
    const auto cache = std::filesystem::temp_directory_path() / "kalvaris-tests-cache";
    return ::setenv("XDG_CACHE_HOME", cache.c_str(), 1) == 0;
}();

class Container : public ScratchFolderTest {};

TEST(ContainerBytes, NewContainerWithOnlyARoot) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TProjectFile doc;
    doc.AttachStream(&buffer, false);
    doc.AddElementXML("Root", nullptr);
    doc.FlushXML();
    doc.CloseFile();

    // The count 0x34 is 52 characters: 39 of the declaration and 13 of the root element, so 104
    // bytes of text follow. The trailer is zero because no blob stands before the document.
    const QByteArray expected = QByteArray::fromHex("34000000") +
                                asciiUtf16LE(decl + "<Root></Root>") +
                                QByteArray::fromHex("0000000000000000");
    EXPECT_EQ(buffer.data().toHex(), expected.toHex());
}

TEST_F(Container, FileBlobAndStreamBlobBytes) {
    const std::string picture = path("pic.png");
    writeBytes(picture, "PNGDATA");
    QBuffer data;
    data.setData("xyz");
    data.open(QIODevice::ReadOnly);

    TProjectFile doc;
    doc.SetFileName(path("doc.qlvp"));
    doc.OpenFile(false);
    TElementDocXML *root = doc.AddElementXML("Project", nullptr);
    doc.WriteFile(root, "Image", picture);
    doc.WriteStream(root, "Data", &data);
    doc.FlushXML();
    doc.CloseFile();

    // An embedded file carries its bare name and a 64-bit size. The count takes 4 bytes, the 7
    // letters of the name 14, the size 8 and the content 7, which makes 33 and so gives the
    // position of the next blob.
    const QByteArray fileBlob = countedText("pic.png") + int64LE(7) + "PNGDATA"; // at 0
    // A stream blob is its bytes alone. Its length is kept as the text of the Data element, so it
    // cannot be read without the document.
    const QByteArray streamBlob = "xyz";                                         // at 33
    const std::string xml = decl + "<Project><Image>" + picture +
                            "<BeginPos>0</BeginPos></Image><Data>3<BeginPos>33</BeginPos>"
                            "</Data></Project>";
    // The trailer is 33 + 3 = 36, the position right after both blobs, where the count of the
    // document begins.
    const QByteArray expected = fileBlob + streamBlob + countedText(xml) + int64LE(36);
    EXPECT_EQ(readBytes(path("doc.qlvp")).toHex(), expected.toHex());

    TProjectFile read;
    read.SetFileName(path("doc.qlvp"));
    read.OpenFile(true);
    // ReadFile finds the element despite the lower-case name and returns the path of an extracted
    // copy. That copy has a name of its own but keeps the extension.
    const std::string extracted = read.ReadFile(nullptr, "image", "");
    EXPECT_EQ(ExtractFileExt(extracted), ".png");
    EXPECT_EQ(readBytes(extracted), "PNGDATA");
    QBuffer copy;
    copy.open(QIODevice::ReadWrite);
    EXPECT_EQ(read.ReadStream(nullptr, "Data", &copy), 3);
    EXPECT_EQ(copy.data(), "xyz");
}

TEST_F(Container, ProgramFolderFileIsStoredRelative) {
    TProjectFile doc;
    doc.SetFileName(path("doc.qlvp"));
    doc.OpenFile(false);
    TElementDocXML *root = doc.AddElementXML("Project", nullptr);
    doc.WriteFile(root, "Frame", GetProgramDataFolder() + "Resources/Frames/a.png");
    doc.FlushXML();
    doc.CloseFile();

    // A file inside the program folder is stored as a reference: its path relative to that folder,
    // with backslashes and one in front. BeginPos is -1 because there is no blob, and so the
    // document starts at 0.
    const std::string xml =
        decl +
        "<Project><Frame>\\Resources\\Frames\\a.png<BeginPos>-1</BeginPos></Frame></Project>";
    EXPECT_EQ(readBytes(path("doc.qlvp")).toHex(), (countedText(xml) + int64LE(0)).toHex());

    TProjectFile read;
    read.SetFileName(path("doc.qlvp"));
    read.OpenFile(true);
    // Reading puts the program data folder back in front and turns the backslashes into slashes.
    EXPECT_EQ(read.ReadFile(nullptr, "Frame", "none"),
              GetProgramDataFolder() + "Resources/Frames/a.png");
}

TEST_F(Container, SiblingOfProgramFolderKeepsItsFullPath) {
    std::string sibling = GetProgramDataFolder();
    // Removes the trailing separator, so a folder such as /x/app/ becomes /x/appOther/a.png. A
    // prefix comparison that ignored the separator would wrongly count this as inside.
    sibling.pop_back();
    sibling += "Other/a.png"; // begins with the program folder's name, but is not inside it
    TProjectFile doc;
    doc.SetFileName(path("doc.qlvp"));
    doc.OpenFile(false);
    doc.WriteFile(doc.AddElementXML("P", nullptr), "F", sibling);
    EXPECT_EQ(doc.ReadString(nullptr, "F", ""), sibling);
}

TEST(ContainerMemory, HoldsNoFileReferences) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TProjectFile doc;
    doc.AttachStream(&buffer, false);
    TElementDocXML *root = doc.AddElementXML("P", nullptr);
    doc.WriteFile(root, "Image", "/tmp/some.png");
    // With only a memory buffer and no file name, WriteFile leaves no element behind at all, so
    // the later ReadFile has to give the default.
    EXPECT_FALSE(doc.TagExists(root, "Image"));
    doc.FlushXML();
    buffer.seek(0);
    doc.AttachStream(&buffer, true);
    EXPECT_EQ(doc.ReadFile(nullptr, "Image", "default"), "default");
}

TEST_F(Container, MissingOutsideFileReadsAsItsBareName) {
    TProjectFile doc;
    doc.SetFileName(path("doc.qlvp"));
    doc.OpenFile(false);
    // The picture is never created, so there is nothing to embed, but the element still records
    // its path. ReadFile then returns the last part of that path rather than the default.
    doc.WriteFile(doc.AddElementXML("P", nullptr), "Image", path("gone.jpg"));
    doc.FlushXML();
    doc.CloseFile();
    doc.OpenFile(true);
    EXPECT_EQ(doc.ReadInteger(nullptr, "Image", 0), 0); // the text is a path, not a number
    EXPECT_EQ(doc.ReadFile(nullptr, "Image", "default"), "gone.jpg");
}

TEST_F(Container, StoredNameCannotLeadOutOfTheTemporaryFolder) {
    // A hand-made blob named "../../evil/n.p?g" with 2 bytes.
    const QByteArray blob = countedText("../../evil/n.p?g") + int64LE(2) + "ok";
    // The second element points to byte 7, in the middle of the stored name. The four bytes there
    // read as the count 0x2E002F00, about 771 million characters, far more than the file holds.
    const std::string xml =
        decl + "<P><Image>x<BeginPos>0</BeginPos></Image><Bad>y<BeginPos>7</BeginPos></Bad></P>";
    writeBytes(path("doc.qlvp"), blob + countedText(xml) + int64LE(blob.size()));

    TProjectFile doc;
    doc.SetFileName(path("doc.qlvp"));
    doc.OpenFile(true);
    const std::string extracted = doc.ReadFile(nullptr, "Image", "");
    // The extracted path must begin with the temporary folder, whatever folders the stored name
    // contains.
    EXPECT_EQ(extracted.rfind(TempManager().TempPath(), 0), 0u) << extracted;
    // The question mark is dropped from the extension, so .p?g becomes .pg.
    EXPECT_EQ(ExtractFileExt(extracted), ".pg");
    EXPECT_EQ(readBytes(extracted), "ok");
    // A position that leads to nonsense counts as damage and raises the header error; it does not
    // fall back to the default as a failed extraction does.
    try {
        doc.ReadFile(nullptr, "Bad", "");
        FAIL() << "a blob position inside another blob was accepted";
    } catch (const EProjectFileError &error) {
        EXPECT_EQ(std::string(error.what()).rfind("Invalid file header (", 0), 0u);
        EXPECT_EQ(error.FileName(), path("doc.qlvp"));
    }
}

TEST_F(Container, BlobThatCannotBeExtractedGivesTheDefault) {
    TProjectFile writer;
    writer.SetFileName(path("doc.qlvp"));
    writeBytes(path("a.png"), "1234");
    writer.OpenFile(false);
    writer.WriteFile(writer.AddElementXML("P", nullptr), "Image", path("a.png"));
    writer.FlushXML();
    writer.CloseFile();

    TTempManager &temp = TempManager();
    std::string runFolder = temp.TempPath();
    // TempPath ends with a separator. Without it the text names the folder itself, which a plain
    // file can then replace.
    runFolder.pop_back();
    TProjectFile doc;
    doc.SetFileName(path("doc.qlvp"));
    // The document is opened before the folder is blocked, so that only the extraction can fail.
    doc.OpenFile(true);
    // A plain file where the run folder was: nothing can be created in it, not even by root.
    std::filesystem::remove_all(runFolder);
    writeBytes(runFolder, "blocker");
    const std::string result = doc.ReadFile(nullptr, "Image", "default");
    // Puts the run folder back before the check, because the temporary manager is shared with the
    // other tests of this process.
    std::filesystem::remove(runFolder);
    std::filesystem::create_directory(runFolder);
    EXPECT_EQ(result, "default");
}

TEST_F(Container, FailedSaveKeepsTheOldDocument) {
    const std::string file = path("doc.qlvp");
    {
        TProjectFile doc;
        doc.SetFileName(file);
        doc.OpenFile(false);
        doc.WriteString(doc.AddElementXML("P", nullptr), "Name", "old");
        doc.FlushXML();
        doc.CloseFile();
    }
    // Keeps the complete old bytes, since the check below is that not one of them changed.
    const QByteArray before = readBytes(file);
    {
        TProjectFile doc;
        doc.SetFileName(file);
        doc.OpenFile(false);
        doc.WriteString(doc.AddElementXML("P", nullptr), "Name", "new");
        // The writer stops before FlushXML (an error in the middle of a save).
    }
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(entryCount(), 1u) << "a partial file was left beside the document";

    TProjectFile doc;
    doc.SetFileName(file);
    // The file is already closed again after this call, yet values can still be read, because they
    // come from the document in memory.
    doc.OpenFile(true, 0, true);
    EXPECT_EQ(doc.FileState(), pfsClosed);
    EXPECT_EQ(doc.ReadString(nullptr, "name", ""), "old");
}

TEST_F(Container, WriteErrorWhileSavingKeepsTheOldDocument) {
    const std::string file = path("doc.qlvp");
    {
        TProjectFile doc;
        doc.SetFileName(file);
        doc.OpenFile(false);
        doc.WriteString(doc.AddElementXML("P", nullptr), "Name", "old");
        doc.FlushXML();
        doc.CloseFile();
    }
    const QByteArray before = readBytes(file);
    // Declared outside the block so that the writer and the size limit are both gone before the
    // folder is examined.
    std::string error = "no error";
    std::string errorFile;
    {
        TProjectFile doc;
        doc.SetFileName(file);
        doc.OpenFile(false);
        doc.WriteString(doc.AddElementXML("P", nullptr), "Name", std::string(1000, 'n'));
        // The whole document waits in the write buffer until the save flushes it.
        const FileSizeLimit limit(16);
        // Buffered bytes may reach the disk in either call, so both belong in the same try block.
        try {
            doc.FlushXML();
            doc.CloseFile();
        } catch (const EProjectFileError &e) {
            error = e.what();
            errorFile = e.FileName();
        }
    }
    // The error must name the document the caller asked for. Only the beginning is compared,
    // because the reason after the colon comes from the system.
    EXPECT_EQ(error.rfind("Cannot save file \"" + file + "\": ", 0), 0u) << error;
    EXPECT_EQ(errorFile, file);
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(entryCount(), 1u) << "a partial file was left beside the document";
}

TEST_F(Container, InvalidHeaderErrors) {
    struct Case {
        const char *name;
        QByteArray bytes;
        std::string message;
    };
    // The brackets show the text found at the document's position, as with "hello". They stay
    // empty when no text can be read there: three bytes cannot hold even the 8-byte trailer, a
    // count of 1000 needs 2000 bytes where only 10 of text follow, and the last two trailers point
    // before the start and a tebibyte into the file.
    const Case cases[] = {
        {"empty", "", "Invalid file header ()"},
        {"short", "abc", "Invalid file header ()"},
        {"notAContainer", "<?xml is not enough for a container", "Invalid file header ()"},
        {"textNotXml", countedText("hello") + int64LE(0), "Invalid file header (hello)"},
        {"countBeyondEnd", int32LE(1000) + asciiUtf16LE("<?xml") + int64LE(0),
         "Invalid file header ()"},
        {"negativeTrailer", countedText("<?xml") + int64LE(-4), "Invalid file header ()"},
        {"trailerBeyondEnd", countedText("<?xml") + int64LE(1LL << 40), "Invalid file header ()"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path("bad.qlvp"), c.bytes);
        TProjectFile doc;
        doc.SetFileName(path("bad.qlvp"));
        try {
            doc.OpenFile(true);
            ADD_FAILURE() << "no error";
        } catch (const EProjectFileError &error) {
            EXPECT_EQ(error.what(), c.message); // the text alone, byte for byte
            EXPECT_EQ(error.FileName(), path("bad.qlvp"));
        }
        // A failed open must leave the object closed, not holding the bad file.
        EXPECT_EQ(doc.FileState(), pfsClosed);
    }
}

TEST_F(Container, InvalidHeaderOfAStreamNamesNoFile) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write(countedText("hello") + int64LE(0));
    TProjectFile doc;
    try {
        doc.AttachStream(&buffer, true);
        ADD_FAILURE() << "no error";
    } catch (const EProjectFileError &error) {
        EXPECT_STREQ(error.what(), "Invalid file header (hello)");
        // An attached stream has no file, so the error carries an empty name while its message
        // stays the same as for a file.
        EXPECT_EQ(error.FileName(), "");
    }
    EXPECT_EQ(doc.FileState(), pfsClosed);
}

TEST_F(Container, MissingFileRaisesOpenError) {
    TProjectFile doc;
    doc.SetFileName(path("missing.qlvp"));
    try {
        doc.OpenFile(true);
        ADD_FAILURE() << "no error";
    } catch (const EProjectFileError &error) {
        // Only the beginning is compared, as the system's reason follows the file name.
        EXPECT_EQ(std::string(error.what()).rfind("Cannot open file \"" + path("missing.qlvp"), 0),
                  0u)
            << error.what();
        EXPECT_EQ(error.FileName(), path("missing.qlvp"));
    }
    EXPECT_EQ(doc.FileState(), pfsClosed);
}

// Opening a document for its root: every failure names the file and says what was wrong.
TEST_F(Container, OpeningARootNamesTheFileAndTheFault) {
    {
        TProjectFile doc;
        doc.SetFileName(path("doc.qlvp"));
        doc.OpenFile(false);
        doc.AddElementXML("P", nullptr);
        doc.FlushXML();
        doc.CloseFile();
    }
    writeBytes(path("bad.qlvp"), "abc");
    // This is a well-formed container whose text is the declaration alone. It passes the header
    // check and fails later, because there is no root element.
    writeBytes(path("empty.qlvp"), countedText(decl) + int64LE(0));
    // Each row fails one step later than the row before: at opening the file, at its header, at
    // finding a root, and at the root's name.
    const struct {
        const char *file, *rootName, *message;
    } cases[] = {
        {"missing.qlvp", "", "Cannot open file \""},
        {"bad.qlvp", "", "Invalid file header ()"},
        {"empty.qlvp", "", "The file holds no document"},
        {"doc.qlvp", "Q", "The file holds a P document, not a Q"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        TProjectFile doc;
        try {
            // OpenDocumentRoot sets the file name and opens the file itself, so doc comes to it
            // fresh.
            OpenDocumentRoot(doc, path(c.file), c.rootName);
            ADD_FAILURE() << "no error";
        } catch (const EProjectFileError &error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
            EXPECT_EQ(error.FileName(), path(c.file));
        }
    }
    TProjectFile doc;
    EXPECT_EQ(OpenDocumentRoot(doc, path("doc.qlvp"), "P")->Name, "P");
}

TEST_F(Container, OffsetFromEndSkipsTrailingBytes) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TProjectFile doc;
    doc.AttachStream(&buffer, false);
    doc.WriteInteger(doc.AddElementXML("P", nullptr), "V", 7);
    doc.FlushXML();
    // Puts four foreign bytes behind the trailer, as when a container lies inside a larger stream.
    buffer.write("TAIL");
    buffer.seek(0);
    TProjectFile read;
    // The offset of 4 makes the reader look for the trailer before the tail. Otherwise the last
    // eight bytes would be half trailer and half TAIL.
    read.AttachStream(&buffer, true, 4, true);
    EXPECT_EQ(read.ReadInteger(nullptr, "V", 0), 7);
}

TEST(ContainerValues, TypedValuesRoundTrip) {
    TProjectFile doc;
    TElementDocXML *root = doc.AddElementXML("P", nullptr);
    doc.WriteString(root, "S", "Привет <&>");
    // This is -(2^53 + 1), which a double cannot hold, so an integer that passed through a double
    // would come back changed by one.
    doc.WriteInteger(root, "I", -9007199254740993LL);
    doc.WriteDouble(root, "D", 0.1);
    doc.WriteDouble(root, "Small", 1e-5);
    doc.WriteDouble(root, "Big", 1.5e20);
    doc.WriteBoolean(root, "T", true);
    doc.WriteBoolean(root, "F", false);
    doc.WriteDateTime(root, "Date", QDateTime(QDate(2012, 3, 5), QTime(9, 7, 0)));

    TProjectFile read;
    // Passes the values on as text, so the reader sees only what was really written and nothing
    // kept in the first object.
    ASSERT_TRUE(read.SimploXML().LoadFromString(doc.SimploXML().AsString()));
    EXPECT_EQ(read.ReadString(nullptr, "s", ""), "Привет <&>");
    EXPECT_EQ(read.ReadInteger(nullptr, "I", 0), -9007199254740993LL);
    EXPECT_EQ(read.ReadDouble(nullptr, "D", 0), 0.1);
    // Reals are written with a capital E, without a plus sign or padding zeros in the exponent.
    EXPECT_EQ(read.ReadString(nullptr, "Small", ""), "1E-5");
    EXPECT_EQ(read.ReadString(nullptr, "Big", ""), "1.5E20");
    EXPECT_EQ(read.ReadDouble(nullptr, "Big", 0), 1.5e20);
    // True is stored as -1, not 1. Reading accepts other non-zero numbers as well, as 250 in
    // TextFormsAreRead shows.
    EXPECT_EQ(read.ReadString(nullptr, "T", ""), "-1");
    EXPECT_TRUE(read.ReadBoolean(nullptr, "T", false));
    EXPECT_FALSE(read.ReadBoolean(nullptr, "F", true));
    // Day, month and year come in that order, and no part is padded with zeros.
    EXPECT_EQ(read.ReadString(nullptr, "Date", ""), "5.3.2012 9:7:0");
    // The default for a real also comes back rounded to 15 digits, so 1/3 returns as
    // 0.333333333333333 and not as the exact double passed in.
    EXPECT_EQ(read.ReadDouble(nullptr, "Missing", 1.0 / 3), 0.333333333333333);
}

TEST(ContainerValues, LookupRules) {
    TProjectFile doc;
    TElementDocXML *root = doc.AddElementXML("P", nullptr);
    doc.WriteString(root, "Color", "first");
    // A second write under the same tag adds another element instead of replacing the first, and
    // lookups return the first.
    doc.WriteString(root, "Color", "second");
    EXPECT_EQ(doc.ReadString(nullptr, "color", ""), "first");
    EXPECT_TRUE(doc.TagExists(nullptr, "COLOR"));
    // GetElementXML wants the exact spelling, unlike the Read methods and TagExists, which ignore
    // case.
    EXPECT_EQ(doc.GetElementXML("color", nullptr), nullptr);
    EXPECT_EQ(doc.GetElementXML("Color", nullptr)->Text, "first");
    EXPECT_EQ(doc.GetElementXML("", nullptr), nullptr);
    QBuffer sink;
    sink.open(QIODevice::ReadWrite);
    // The text "first" is no length, so nothing is copied to the sink.
    EXPECT_EQ(doc.ReadStream(nullptr, "color", &sink), 0);

    // A document that was never filled has no root, so looking in it with a null parent must find
    // nothing rather than fail.
    TProjectFile empty;
    EXPECT_EQ(empty.ReadString(nullptr, "Color", "def"), "def");
    EXPECT_FALSE(empty.TagExists(nullptr, "Color"));
    EXPECT_EQ(empty.GetElementXML("Color", nullptr), nullptr);
}

TEST(ContainerValues, TextFormsAreRead) {
    struct Case {
        const char *text;
        int64_t integer;
        double real;
        bool boolean;
    };
    // Neither default occurs among the texts, so 42 or 4.5 in a result means that the text was
    // refused. A refused text also reads as true, the default passed for booleans.
    const int64_t di = 42;
    const double dr = 4.5;
    // Reals are finite: "NAN", "inf" and numbers too large give the default, and a number too
    // small for a double is zero.
    const Case cases[] = {
        {"250", 250, 250, true},  {"-1", -1, -1, true},
        {"0", 0, 0, false},       {"0,25", di, 0.25, true},
        {"0.25", di, 0.25, true}, {" 12 ", 12, 12, true},
        {"+7", 7, 7, true},       {"1E-5", di, 1e-5, true},
        {"true", di, dr, true},   {"FALSE", di, dr, false},
        {"abc", di, dr, true},    {"", di, dr, true},
        {"1.2.3", di, dr, true},  {"99999999999999999999", di, 1e20, true},
        {"NAN", di, dr, true},    {"inf", di, dr, true},
        {"-INF", di, dr, true},   {"Infinity", di, dr, true},
        {"1e400", di, dr, true},  {"1e-400", di, 0, false},
        {" 5", 5, 5, true},
    };
    // The three readings of one text are independent. "0,25" is a real but no integer, and twenty
    // nines exceed 64 bits, so the integer falls back to 42 while the real becomes 1e20.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TProjectFile doc;
        doc.WriteString(doc.AddElementXML("P", nullptr), "V", c.text);
        EXPECT_EQ(doc.ReadInteger(nullptr, "V", di), c.integer);
        EXPECT_EQ(doc.ReadDouble(nullptr, "V", dr), c.real);
        EXPECT_EQ(doc.ReadBoolean(nullptr, "V", true), c.boolean);
    }
}

TEST(ContainerValues, DatesReadTheirDatePartOnly) {
    // Day 15, month 6, year 2000 and noon are easy to tell apart, so a result shows which of its
    // parts came from the default.
    const QDateTime fallback(QDate(2000, 6, 15), QTime(12, 0, 0));
    struct Case {
        const char *text;
        QDateTime expected;
    };
    // A part that is empty or no number is taken from the default: "7..2020" gets month 6, and
    // "x.2.y" becomes 15.2.2000. A date built from the text has the time 0:00, so noon shows that
    // the whole default was returned, as for 31.2.2012, a day that does not exist.
    const Case cases[] = {
        {"1.12.2012 18:30:5", QDateTime(QDate(2012, 12, 1), QTime(0, 0))},
        {"5.3.2012", QDateTime(QDate(2012, 3, 5), QTime(0, 0))},
        {"7..2020", QDateTime(QDate(2020, 6, 7), QTime(0, 0))},
        {"x.2.y", QDateTime(QDate(2000, 2, 15), QTime(0, 0))},
        {"31.2.2012", fallback},
        // Numbers that cannot be a day, month or year give the whole default, not a date made
        // of its parts.
        {"6.283185307179586", fallback},
        {"1.3221225472.2012", fallback},
        {"6,28.3.2012", fallback},
        {"1.1.1e300", fallback},
        {"NAN.3.2012", QDateTime(QDate(2012, 3, 15), QTime(0, 0))},
        {"12", fallback},
        {"жж", fallback}, // two characters, four bytes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TProjectFile doc;
        doc.WriteString(doc.AddElementXML("P", nullptr), "D", c.text);
        EXPECT_EQ(doc.ReadDateTime(nullptr, "D", fallback), c.expected);
    }
}

TEST(ContainerValues, NonFiniteRealsAreWrittenAsZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TProjectFile doc;
    TElementDocXML *root = doc.AddElementXML("P", nullptr);
    doc.WriteDouble(root, "Nan", nan);
    doc.WriteDouble(root, "Inf", inf);
    doc.WriteDouble(root, "MinusInf", -inf);
    // The reader refuses texts such as NAN and inf, so zero is stored in their place. Reading with
    // the default 1 shows that the zero is really there and the value is not merely missing.
    for (const char *tag : {"Nan", "Inf", "MinusInf"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(doc.ReadString(nullptr, tag, ""), "0");
        EXPECT_EQ(doc.ReadDouble(nullptr, tag, 1), 0);
    }
    // A missing value gives the caller's own default back, whatever it is.
    EXPECT_TRUE(std::isnan(doc.ReadDouble(nullptr, "Missing", nan)));
    EXPECT_EQ(doc.ReadDouble(nullptr, "Missing", -inf), -inf);
}

// Changes only the decimal point of the C++ locale, so this half of the test needs no installed
// language.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(ContainerValues, NumbersIgnoreADecimalCommaLocale) {
    // The new locale owns the facet and deletes it, so there is no delete here. The old global
    // locale is kept in order to restore it below.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    std::string cLocale;
    // The C library has a locale of its own, which a C++ locale without a name need not change.
    // The first installed one of these is used; if none is there, the test still covers the C++
    // side.
    for (const char *name : {"de_DE.UTF-8", "ru_RU.UTF-8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            cLocale = name;
            break;
        }
    }
    TProjectFile doc;
    TElementDocXML *root = doc.AddElementXML("P", nullptr);
    doc.WriteDouble(root, "D", 2.5);
    doc.WriteDouble(root, "E", -0.125);
    doc.WriteString(root, "Comma", "0,25");
    // Writing and reading both happen under the comma locales, and the results are kept for later
    // comparison.
    const std::string text = doc.SimploXML().AsString();
    const double d = doc.ReadDouble(nullptr, "D", 0);
    const double e = doc.ReadDouble(nullptr, "E", 0);
    const double comma = doc.ReadDouble(nullptr, "Comma", 0);
    // Both locales are restored before the checks, so neither their messages nor later tests see
    // the comma.
    std::setlocale(LC_NUMERIC, "C");
    std::locale::global(previous);

    EXPECT_NE(text.find("<D>2.5</D>"), std::string::npos) << text << " under " << cLocale;
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(e, -0.125);
    EXPECT_EQ(comma, 0.25);
}

TEST_F(Container, BlobPositionsBeyondTwoGiB) {
    // 3 GiB + 5 is 3221225477, above the signed 32-bit limit of 2147483647, so a position cut to
    // 32 bits would turn negative.
    const int64_t far = (3LL << 30) + 5;
    QFile file(QString::fromStdString(path("big.qlvp")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(far)); // sparse: the gap takes no room on disk
    QBuffer data;
    data.setData("far away");
    data.open(QIODevice::ReadOnly);
    writeBytes(path("pic.jpg"), "JPEG");

    TProjectFile doc;
    doc.SetFileName(path("big.qlvp"));
    doc.AttachStream(&file, false);
    TElementDocXML *root = doc.AddElementXML("P", nullptr);
    doc.WriteStream(root, "Data", &data);
    doc.WriteFile(root, "Image", path("pic.jpg"));
    doc.FlushXML();
    EXPECT_EQ(doc.ReadInteger(doc.GetElementXML("Data", nullptr), "BeginPos", 0), far);
    // The picture's blob follows the stream's directly, and "far away" takes 8 bytes.
    EXPECT_EQ(doc.ReadInteger(doc.GetElementXML("Image", nullptr), "BeginPos", 0), far + 8);

    file.seek(0);
    doc.AttachStream(&file, true);
    QBuffer copy;
    copy.open(QIODevice::ReadWrite);
    EXPECT_EQ(doc.ReadStream(nullptr, "Data", &copy), 8);
    EXPECT_EQ(copy.data(), "far away");
    EXPECT_EQ(readBytes(doc.ReadFile(nullptr, "Image", "")), "JPEG");
    // The QFile belongs to the test, so the document lets go of it before the test closes it.
    doc.CloseFile();
    file.close();
}

} // namespace
