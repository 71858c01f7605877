// Video textures: registration of clips and GIFs, the slots, the frame hand-over and upload.
#include <filesystem>
#include <fstream>
#include <random>

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/texturecache/TextureContainerGroup.h"
#include "engine/texturecache/VideoSources.h"
#include "platform/imaging/Imaging.h"
#include "testkit/TestClips.h"
#include "tests/support/EngineTest.h"

namespace fs = std::filesystem;
using namespace test_clips;

namespace {

// Decoders show each asked frame before the call returns, as in the export.
class SteppedDecoders {
public:
    // The flag is global, so its earlier value is taken in the same step that sets it and is put
    // back by the destructor, even when an ASSERT leaves the test early.
    SteppedDecoders() : mWas(UseFFMpegVideo.exchange(true)) {}
    ~SteppedDecoders() { UseFFMpegVideo = mWas; }

private:
    bool mWas;
};

class VideoTextureTest : public EngineTest {
protected:
    EngineParts engineParts() const override { return {.scratchFolder = true}; }
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!fs::exists(NoImagePath())) {
            fs::create_directories(fs::path(NoImagePath()).parent_path());
            platform::imaging::writeFileAtomically(
                NoImagePath(),
                platform::imaging::encodeJpeg(TBitmap32(16, 12, Color32(200, 30, 200)), 95));
        }
        cache.Init(false);
        // Ten frames at 10 fps make a clip of one second, with frame n shown from n / 10 s on. The
        // picture is 160 x 120.
        makeClip(file("a.mp4"), {.frames = 10, .fps = 10});
    }
    void TearDown() override {
        cache.releaseAllThisThread();
        EngineTest::TearDown();
    }
    TID registerClip(const std::string &path, TVideoTextureSize &size) {
        // The format asked for is not the one used: clips come out as GL_BGR and GIFs as GL_BGRA,
        // as the test of kinds checks.
        return cache.loadVideoTexture(path, {.minFilter = GL_LINEAR, .format = GL_RGBA}, size);
    }
    TID registerClip(const std::string &path) {
        TVideoTextureSize size;
        return registerClip(path, size);
    }
    // The texture's pixel at (x, y) as blue, green, red.
    Rgb texel(const TID &id, int x, int y) {
        std::vector<uint8_t> data;
        cache.read(id, data);
        const uint32_t c = TTextureContainerGroup::getColorNum(id.group);
        const size_t at = (size_t(y) * TTextureContainerGroup::getWidth(id.group) + size_t(x)) * c;
        if (data.size() < at + 3)
            return {-1, -1, -1};
        // Texture bytes lie blue first and Rgb takes red first, so the order is turned round here.
        return {data[at + 2], data[at + 1], data[at]};
    }
    TTextureContainerGroup cache{kPlayerContext};
};

bool same(const Rgb &a, const Rgb &b) { return near(a.r, a.g, a.b, b); }

} // namespace

TEST(VideoFrameConversion, YuvIsVideoRangeBt601Truncated) {
    // Black is 16 and white 235. For 235 the sum is 219 * 1.164 = 254.9, cut to 254 and not
    // rounded up. Values outside the range are clamped: 255 would give 278, and 0 a negative
    // number.
    const struct {
        uint8_t y;
        int want;
    } cases[] = {{16, 0}, {235, 254}, {255, 255}, {0, 0}};
    for (const auto &c : cases) {
        // Chroma of 128 is neutral, so all three channels must equal the value computed from Y.
        const uint8_t yuyv[4] = {c.y, 128, c.y, 128};
        uint8_t bgr[6] = {};
        ConvertYuy2ToBgr(yuyv, 2, 1, bgr, 6);
        for (uint8_t v : bgr)
            EXPECT_EQ(v, c.want) << "Y = " << int(c.y);
    }
}

