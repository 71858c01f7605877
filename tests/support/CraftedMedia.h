#pragma once
// Crafted media that once froze a program or cost it minutes or gigabytes, as rows of one table
// that the tests of both programs' project loads and of the conversion run. A row makes its
// files in a folder of its own and names the file a project uses (or is the project); a watchdog
// frees whatever waits on a FIFO past its bound, so a frozen route fails its test instead of
// hanging it, and the log tells which files were refused by name.

#include "KalvarisPaths.h"
#include "core/AppLog.h"
#include "testkit/SharedCopyProject.h"
#include "testkit/TestClips.h"
#include "tests/support/OneSlideProject.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// How a project uses a row's file: as a clip, as music, as a photo, as an animated GIF layer, or
// the file is the project itself.
enum class TCraftedUse { Clip, Music, Photo, Gif, Project };

inline const char *CraftedUseName(TCraftedUse use) {
    static const char *const names[] = {"clip", "music", "photo", "gif", "project"};
    return names[static_cast<int>(use)];
}

struct TCraftedMedia {
    std::string Name;
    // Makes the row's files in Folder (which exists) and returns the file a project names.
    std::function<std::string(const std::filesystem::path &Folder)> Make;
    std::vector<TCraftedUse> Uses{TCraftedUse::Clip, TCraftedUse::Music};
    // A good clip of an odd shape rather than a bad file: it is used, not refused.
    bool Good = false;
    // For a clip with a display matrix: the corner of the clip where the video shows its marked
    // top-left one, and " portrait" when the turned clip stands higher than wide.
    std::string MarkShownAt{};
    // A name too long to be told whole is told by its first this many bytes; 0: told whole.
    size_t NamedBytes = 0;
};

// How the programs name the row's File when they tell that it could not be used.
inline std::string CraftedNamed(const TCraftedMedia &row, const std::string &file) {
    return row.NamedBytes == 0 ? file : file.substr(0, row.NamedBytes);
}

// A path of about 40 MB below Folder, as a crafted project names it: far longer than any path
// the system takes, so it names no file.
inline std::string MakeCraftedLongPath(const std::filesystem::path &folder) {
    std::string path = folder.string();
    path.reserve(size_t(40) << 20);
    while (path.size() < (size_t(40) << 20))
        path += "/very long folder name";
    return path + "/photo.jpg";
}

inline std::string MakeCraftedFifo(const std::filesystem::path &file) {
    if (::mkfifo(file.c_str(), 0600) != 0)
        ADD_FAILURE() << "no FIFO " << file;
    return file.string();
}

inline std::string WriteCraftedText(const std::filesystem::path &file, const std::string &text) {
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

inline std::string CopyCraftedFixture(const std::filesystem::path &folder,
                                      const std::string &name) {
    const std::filesystem::path file = folder / name;
    std::filesystem::copy_file(std::filesystem::path(KALVARIS_TEST_DATA_DIR) / name, file);
    return file.string();
}

// A project of one slide whose 300 photos all name one stored processed copy: a 4 x 4 PNG that
// 4 MB follow after its end, so that a copy per photo would cost more than a gigabyte.
inline std::string WriteCraftedSharedCopyProject(const std::filesystem::path &file) {
    std::ifstream stored(std::filesystem::path(KALVARIS_TEST_DATA_DIR) / "processed-copy.qlvp",
                         std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(stored), {}};
    const std::string png = bytes.substr(4 + 2 * 13 + 8, 80) + std::string(4 << 20, '\0');
    std::ofstream(file, std::ios::binary) << testkit::SharedCopyProject(300, "processed.png", png);
    return file.string();
}

// PNGs of Side x Side, each of one colour of its own (8-bit palette: they share one compressed
// body and differ in their palette).
class TCraftedPng {
public:
    explicit TCraftedPng(int Side) {
        // Every row: filter 0 and Side pixels of palette entry 0.
        const std::string raw(size_t(Side) * size_t(Side + 1), '\0');
        uLongf packed = compressBound(uLong(raw.size()));
        mBody.resize(packed);
        compress2(reinterpret_cast<Bytef *>(mBody.data()), &packed,
                  reinterpret_cast<const Bytef *>(raw.data()), uLong(raw.size()), 1);
        mBody.resize(packed);
        mHeader = "\x89PNG\r\n\x1a\n" +
                  chunk("IHDR", be32(uint32_t(Side)) + be32(uint32_t(Side)) +
                                    std::string{8, 3, 0, 0, 0});
    }
    // Colour: red, green and blue bytes.
    std::string Write(const std::filesystem::path &File, const std::string &Colour) const {
        std::ofstream(File, std::ios::binary)
            << mHeader << chunk("PLTE", Colour) << chunk("IDAT", mBody) << chunk("IEND", "");
        return File.string();
    }

private:
    static std::string be32(uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    }
    static std::string chunk(const std::string &type, const std::string &data) {
        uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type.data()), uInt(type.size()));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data.data()), uInt(data.size()));
        return be32(uint32_t(data.size())) + type + data + be32(uint32_t(crc));
    }

    std::string mHeader, mBody;
};

