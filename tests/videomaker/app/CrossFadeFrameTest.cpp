// An exported frame in the middle of a cross-fade is the mean of the two slides, whether the
// renderer draws each side into a picture first, lays the incoming photo straight over the
// outgoing slide, or the outgoing photo over the incoming slide.

#include "tests/videomaker/app/ExportFramesFixture.h"

#include <cstdlib>

namespace {

constexpr TFloatRect kFills{-0.02f, -0.02f, 1.02f, 1.02f}, kBorder{0.2f, 0.2f, 0.8f, 0.8f};

struct TFadeCase {
    const char *name;
    TFloatRect outgoing, incoming; // where each photo lies, fractions of the frame
};

class CrossFadeFrame : public ExportFramesTest, public testing::WithParamInterface<TFadeCase> {};

TEST_P(CrossFadeFrame, MiddleFrameIsTheMeanOfBothSlides) {
    AddSlide(WriteShades(path("a.jpg"), 0), GetParam().outgoing, true);
    AddSlide(WriteShades(path("b.jpg"), 1), GetParam().incoming, false);
    ASSERT_DOUBLE_EQ(SlideContainer->mAllTime, 3);
    const std::vector<TBitmap32> frames = ExportFrames();
    ASSERT_EQ(frames.size(), 6u);
    const TBitmap32 &outgoing = frames[1], &middle = frames[3], &incoming = frames[5];
    int worst = 0;
    for (int y = 1; y < kExportHeight; y += 3)
        for (int x = 1; x < kExportWidth; x += 3) {
            const TColor32 a = outgoing.Pixel(x, y), b = incoming.Pixel(x, y);
            const TColor32 m = middle.Pixel(x, y);
            for (int shift : {0, 8, 16}) {
                const int mean = (int((a >> shift) & 255) + int((b >> shift) & 255)) / 2;
                const int diff = std::abs(int((m >> shift) & 255) - mean);
                worst = std::max(worst, diff);
                ASSERT_LE(diff, 3) << "pixel " << x << ", " << y << " channel at bit " << shift;
            }
        }
    RecordProperty("worst", worst);
}

INSTANTIATE_TEST_SUITE_P(Sides, CrossFadeFrame,
                         testing::Values(TFadeCase{"BothPhotosFillTheFrame", kFills, kFills},
                                         TFadeCase{"IncomingPhotoLeavesABorder", kFills, kBorder},
                                         TFadeCase{"OutgoingPhotoLeavesABorder", kBorder, kFills},
                                         TFadeCase{"BothPhotosLeaveABorder", kBorder, kBorder}),
                         [](const testing::TestParamInfo<TFadeCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
