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

#include <filesystem>
#include <fstream>
#include <functional>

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

} // namespace