// A project of one slide whose Count photos are PNGs of Side x Side, each of one colour.
inline std::string WriteCraftedLargePngProject(const std::filesystem::path &folder, int Count,
                                               int Side) {
    const TCraftedPng pngs(Side);
    TOneSlideProject project;
    project.TimeLength = "2";
    for (int i = 0; i < Count; ++i) {
        const std::string colour{char(i * 8), char(255 - i * 8), char(i * 5 + 40)};
        project.Layers.push_back(
            {"TZelLayerImage", pngs.Write(folder / ("large" + std::to_string(i) + ".png"), colour)});
    }
    const std::string file = (folder / "large.qlvp").string();
    WriteOneSlideProjectFile(file, project);
    return file;
}

// A good clip and a good photo named with markup characters and an entity-like "&...;".
inline void AddCraftedMarkupNames(std::vector<TCraftedMedia> &rows) {
    namespace fs = std::filesystem;
    const std::string name = "Отпуск <2024> R&D; Tom & Jerry &lt;";
    rows.push_back({"clip-named-with-markup",
                    [name](const fs::path &f) {
                        const std::string clip = (f / (name + ".mp4")).string();
                        test_clips::makeClip(clip, {.width = 64, .height = 48, .frames = 20});
                        return clip;
                    },
                    {TCraftedUse::Clip},
                    true});
    rows.push_back({"photo-named-with-markup",
                    [name](const fs::path &f) {
                        return TCraftedPng(16).Write(f / (name + ".png"), "\x20\x80\xE0");
                    },
                    {TCraftedUse::Photo},
                    true});
}

// Clips a few pixels wide or high (libswscale writes whole blocks past such rows), and clips
// with each quarter turn or mirror in their display matrix, as phones write them.
inline void AddCraftedClipShapes(std::vector<TCraftedMedia> &rows) {
    namespace fs = std::filesystem;
    struct Narrow {
        int width, height;
        const char *codec; // libx264 takes even sizes only
    };
    static const Narrow narrow[] = {{1, 1, "mpeg4"},     {2, 2, "libx264"},  {4, 4, "libx264"},
                                    {12, 12, "libx264"}, {2, 64, "libx264"}, {64, 2, "mpeg4"}};
    for (const Narrow &n : narrow) {
        const std::string size = std::to_string(n.width) + "x" + std::to_string(n.height);
        rows.push_back(
            {"clip-of-" + size,
             [n, size](const fs::path &f) {
                 const std::string clip = (f / (size + ".mp4")).string();
                 test_clips::makeClip(
                     clip, {.width = n.width, .height = n.height, .frames = 30, .codec = n.codec});
                 return clip;
             },
             {TCraftedUse::Clip},
             true});
    }
    for (const test_clips::TurnCase &turn : test_clips::TurnCases)
        rows.push_back({std::string("clip-") + turn.matrix.name,
                        [turn](const fs::path &f) {
                            const std::string clip = (f / "phone.mp4").string();
                            test_clips::makeMarkedClip(clip,
                                                       {.width = 128, .height = 64, .frames = 30});
                            test_clips::setDisplayMatrix(clip, turn.matrix);
                            return clip;
                        },
                        {TCraftedUse::Clip},
                        true,
                        std::string(turn.markShownAt) + (turn.swapsSides ? " portrait" : "")});
}