TEST_F(VideoTextureTest, ClipsAndGifsBecomeTexturesOfTheirOwnKind) {
    makeGif(file("one.gif"), 40, 30, 1, 100);
    // GIF content under an .mp4 name: the content decides whether a file counts as animated, not
    // the extension.
    std::ofstream(file("fake.mp4")) << "GIF89a";
    EXPECT_TRUE(IsAnimatedFile(file("one.gif")));
    EXPECT_TRUE(IsAnimatedFile(file("fake.mp4")));
    EXPECT_FALSE(IsAnimatedFile(file("a.mp4")));
    EXPECT_FALSE(IsAnimatedFile(file("missing.gif")));

    TVideoTextureSize clipSize, gifSize;
    const TID clip = registerClip(file("a.mp4"), clipSize);
    const TID gif = registerClip(file("one.gif"), gifSize);
    ASSERT_FALSE(clip.empty());
    ASSERT_FALSE(gif.empty());
    EXPECT_EQ(TTextureContainerGroup::getKind(clip.group), 1u);
    EXPECT_EQ(TTextureContainerGroup::getColorNum(clip.group), 3u);
    EXPECT_EQ(TTextureContainerGroup::getFormat(clip.group), GL_BGR);
    EXPECT_EQ(TTextureContainerGroup::getKind(gif.group), 2u);
    EXPECT_EQ(TTextureContainerGroup::getColorNum(gif.group), 4u);
    EXPECT_EQ(TTextureContainerGroup::getFormat(gif.group), GL_BGRA);
    EXPECT_FALSE(TTextureContainerGroup::getTransparent(gif.group));
    // Sides grow to the next power of two: 160 x 120 becomes 256 x 128, and the GIF's 40 becomes
    // 64.
    EXPECT_EQ(clipSize.width2, 256);
    EXPECT_EQ(clipSize.height2, 128);
    // The tolerance is slightly more than one frame of 0.1 s.
    EXPECT_NEAR(clipSize.length, 1.0, 0.11);
    EXPECT_EQ(gifSize.width2, 64);

    const TID again = registerClip(file("a.mp4"));
    EXPECT_NE(again.ID, clip.ID); // every registration has its own decoder
    EXPECT_EQ(again.group, clip.group);
}

