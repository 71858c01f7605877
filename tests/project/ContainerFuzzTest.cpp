/*
 * Damages a valid container in many ways and checks that reading it ends either cleanly or in the
 * invalid-header error. fuzzAll builds the seed with validContainer and passes each variant to
 * check, which reads it once from disk and once through a stream that records the sizes of reads.
 * The first failure travels up as a text, an empty text meaning success. The fuzzing runs in a
 * child process with limited memory, which reports through its exit code and error output. A last
 * test covers extreme nesting.
 */
#include "ContainerTestSupport.h"

#include "core/ProjectFile.h"
#include "core/TempManager.h"
#include "tests/support/MemoryLimit.h"

#include <QBuffer>

#include <cstdio>
#include <random>

namespace {

// Runs while the globals are initialised, before a test body can use the temporary files; the bool
// exists to carry the initialiser. The 1 makes setenv replace a value that is already set.
const bool cacheRedirected = [] {
    const auto cache = std::filesystem::temp_directory_path() / "kalvaris-tests-cache";
    return ::setenv("XDG_CACHE_HOME", cache.c_str(), 1) == 0;
}();

// A stream that remembers the largest single read asked of it.
class WatchedBuffer : public QBuffer {
public:
    qint64 largestRead = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        // Records the size asked for, not the size delivered, so a read based on a bogus count
        // shows even when the buffer holds far less.
        largestRead = std::max(largestRead, maxSize);
        return QBuffer::readData(data, maxSize);
    }
};

// Builds the seed with an embedded file, an embedded stream, a text with markup characters and a
// real, so that damage can hit each of these kinds.
QByteArray validContainer(const std::string &folder) {
    const std::string file = folder + "/valid.qlvp";
    const std::string picture = folder + "/pic.png";
    writeBytes(picture, "0123456789abcdef");
    QBuffer data;
    data.setData("stream bytes");
    data.open(QIODevice::ReadOnly);
    TProjectFile doc;
    doc.SetFileName(file);
    doc.OpenFile(false);
    TElementDocXML *root = doc.AddElementXML("Project", nullptr);
    doc.WriteFile(root, "Image", picture);
    doc.WriteStream(root, "Data", &data);
    doc.WriteString(root, "Name", "<a & b>");
    doc.WriteDouble(root, "Volume", 0.8);
    // FlushXML must come before the document is let go; without it the save is given up and no new
    // file appears.
    doc.FlushXML();
    doc.CloseFile();
    return readBytes(file);
}

// Opens the bytes as a container on disk and reads every value; "" when it ended in the
// invalid-header error or a clean read, otherwise what went wrong.
std::string openAndReadAll(const std::string &file, const QByteArray &bytes) {
    writeBytes(file, bytes);
    TProjectFile doc;
    doc.SetFileName(file);
    try {
        doc.OpenFile(true);
        doc.ReadString(nullptr, "Name", "");
        doc.ReadDouble(nullptr, "Volume", 0);
        doc.ReadFile(nullptr, "Image", "");
        WatchedBuffer copy;
        copy.open(QIODevice::ReadWrite);
        doc.ReadStream(nullptr, "Data", &copy);
        // The length of a stream is a number in the document, so damage there could claim more
        // bytes than the file has.
        if (copy.size() > bytes.size())
            return "a stream longer than the file was read";
    } catch (const EProjectFileError &error) {
        // rfind with position 0 compares the beginning only; the text inside the brackets depends
        // on the damage.
        if (std::string(error.what()).rfind("Invalid file header (", 0) != 0)
            return std::string("unexpected error: ") + error.what();
        if (error.FileName() != file)
            return "a header error that names \"" + error.FileName() + "\"";
    } catch (const std::exception &error) {
        return std::string("unexpected exception: ") + error.what();
    }
    return {};
}

// Header errors are ignored here because openAndReadAll has already judged them for the same
// bytes. What counts is that no single read asks for more than the whole input.
std::string attachAndWatchReads(const QByteArray &bytes) {
    WatchedBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    TProjectFile doc;
    try {
        doc.AttachStream(&stream, true);
        WatchedBuffer copy;
        copy.open(QIODevice::ReadWrite);
        doc.ReadStream(nullptr, "Data", &copy);
    } catch (const EProjectFileError &) {
    }
    if (stream.largestRead > bytes.size())
        return "a read of " + std::to_string(stream.largestRead) + " bytes from a file of " +
               std::to_string(bytes.size());
    return {};
}