// FIFOs, devices and lists naming them, a progressive JPEG of more scans than are read, an
// animation of more pixels than are decoded, one stored file named by many photos, one slide of
// thirty distinct pictures of 64 megapixels, a path of 40 MB, clips of odd shapes, and a clip
// and a photo whose names hold markup characters.
inline std::vector<TCraftedMedia> CraftedMediaRows() {
    namespace fs = std::filesystem;
    std::vector<TCraftedMedia> rows{
        {"fifo", [](const fs::path &f) { return MakeCraftedFifo(f / "pipe.mp4"); }},
        {"ffconcat-list-naming-a-fifo",
         [](const fs::path &f) {
             MakeCraftedFifo(f / "pipe.mp4");
             return WriteCraftedText(f / "list.mp4", "ffconcat version 1.0\nfile pipe.mp4\n");
         }},
        {"hls-list-named-mp4-naming-a-fifo",
         [](const fs::path &f) {
             MakeCraftedFifo(f / "pipe.ts");
             return WriteCraftedText(f / "list.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n"
                                                     "#EXTINF:1,\npipe.ts\n#EXT-X-ENDLIST\n");
         }},
        {"concat-list-naming-a-relative-link-to-dev-zero",
         [](const fs::path &f) {
             fs::create_symlink(fs::relative("/dev/zero", f), f / "zero.mp4");
             return WriteCraftedText(f / "list.mp4", "ffconcat version 1.0\nfile zero.mp4\n");
         }},
        {"progressive-jpeg-of-501-scans",
         [](const fs::path &f) { return CopyCraftedFixture(f, "scans-501.jpg"); },
         {TCraftedUse::Photo}},
        {"gif-of-200-frames-of-8192-square",
         [](const fs::path &f) { return CopyCraftedFixture(f, "frames-200-8192x8192.gif"); },
         {TCraftedUse::Gif, TCraftedUse::Clip}},
        {"one-stored-copy-named-by-300-photos",
         [](const fs::path &f) { return WriteCraftedSharedCopyProject(f / "shared.qlvp"); },
         {TCraftedUse::Project}},
        {"thirty-distinct-pngs-of-8000-square-on-one-slide",
         [](const fs::path &f) { return WriteCraftedLargePngProject(f, 30, 8000); },
         {TCraftedUse::Project}},
        {"path-of-40-MB",
         [](const fs::path &f) { return MakeCraftedLongPath(f); },
         {TCraftedUse::Photo, TCraftedUse::Clip},
         false,
         {},
         200},
    };
    AddCraftedClipShapes(rows);
    AddCraftedMarkupNames(rows);
    return rows;
}

// A row with one of its uses: one test case apiece, so that a row runs, and is measured, alone.
struct TCraftedCase {
    size_t Row;
    TCraftedUse Use;
};

inline std::vector<TCraftedCase> CraftedCases() {
    std::vector<TCraftedCase> cases;
    const std::vector<TCraftedMedia> rows = CraftedMediaRows();
    for (size_t row = 0; row < rows.size(); ++row)
        for (const TCraftedUse use : rows[row].Uses)
            cases.push_back({row, use});
    return cases;
}

inline void PrintTo(const TCraftedCase &Case, std::ostream *Out) {
    *Out << CraftedMediaRows()[Case.Row].Name << " as " << CraftedUseName(Case.Use);
}

