#pragma once
// Crafted media that once froze a program or cost it minutes or gigabytes, as rows of one table
// that the tests of both programs' project loads and of the conversion run. A row makes its
// files in a folder of its own and names the file a project uses; a watchdog frees whatever
// waits on a FIFO past its bound, so a frozen route fails its test instead of hanging it.

#include "core/ProjectFile.h"
#include "core/SimploXML.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

enum class TCraftedUse { Clip, Music };

struct TCraftedMedia {
    std::string Name;
    // Makes the row's files in Folder (which exists) and returns the file a project names.
    std::function<std::string(const std::filesystem::path &Folder)> Make;
    std::vector<TCraftedUse> Uses{TCraftedUse::Clip, TCraftedUse::Music};
};

inline std::string MakeCraftedFifo(const std::filesystem::path &file) {
    if (::mkfifo(file.c_str(), 0600) != 0)
        ADD_FAILURE() << "no FIFO " << file;
    return file.string();
}

inline std::string WriteCraftedText(const std::filesystem::path &file, const std::string &text) {
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

// FIFOs, devices and lists naming them; the progressive scans, the huge animated GIF and the
// repeated blob of the reliability round join as rows of this table once their mends are in.
inline std::vector<TCraftedMedia> CraftedMediaRows() {
    namespace fs = std::filesystem;
    return {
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
    };
}

// A one-slide project: a clip layer naming File, or a background slide with File as its music.
inline void WriteCraftedProject(const std::string &project, TCraftedUse use,
                                const std::string &file) {
    const std::string layer = use == TCraftedUse::Clip ? "TZelLayerVideo" : "TLayerBackground";
    const std::string texture = use == TCraftedUse::Clip ? file : "";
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
}

// Past its bound, gives every FIFO under Folder a writer for a moment, again and again until it
// ends, so that whatever waits on one goes on; Fired() tells the test that something waited.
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
        mFired = true;
        while (!mWake.wait_for(lock, std::chrono::milliseconds(50), [this] { return mEnded; }))
            releaseFifos();
    }
    void releaseFifos() const {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(mFolder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_fifo(error)) {
                const int fd = ::open(it->path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
    }

    std::filesystem::path mFolder;
    mutable std::mutex mLock;
    std::condition_variable mWake;
    bool mEnded = false, mFired = false;
    std::thread mThread;
};
