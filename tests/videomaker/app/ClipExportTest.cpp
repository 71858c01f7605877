// Video clips through the conversion chain: every exported frame shows the clip's frame of its
// time, and an HD clip (BT.709) keeps its colours.

#include "layers/LayerVideo.h"
#include "testkit/TestClips.h"

#include "tests/videomaker/app/ChainFixture.h"

#include <GL/gl.h>

#include <array>
#include <cstdlib>

namespace {

// Frame n of a clip: each channel one of four levels far apart, so that two re-encodes cannot
// blur one number into another (64 numbers).
constexpr std::array<int, 4> kLevels = {30, 100, 170, 240};

uint32_t NumberedColour(int Number) {
    const uint32_t r = kLevels[Number % 4], g = kLevels[Number / 4 % 4],
                   b = kLevels[Number / 16 % 4];
    return 0xFF000000u | r << 16 | g << 8 | b;
}

int NearestLevel(int Value) {
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (std::abs(Value - kLevels[i]) < std::abs(Value - kLevels[best]))
            best = i;
    return best;
}

int NumberOfColour(const QColor &C) {
    return NearestLevel(C.red()) + 4 * NearestLevel(C.green()) + 16 * NearestLevel(C.blue());
}

// The colours of a test card's bars at 75 %, one a frame.
constexpr std::array<uint32_t, 6> kBars = {0xFFBFBF00, 0xFF00BFBF, 0xFF00BF00,
                                           0xFFBF00BF, 0xFFBF0000, 0xFF0000BF};
// Each bar lasts five frames of a 25 fps clip.
uint32_t BarOfFrame(int Frame) { return kBars[Frame / 5 % kBars.size()]; }

class ClipExport : public ConversionChain {
protected:
    // One slide as long as the clip, the clip filling the picture.
    void AddClipSlide(const std::string &Clip, double Seconds) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = Seconds;
        slide->mAnimationLength = 0;
        auto layer = std::make_unique<TLayerVideo>();
        ASSERT_TRUE(
            layer->loadImage(Clip, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP, GL_UNSIGNED_BYTE));
        layer->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueScaleX] = 3;
        layer->mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueScaleY] = 3;
        layer->createGeometry(true);
        slide->Add(std::move(layer));
        slide->AddRef(kPlayerContext);
        SlideContainer->AddSlide(std::move(slide));
    }
    TConvertJob Job25(const std::string &Output) {
        TConvertJob job = Job(Output);
        job.Params.FPS = job.Params.OO.FrameRate = "25";
        job.Params.OO.VideoBitrate = 2000000;
        return job;
    }
};

TEST_F(ClipExport, EveryFrameShowsTheClipFrameOfItsTime) {
    const std::string clip = path("numbered.mp4");
    test_clips::encodeClip(clip, {.width = 160, .height = 96, .frames = 50, .fps = 25},
                           NumberedColour);
    AddClipSlide(clip, 2);
    Run(Job25(path("show.mp4")));
    ASSERT_EQ(host.Result.Outcome, TConvertOutcome::Succeeded) << host.Result.Error;
    std::vector<int> shown;
    for (int i = 0; i < 50; ++i)
        shown.push_back(NumberOfColour(CentreOfFrame(path("show.mp4"), i)));
    std::vector<int> asked(50);
    for (int i = 0; i < 50; ++i)
        asked[i] = i;
    EXPECT_EQ(shown, asked);
}

TEST_F(ClipExport, HdClipKeepsItsColours) {
    // 1280 x 720 clips are written with the HD matrix and tagged so.
    const std::string clip = path("bars.mp4");
    test_clips::encodeClip(
        clip, {.width = 1280, .height = 720, .frames = 30, .fps = 25, .bitRate = 8000000},
        BarOfFrame);
    AddClipSlide(clip, 1.2);
    Run(Job25(path("show.mp4")));
    ASSERT_EQ(host.Result.Outcome, TConvertOutcome::Succeeded) << host.Result.Error;
    for (size_t bar = 0; bar < kBars.size(); ++bar) {
        SCOPED_TRACE(bar);
        const QColor got = CentreOfFrame(path("show.mp4"), int(bar) * 5 + 2);
        const QColor wanted = QColor::fromRgb(kBars[bar]);
        EXPECT_NEAR(got.red(), wanted.red(), 10);
        EXPECT_NEAR(got.green(), wanted.green(), 10);
        EXPECT_NEAR(got.blue(), wanted.blue(), 10);
    }
}

} // namespace
