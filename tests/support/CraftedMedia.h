#pragma once
// Crafted media that once froze a program or cost it minutes or gigabytes, as rows of one table
// that the tests of both programs' project loads and of the conversion run. A row makes its
// files in a folder of its own and names the file a project uses (or is the project); a watchdog
// frees whatever waits on a FIFO past its bound, so a frozen route fails its test instead of
// hanging it, and the log tells which files were refused by name.

#include "KalvarisPaths.h"
#include "core/AppLog.h"
#include "core/ProjectFile.h"
#include "core/SimploXML.h"
#include "testkit/SharedCopyProject.h"
#include "testkit/TestClips.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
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

// A project of one slide whose Count photos are PNGs of Side x Side, each of one colour of its own
// (8-bit palette: they share one compressed body and differ in their palette).
inline std::string WriteCraftedLargePngProject(const std::filesystem::path &folder, int Count,
                                               int Side) {
    auto chunk = [](const std::string &type, const std::string &data) {
        std::string out;
        for (int shift : {24, 16, 8, 0})
            out += char((data.size() >> shift) & 0xFF);
        out += type + data;
        uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type.data()), uInt(type.size()));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data.data()), uInt(data.size()));
        for (int shift : {24, 16, 8, 0})
            out += char((crc >> shift) & 0xFF);
        return out;
    };
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // Every row: filter 0 and Side pixels of palette entry 0.
    const std::string raw(size_t(Side) * size_t(Side + 1), '\0');
    uLongf packed = compressBound(uLong(raw.size()));
    std::string body(packed, '\0');
    compress2(reinterpret_cast<Bytef *>(body.data()), &packed,
              reinterpret_cast<const Bytef *>(raw.data()), uLong(raw.size()), 1);
    body.resize(packed);
    const std::string header =
        "\x89PNG\r\n\x1a\n" +
        chunk("IHDR", be32(uint32_t(Side)) + be32(uint32_t(Side)) + std::string{8, 3, 0, 0, 0});
    std::string layers;
    for (int i = 0; i < Count; ++i) {
        const std::filesystem::path png = folder / ("large" + std::to_string(i) + ".png");
        const std::string colour{char(i * 8), char(255 - i * 8), char(i * 5 + 40)};
        std::ofstream(png, std::ios::binary)
            << header << chunk("PLTE", colour) << chunk("IDAT", body) << chunk("IEND", "");
        const std::string n = std::to_string(i);
        layers += "<Layer" + n + "><Class>TZelLayerImage</Class><Texture>" + png.string() +
                  "</Texture></Layer" + n + ">";
    }
    const std::string project = (folder / "large.qlvp").string();
    TProjectFile out;
    out.SimploXML().LoadFromString(
        std::string(TSimploXML::Declaration) +
        "<MontaryPRO><Settings><SlideCount>1</SlideCount></Settings><Slide0>"
        "<TimeLength>2</TimeLength><LayerCount>" +
        std::to_string(Count) + "</LayerCount>" + layers + "</Slide0></MontaryPRO>");
    out.SetFileName(project);
    out.OpenFile(false);
    out.FlushXML();
    out.CloseFile();
    return project;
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
// thirty distinct pictures of 64 megapixels, a path of 40 MB, and clips of odd shapes.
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
    return rows;
}

// Whether a row's file is one the programs refuse, and so name: the shared copy and the clips
// of odd shapes are good.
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
    const std::string layer = layers[static_cast<int>(use)];
    const std::string texture = use == TCraftedUse::Music ? "" : file;
    const std::string tracks = use == TCraftedUse::Music
                                   ? "<Tracks><TrackCount>1</TrackCount><Track0><FN>" + file +
                                         "</FN><DR>2000</DR><CE>2000</CE></Track0></Tracks>"
                                   : "";
    TProjectFile out;
    out.SimploXML().LoadFromString(
        std::string(TSimploXML::Declaration) +
        "<MontaryPRO><Settings><SlideCount>1</SlideCount></Settings><Slide0>"
        "<TimeLength>2</TimeLength><LayerCount>1</LayerCount><Layer0><Class>" +
        layer + "</Class><Texture>" + texture + "</Texture></Layer0></Slide0>" + tracks +
        "</MontaryPRO>");
    out.SetFileName(project);
    out.OpenFile(false);
    out.FlushXML();
    out.CloseFile();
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
