// Clips of unusual shapes through every reader of clips (the texture decoder, the preview player
// and the frame grabber): clips a few pixels wide or high are read whole, and clips carrying a
// display matrix are shown turned by it, their size taken after the turn.

#include "platform/media/ClipPlayer.h"
#include "platform/media/GrabVideoFrame.h"
#include "platform/media/VideoDecoder.h"
#include "testkit/TestClips.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform::media;
using namespace test_clips;

namespace {

// A copy of the last frame a decoder or player handed over, as rows of RGB.
struct KeptFrame {
    // Guards the size and the pixels together, so a reader does not pair one frame's width with
    // another's pixels.
    std::mutex mutex;
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    VideoFrameSink sink() {
        return [this](const VideoFrameView &f) {
            std::lock_guard lock(mutex);
            width = f.width;
            height = f.height;
            pixels.clear();
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x) {
                    // Steps by the frame's own stride and pixel size, so one sink serves both
                    // 3-byte and 4-byte pixels. The copy drops any row padding, which lets at()
                    // index by width alone.
                    const uint8_t *p =
                        f.data + size_t(y) * size_t(f.stride) + size_t(x) * size_t(f.bytesPerPixel);
                    pixels.push_back({p[2], p[1], p[0]});
                }
        };
    }
    bool any() {
        std::lock_guard lock(mutex);
        return !pixels.empty();
    }
    // Takes no lock: corner() and centre() call it with the mutex held, and locking a std::mutex
    // again on the same thread is not allowed. A frame must have arrived, or the index lies
    // outside the empty vector.
    Rgb at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // markedCorner gets its pixels through a callback, so this and cornerOf put kept frames and
    // grabbed bitmaps through the same check.
    std::string corner() {
        std::lock_guard lock(mutex);
        return markedCorner(width, height, [this](int x, int y) { return at(x, y); });
    }
    // Halves round down, so a 1 x 1 frame gives its only pixel, (0, 0).
    Rgb centre() {
        std::lock_guard lock(mutex);
        return at(width / 2, height / 2);
    }
};

