// Every reader of clips (texture decoder, frame grabber, preview player) reads an HD clip, which
// is written and tagged with the BT.709 matrix, back in the colours it was made of.

#include "platform/media/ClipPlayer.h"
#include "platform/media/FrameGrabber.h"
#include "platform/media/VideoDecoder.h"
#include "testkit/TestClips.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

using namespace platform::media;
namespace fs = std::filesystem;

namespace {

// A test card's bars at 75 %.
constexpr std::array<uint32_t, 6> kBars = {0xFFBFBF00, 0xFF00BFBF, 0xFF00BF00,
                                           0xFFBF00BF, 0xFFBF0000, 0xFF0000BF};
// BarColour returns this whatever its argument, so a clip is one flat colour throughout. It must
// be set before the clip is encoded.
uint32_t gBar = 0;
uint32_t BarColour(int) { return gBar; }

// The centre pixel of the first frame a sink is handed, as 0xRRGGBB; 0xFFFFFFFF before one.
struct FirstCentre {
    // Guards rgb between the sink that writes it and the test that polls for it.
    std::mutex cs;
    uint32_t rgb = 0xFFFFFFFF;
    // The sink keeps a pointer to this object, so the object must outlive the decoder or player
    // using it. The readers below declare it first, which destroys it last.
    VideoFrameSink sink() {
        return [this](const VideoFrameView &f) {
            const uint8_t *p = f.data + size_t(f.height / 2) * size_t(f.stride) +
                               size_t(f.width / 2) * size_t(f.bytesPerPixel);
            std::lock_guard lock(cs);
            // Later frames are ignored. The marker cannot be mistaken for a picture, since a
            // stored colour is at most 0xFFFFFF.
            if (rgb == 0xFFFFFFFF)
                rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        };
    }
    // Polls up to 1000 times, 5 ms apart, so it gives up after about five seconds and then returns
    // the marker.
    uint32_t wait() {
        for (int i = 0; i < 1000; ++i) {
            {
                // The inner block releases the lock before the sleep, so the sink is not held up
                // while this waits.
                std::lock_guard lock(cs);
                if (rgb != 0xFFFFFFFF)
                    return rgb;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return rgb;
    }
};

// Decodes at a quarter of the clip's width and height; with a flat colour, scaling leaves the
// centre as it was.
uint32_t ByTextureDecoder(const std::string &File) {
    FirstCentre seen;
    VideoDecoder decoder({.fileName = File, .width = 320, .height = 180, .stepped = true},
                         seen.sink());
    decoder.pauseAt(0);
    return seen.wait();
}

// A failed grab returns 0xFFFFFFFF, which reads as 255 in each channel and fails the comparison,
// as the bars hold only 0 and 191.
uint32_t ByFrameGrabber(const std::string &File) {
    FrameGrabber grabber;
    TBitmap32 picture;
    if (!grabber.grab(File, 0, picture).ok)
        return 0xFFFFFFFF;
    // Alpha is masked off to match the 0xRRGGBB form of the other two readers.
    return picture.Pixel(picture.Width() / 2, picture.Height() / 2) & 0xFFFFFF;
}

uint32_t ByPreviewPlayer(const std::string &File) {
    FirstCentre seen;
    ClipPlayer player(seen.sink());
    player.open(File, true);
    return seen.wait();
}

TEST(ClipColours, HdClipsKeepTheirColoursInEveryReader) {
    // The process id keeps runs going on at the same time out of each other's folders.
    const fs::path folder =
        fs::temp_directory_path() / ("kalvaris-clip-colours-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const struct {
        const char *name;
        std::function<uint32_t(const std::string &)> read;
    } readers[] = {{"texture decoder", ByTextureDecoder},
                   {"frame grabber", ByFrameGrabber},
                   {"preview player", ByPreviewPlayer}};
    for (size_t bar = 0; bar < kBars.size(); ++bar) {
        const std::string clip = (folder / ("bar" + std::to_string(bar) + ".mp4")).string();
        gBar = kBars[bar];
        test_clips::encodeClip(
            clip, {.width = 1280, .height = 720, .frames = 3, .fps = 10, .bitRate = 8000000},
            BarColour);
        for (const auto &reader : readers) {
            SCOPED_TRACE(std::string(reader.name) + ", bar " + std::to_string(bar));
            // A tolerance of 8 allows for compression and rounding but not for the wrong matrix:
            // the red bar's 191, written with BT.709 and read with BT.601, would come back near
            // 175.
            const uint32_t got = reader.read(clip);
            for (const int shift : {16, 8, 0})
                EXPECT_NEAR(int(got >> shift & 0xFF), int(kBars[bar] >> shift & 0xFF), 8);
        }
    }
    fs::remove_all(folder);
}

} // namespace
