// A clip named by a project is a local file: an address, a device or a playlist naming an
// address opens no connection and never waits on a server.

#include "platform/media/MediaError.h"
#include "platform/media/SoundDecoder.h"
#include "platform/media/VideoDecoder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

using namespace platform::media;
namespace fs = std::filesystem;

namespace {

// A server on the loopback that never answers; it only counts who tried to connect.
class SilentServer {
public:
    SilentServer() {
        mSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(mSocket, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
            ::listen(mSocket, 8) != 0 ||
            ::getsockname(mSocket, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            ADD_FAILURE() << "no loopback server";
        mPort = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(mSocket); }
    std::string url(const std::string &name) const {
        return "http://127.0.0.1:" + std::to_string(mPort) + "/" + name;
    }
    bool wasCalled() const {
        const int peer = ::accept(mSocket, nullptr, nullptr);
        if (peer < 0)
            return false;
        ::close(peer);
        return true;
    }

private:
    int mSocket = -1;
    int mPort = 0;
};

class LocalFilesOnly : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("local-media-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    SilentServer server;
};

TEST_F(LocalFilesOnly, NamesThatAreNoLocalFilesAreRefusedWithoutConnecting) {
    const std::string playlist = (folder / "list.m3u8").string();
    std::ofstream(playlist) << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n"
                            << server.url("segment.ts") << "\n#EXT-X-ENDLIST\n";
    const std::string fifo = (folder / "pipe.mp4").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Opener {
        const char *what;
        std::function<void(const std::string &)> open;
    };
    const Opener openers[] = {
        {"probe", [](const std::string &name) { probeVideo(name); }},
        {"sound", [](const std::string &name) { SoundDecoder().open(name); }},
    };
    for (const std::string &name :
         {server.url("clip.mp4"), playlist, fifo, std::string("/dev/zero"), folder.string()}) {
        for (const Opener &opener : openers) {
            SCOPED_TRACE(std::string(opener.what) + " " + name);
            EXPECT_THROW(opener.open(name), MediaError);
        }
    }
    EXPECT_FALSE(server.wasCalled());
}

// Runs Open on a thread; past the deadline every FIFO in Folder gets a writer for a moment, so
// that an open waiting on one ends and the test fails instead of hanging.
bool EndsWithoutAWriter(const fs::path &folder, const std::function<void()> &open) {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::thread worker([&] {
        open();
        std::lock_guard guard(lock);
        done = true;
        ended.notify_all();
    });
    bool waited = false;
    {
        std::unique_lock guard(lock);
        waited = !ended.wait_for(guard, std::chrono::seconds(20), [&] { return done; });
    }
    for (bool finished = !waited; !finished;) {
        for (const auto &entry : fs::directory_iterator(folder))
            if (entry.is_fifo()) {
                const int fd = ::open(entry.path().c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        std::unique_lock guard(lock);
        finished = ended.wait_for(guard, std::chrono::milliseconds(50), [&] { return done; });
    }
    worker.join();
    return !waited;
}

// Lists that name a FIFO or a device beside them: a clip or music file of this kind is refused by
// its name before anything it lists is opened.
TEST_F(LocalFilesOnly, ListsNamingFifosOrDevicesAreRefusedWithoutOpeningThem) {
    ASSERT_EQ(::mkfifo((folder / "pipe.mp4").c_str(), 0600), 0);
    fs::create_symlink(fs::relative("/dev/zero", folder), folder / "zero.mp4");
    const struct {
        const char *file, *text;
    } lists[] = {
        {"concat.mp4", "ffconcat version 1.0\nfile pipe.mp4\n"},
        {"hls.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\npipe.mp4\n#EXT-X-ENDLIST\n"},
        {"zero-list.mp4", "ffconcat version 1.0\nfile zero.mp4\n"},
    };
    const std::function<void(const std::string &)> openers[] = {
        [](const std::string &name) { probeVideo(name); },
        [](const std::string &name) { SoundDecoder().open(name); },
    };
    for (const auto &list : lists) {
        const std::string name = (folder / list.file).string();
        std::ofstream(name) << list.text;
        for (const auto &open : openers) {
            SCOPED_TRACE(name);
            std::string error;
            EXPECT_TRUE(EndsWithoutAWriter(folder, [&] {
                try {
                    open(name);
                } catch (const MediaError &e) {
                    error = e.what();
                }
            }));
            EXPECT_NE(error.find("\"" + name + "\" is a list of other files"), std::string::npos)
                << error;
        }
    }
}

} // namespace