std::string check(const std::string &file, const QByteArray &bytes, const std::string &what) {
    std::string failure = openAndReadAll(file, bytes);
    if (failure.empty())
        failure = attachAndWatchReads(bytes);
    return failure.empty() ? failure : what + ": " + failure;
}

std::string fuzzAll(const std::string &folder) {
    const QByteArray valid = validContainer(folder);
    const std::string file = folder + "/fuzz.qlvp";
    // Tries the undamaged bytes first, so that a later failure can be put down to the damage.
    if (std::string failure = check(file, valid, "the valid file"); !failure.empty())
        return failure;
    for (qsizetype length = 0; length < valid.size(); ++length) {
        if (auto failure = check(file, valid.left(length), "prefix " + std::to_string(length));
            !failure.empty())
            return failure;
    }
    // Huge and negative counts at every position.
    for (qsizetype at = 0; at + 4 <= valid.size(); ++at) {
        // Counts are in UTF-16 characters of two bytes. 0x40000000 characters double to 0x80000000
        // bytes, one more than a signed 32-bit number can hold.
        for (int32_t count : {0x7FFFFFFF, -1, 0x40000000}) {
            QByteArray bytes = valid;
            bytes.replace(at, 4, int32LE(count));
            if (auto failure = check(file, bytes, "count at " + std::to_string(at));
                !failure.empty())
                return failure;
        }
    }
    // The fixed seed gives the same sequence in every run, so a reported round number can be
    // reproduced.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = valid;
        // One to four bytes are overwritten. Positions may repeat, and a byte may get the value it
        // already had.
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] = static_cast<char>(random() & 0xFF);
        if (auto failure = check(file, bytes, "round " + std::to_string(round)); !failure.empty())
            return failure;
    }
    return {};
}

class ContainerFuzz : public ScratchFolderTest {};

// The child runs with a data limit, so an allocation sized from a bogus count cannot succeed.
TEST_F(ContainerFuzz, DamagedFilesEndInTheHeaderErrorOrACleanRead) {
    // The threadsafe style runs the test binary again for the child, rather than going on in a
    // fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string scratch = folder.string();
    // The child may grow by 256 MiB (256 << 20 bytes). Its failure text goes to the error output,
    // so the parent shows it when the match with "clean" fails.
    EXPECT_EXIT(
        {
            const std::string failure =
                limitDataGrowth(256u << 20) ? fuzzAll(scratch) : "no memory limit";
            // _Exit runs no destructors: remove the extracted files here.
            TempManager().ClearFiles();
            ::rmdir(TempManager().TempPath().c_str());
            std::fprintf(stderr, "%s", failure.empty() ? "clean" : failure.c_str());
            std::fflush(stderr);
            std::_Exit(failure.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "^clean$");
}

// The document of a container is written, read and freed without recursion per level.
TEST_F(ContainerFuzz, DeeplyNestedDocumentSavesReadsAndCloses) {
    const std::string file = path("deep.qlvp");
    expectCleanWithinMemory(512, [&file] {
        // With 200000 levels, even 48 bytes of stack per level would come to 9.6 MB, more than the
        // usual 8 MB stack on Linux.
        constexpr int depth = 200000;
        {
            // The inner block frees the writer's deep tree before the reader builds its own, so
            // destruction is tested as well.
            TProjectFile doc;
            doc.SetFileName(file);
            doc.OpenFile(false);
            TElementDocXML *element = doc.AddElementXML("Project", nullptr);
            for (int i = 0; i < depth; ++i)
                element = doc.AddElementXML("Slide", element);
            doc.FlushXML();
            doc.CloseFile();
        }
        TProjectFile doc;
        doc.SetFileName(file);
        doc.OpenFile(true);
        int levels = 0;
        // Counts the elements that have a child: the root and all Slides but the deepest, 1 +
        // 199999 = depth.
        for (TElementDocXML *element = doc.GetRoot(); element && element->Count() > 0;
             element = element->Element(0))
            ++levels;
        doc.CloseFile();
        return levels == depth ? std::string() : "read " + std::to_string(levels) + " levels";
    });
}

} // namespace