// Returns as soon as the condition holds and gives up after about ten seconds, 2000 tries 5 ms
// apart. The condition must do its own locking.
template <typename Done> bool eventually(Done done) {
    for (int i = 0; i < 2000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The shifts bind before the masks, and alpha is dropped: 0xFFBF8000 becomes 191, 128, 0.
Rgb rgbOf(TColor32 c) { return {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)}; }

std::string cornerOf(const TBitmap32 &bitmap) {
    return markedCorner(bitmap.Width(), bitmap.Height(),
                        [&](int x, int y) { return rgbOf(bitmap.Pixel(x, y)); });
}

class ClipShapesTest : public ScratchFolderTest {
protected:
    static void SetUpTestSuite() { av_log_set_level(AV_LOG_QUIET); }
};

// The first frame's red: a 1 x 1 picture loses some of its saturation to 4:2:0 chroma.
bool showsFirstFrame(const Rgb &c) { return c.r - std::max(c.g, c.b) > 60 && c.r > 120; }

struct NarrowCase {
    int width, height;
    const char *codec;
};
// libx264 takes even sizes only; the smallest clips come from MPEG-4.
const NarrowCase kNarrowClips[] = {
    {1, 1, "mpeg4"},   {2, 2, "libx264"},  {4, 4, "libx264"}, {4, 4, "mpeg4"},
    {12, 12, "mpeg4"}, {2, 64, "libx264"}, {64, 2, "mpeg4"},
};

TEST_F(ClipShapesTest, NarrowClipsAreReadWholeByEveryReader) {
    for (const NarrowCase &c : kNarrowClips) {
        const std::string name =
            std::to_string(c.width) + "x" + std::to_string(c.height) + "-" + c.codec;
        SCOPED_TRACE(name);
        const std::string clip = path(name + ".mp4");
        makeClip(clip, {.width = c.width, .height = c.height, .frames = 3, .codec = c.codec});
        const VideoProbe probe = probeVideo(clip);
        // The probe must give the picture's own size: both codecs work in 16 x 16 blocks, so a 1 x
        // 1 clip is coded larger than it is shown.
        EXPECT_EQ(probe.width, c.width);
        EXPECT_EQ(probe.height, c.height);
        // At these widths a row is very short, just 3 bytes for one Bgr24 pixel, so both pixel
        // sizes are tried.
        for (const VideoPixels pixels : {VideoPixels::Bgr24, VideoPixels::Bgra32}) {
            KeptFrame kept;
            VideoDecoder decoder({.fileName = clip,
                                  .width = c.width,
                                  .height = c.height,
                                  .pixels = pixels,
                                  .stepped = true},
                                 kept.sink());
            decoder.pauseAt(0);
            // Checked without polling, so a stepped decoder has to deliver the frame before
            // pauseAt returns. The player below is given time instead.
            ASSERT_TRUE(kept.any());
            EXPECT_TRUE(showsFirstFrame(kept.centre()));
        }
        KeptFrame played;
        ClipPlayer player(played.sink());
        player.open(clip, true);
        ASSERT_TRUE(eventually([&] { return played.any(); }));
        player.close();
        EXPECT_TRUE(showsFirstFrame(played.centre()));
        // With -1 the grab keeps the clip's size, and 48 asks for a picture fitted to a box. The
        // size may therefore differ from the clip's, and the centre is taken from the bitmap's own
        // sides.
        for (const int box : {-1, 48}) {
            TBitmap32 bitmap;
            int64_t duration = 0;
            ASSERT_TRUE(GrabVideoFrame32(false, clip, box, &bitmap, duration)) << box;
            EXPECT_TRUE(
                showsFirstFrame(rgbOf(bitmap.Pixel(bitmap.Width() / 2, bitmap.Height() / 2))))
                << box;
        }
    }
}

// Each clip is drawn with the same marked picture and differs only in the matrix set afterwards,
// so the corner where the mark is shown tells whether a reader applied the turn.
TEST_F(ClipShapesTest, TurnedClipsAreShownTurnedByEveryReader) {
    for (const TurnCase &c : TurnCases) {
        SCOPED_TRACE(c.matrix.name);
        const std::string clip = path(std::string(c.matrix.name) + ".mp4");
        makeMarkedClip(clip, {.width = 64, .height = 32, .frames = 3});
        setDisplayMatrix(clip, c.matrix);
        // A turn that swaps the sides makes the 64 x 32 picture 32 x 64; the others leave its size
        // alone.
        const int shownWidth = c.swapsSides ? 32 : 64, shownHeight = c.swapsSides ? 64 : 32;
        const VideoProbe probe = probeVideo(clip);
        EXPECT_EQ(probe.width, shownWidth);
        EXPECT_EQ(probe.height, shownHeight);
        KeptFrame decoded;
        {
            // The decoder is asked for the size after the turn. With the stored size, a picture
            // turned on its side would be squeezed into the wrong shape.
            VideoDecoder decoder(
                {.fileName = clip, .width = shownWidth, .height = shownHeight, .stepped = true},
                decoded.sink());
            decoder.pauseAt(0);
        }
        EXPECT_EQ(decoded.corner(), c.markShownAt) << "texture decoder";
        KeptFrame played;
        ClipPlayer player(played.sink());
        player.open(clip, true);
        ASSERT_TRUE(eventually([&] { return played.any(); }));
        // Closed before the size is checked, because width and height are read below without the
        // mutex.
        player.close();
        EXPECT_EQ(played.width, shownWidth);
        EXPECT_EQ(played.height, shownHeight);
        EXPECT_EQ(played.corner(), c.markShownAt) << "player";
        TBitmap32 full, boxed;
        int64_t duration = 0;
        ASSERT_TRUE(GrabVideoFrame32(true, clip, -1, &full, duration));
        EXPECT_EQ(full.Width(), shownWidth);
        EXPECT_EQ(full.Height(), shownHeight);
        EXPECT_EQ(cornerOf(full), c.markShownAt) << "grab";
        ASSERT_TRUE(GrabVideoFrame32(false, clip, 48, &boxed, duration));
        // Only the shape is compared, as the box decides the exact size: 32 x 64 stays higher than
        // wide, and 64 x 32 does not.
        EXPECT_EQ(boxed.Width() < boxed.Height(), c.swapsSides);
        EXPECT_EQ(cornerOf(boxed), c.markShownAt) << "thumbnail";
    }
}

// The baseline for the turned clips: the mark is drawn at the top left, so with no matrix both the
// decoder and the grab must leave it there.
TEST_F(ClipShapesTest, AClipWithoutAMatrixKeepsItsCorner) {
    const std::string clip = path("plain.mp4");
    makeMarkedClip(clip, {.width = 64, .height = 32, .frames = 3});
    KeptFrame decoded;
    {
        VideoDecoder decoder({.fileName = clip, .width = 64, .height = 32, .stepped = true},
                             decoded.sink());
        decoder.pauseAt(0);
    }
    EXPECT_EQ(decoded.corner(), "top-left");
    TBitmap32 bitmap;
    int64_t duration = 0;
    ASSERT_TRUE(GrabVideoFrame32(true, clip, -1, &bitmap, duration));
    EXPECT_EQ(cornerOf(bitmap), "top-left");
}

} // namespace