// "path_of_40_MB_as_photo": the row's name and use in the letters a test name takes.
inline std::string CraftedCaseName(const testing::TestParamInfo<TCraftedCase> &info) {
    std::string name = CraftedMediaRows()[info.param.Row].Name + "_as_" +
                       CraftedUseName(info.param.Use);
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Whether a row's file is one the programs refuse, and so name: the shared copy, the clips of
// odd shapes and the files named with markup are good.
inline bool CraftedFileRefused(const TCraftedMedia &row, TCraftedUse use) {
    return !row.Good && use != TCraftedUse::Project;
}

// The project that uses File as Use says, written in Folder when the file is not the project.
// Other than a project: one slide with a clip, photo or GIF layer naming File, or a background
// slide with File as its music.
inline std::string WriteCraftedProject(const std::filesystem::path &folder, TCraftedUse use,
                                       const std::string &file) {
    if (use == TCraftedUse::Project)
        return file;
    const std::string project = (folder / "show.qlvp").string();
    static const char *const layers[] = {"TZelLayerVideo", "TLayerBackground", "TZelLayerImage",
                                         "TZelLayerGIF"};
    const bool music = use == TCraftedUse::Music;
    WriteOneSlideProjectFile(
        project, {.Layers = {{layers[static_cast<int>(use)], music ? "" : file}},
                  .TimeLength = "2",
                  .More = [&](TElementDocXML &root) {
                      if (!music)
                          return;
                      TElementDocXML &tracks = *root.AddElement("Tracks");
                      tracks.AddElement("TrackCount")->Text = "1";
                      TElementDocXML &track = *tracks.AddElement("Track0");
                      track.AddElement("FN")->Text = file;
                      track.AddElement("DR")->Text = "2000";
                      track.AddElement("CE")->Text = "2000";
                  }});
    return project;
}

// The program log's entries while it lives, for the names of refused files.
class TCraftedLog {
public:
    TCraftedLog() {
        AppLog().SetEntryObserver([this](const std::string &entry) {
            std::lock_guard lock(mLock);
            mEntries.push_back(entry);
        });
    }
    ~TCraftedLog() { AppLog().SetEntryObserver(nullptr); }
    TCraftedLog(const TCraftedLog &) = delete;
    TCraftedLog &operator=(const TCraftedLog &) = delete;
    bool Names(const std::string &file) const {
        std::lock_guard lock(mLock);
        for (const std::string &entry : mEntries)
            if (entry.find(file) != std::string::npos)
                return true;
        return false;
    }

private:
    mutable std::mutex mLock;
    std::vector<std::string> mEntries;
};

// Past its bound, gives every FIFO under Folder a writer for a moment, again and again until it
// ends, so that whatever waits on one goes on; Fired() tells the test that something waited (a
// FIFO had a reader). A conversion that is only slow, on a loaded machine, does not fire it.
class TFifoWatchdog {
public:
    TFifoWatchdog(std::filesystem::path folder, std::chrono::seconds bound)
        : mFolder(std::move(folder)), mThread([this, bound] { watch(bound); }) {}
    ~TFifoWatchdog() {
        {
            std::lock_guard lock(mLock);
            mEnded = true;
        }
        mWake.notify_all();
        mThread.join();
    }
    bool Fired() const {
        std::lock_guard lock(mLock);
        return mFired;
    }

private:
    void watch(std::chrono::seconds bound) {
        std::unique_lock lock(mLock);
        if (mWake.wait_for(lock, bound, [this] { return mEnded; }))
            return;
        do {
            if (releaseFifos())
                mFired = true;
        } while (!mWake.wait_for(lock, std::chrono::milliseconds(50), [this] { return mEnded; }));
    }
    // Whether a FIFO had a reader: a writer opens without waiting only then.
    bool releaseFifos() const {
        bool waited = false;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(mFolder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_fifo(error)) {
                const int fd = ::open(it->path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    waited = true;
                    ::close(fd);
                }
            }
        return waited;
    }

    std::filesystem::path mFolder;
    mutable std::mutex mLock;
    std::condition_variable mWake;
    bool mEnded = false, mFired = false;
    std::thread mThread;
};