TEST_F(VideoTextureTest, BrokenClipsGetNoId) {
    makeClip(file("whole.mp4"), {.frames = 20, .fps = 10});
    {
        std::ifstream in(file("whole.mp4"), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(file("cut.mp4"), std::ios::binary).write(bytes.data(), bytes.size() / 2);
        // A fixed seed writes the same noise on every run. The block around it closes the files
        // before they are registered.
        std::mt19937 random(3);
        std::ofstream noise(file("noise.avi"), std::ios::binary);
        for (int i = 0; i < 5000; ++i)
            noise.put(char(random()));
    }
    for (const char *name : {"cut.mp4", "noise.avi", "missing.mp4"})
        EXPECT_TRUE(registerClip(file(name)).empty()) << name;
}

TEST_F(VideoTextureTest, UploadsTheFrameOfTheAskedTime) {
    SteppedDecoders stepped;
    const TID id = registerClip(file("a.mp4"));
    EXPECT_FALSE(cache.loadVideo(id, kPlayerContext)); // starts the decoder
    // Times within the clip, the last one going backwards. int(t * 10) is the frame number: 0.35
    // gives 3, 0.75 gives 7 and 0.1 gives 1.
    for (double t : {0.35, 0.75, 0.1}) {
        SCOPED_TRACE(t);
        PauseVideoGraph(id.ID, id.group, kPlayerContext, t);
        ASSERT_TRUE(cache.loadVideo(id, kPlayerContext));
        EXPECT_TRUE(same(texel(id, 80, 60), colourOfFrame(int(t * 10))));
        // The picture's last pixel, to show that the frame fills its whole area and is not
        // shifted.
        EXPECT_TRUE(same(texel(id, 159, 119), colourOfFrame(int(t * 10))));
    }
}

TEST_F(VideoTextureTest, FramesThatDoNotFitOrFindAWaitingFrameAreDropped) {
    const TID id = registerClip(file("a.mp4"));
    cache.loadVideo(id, kPlayerContext); // a slot; its decoder is never asked to move
    auto frame = [](int w, int h, Rgb c) {
        std::vector<uint8_t> bgr;
        for (int i = 0; i < w * h; ++i)
            bgr.insert(bgr.end(), {uint8_t(c.b), uint8_t(c.g), uint8_t(c.r)});
        return bgr;
    };
    // Wider than the 256 texels of the clip's texture.
    const auto big = frame(300, 120, ClipColours[0]);
    cache.onVideoFrame(id.ID, id.group, big.data(), 300, 120, vftBgr);
    // The size in bytes is right for what is claimed: 160 * 120 * 3 and 120 * 120 * 4 are both
    // 57600. Only the four-channel type disagrees with the three-channel texture.
    const auto wrongType = frame(160, 120, ClipColours[0]);
    cache.onVideoFrame(id.ID, id.group, wrongType.data(), 120, 120, vftBgra);
    EXPECT_FALSE(cache.loadVideo(id, kPlayerContext));

    const auto first = frame(160, 120, ClipColours[1]), second = frame(160, 120, ClipColours[2]);
    cache.onVideoFrame(id.ID, id.group, first.data(), 160, 120, vftBgr);
    // The first frame has not been uploaded yet, so this one is dropped and does not replace it.
    cache.onVideoFrame(id.ID, id.group, second.data(), 160, 120, vftBgr);
    ASSERT_TRUE(cache.loadVideo(id, kPlayerContext));
    EXPECT_TRUE(same(texel(id, 10, 10), ClipColours[1]));
}

TEST_F(VideoTextureTest, SeventeenthVideoIsRefusedUntilASlotIsFreed) {
    std::vector<TID> ids;
    for (int i = 0; i < 17; ++i)
        ids.push_back(registerClip(file("a.mp4")));
    TVideoSource &source = VideoSourceOf(ids[0].group);
    // The source may be shared with other users, so only the difference from this count is
    // checked.
    const int before = source.decoderCount();
    for (int i = 0; i < 17; ++i)
        cache.loadVideo(ids[size_t(i)], kPlayerContext);
    EXPECT_EQ(cache.videoSlotsInUse(), 16);
    EXPECT_EQ(source.decoderCount() - before, 16);
    EXPECT_FALSE(cache.loadVideo(ids[16], kPlayerContext));

    // Destroying one video frees both its slot and its decoder, and the refused seventeenth can
    // then take the place.
    cache.destroyVideoThread(ids[3].ID, ids[3].group);
    EXPECT_EQ(source.decoderCount() - before, 15);
    cache.loadVideo(ids[16], kPlayerContext);
    EXPECT_EQ(cache.videoSlotsInUse(), 16);
    EXPECT_EQ(source.decoderCount() - before, 16);
    // This includes ids[3], destroyed above; a second call for it must not lower the count again.
    for (const TID &id : ids)
        cache.destroyVideoThread(id.ID, id.group);
    EXPECT_EQ(source.decoderCount(), before);
}

TEST_F(VideoTextureTest, AClipThatCannotBeOpenedShowsThePlaceholder) {
    const TID id = registerClip(file("a.mp4"));
    // Removed after registration, so the id is valid and the failure comes only when the decoder
    // opens the file.
    fs::remove(file("a.mp4"));
    cache.loadVideo(id, kPlayerContext);
    ASSERT_TRUE(cache.loadVideo(id, kPlayerContext));
    const TBitmap32 placeholder = PlaceholderBitmap();
    // The placeholder differs from the clip in size, so the centres of the two pictures are
    // compared.
    const TColor32 p = placeholder.Pixel(placeholder.Width() / 2, placeholder.Height() / 2);
    EXPECT_TRUE(same(texel(id, 80, 60),
                     {int(RedComponent(p)), int(GreenComponent(p)), int(BlueComponent(p))}));
}
