// Several sound inputs of the frame encoder play one after another, each faded in and out on
// the way into the video; a sound shorter than both fades is faded over half its length each
// way.

#include "platform/media/SoundDecoder.h"
#include "tests/platform/media/MediaProbe.h"
#include "tests/support/ScratchFolder.h"
#include "videomaker/Image2Avi.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRate = 44100;

class SoundInputsFade : public ScratchFolderTest {};

TEST_F(SoundInputsFade, EachInputRisesAndFallsOverHalfItsLength) {
    TSoundParamsDynArray inputs;
    for (const char *name : {"a.wav", "b.wav"}) {
        media_test::writeWav(path(name), kRate, 2, 16, std::vector<int>(2 * kRate * 2, 10000));
        inputs.push_back({path(name), 2000, 0, 2000, 0});
    }
    TVideoOutputOptions params;
    params.FrameW = 64;
    params.FrameH = 48;
    params.FPS = params.OO.FrameRate = "10";
    params.OO.FrameSize = "64x48";
    params.OO.VideoCodec = "mpeg4";
    params.OO.AudioCodec = "pcm_s16le";
    params.OO.AudioChannels = 2;
    params.OO.AudioSampleRate = kRate;
    TImage2Avi encoder;
    encoder.FaderUp = encoder.FaderDown = 3000;
    ASSERT_TRUE(encoder.StartConvert(path("v.avi"), inputs, 4000, params)) << encoder.LastError();
    const TBitmap32 frame(64, 48, 0xFF808080);
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(encoder.AddImage(frame));
    ASSERT_TRUE(encoder.Stop()) << encoder.LastError();

    platform::media::SoundDecoder decoder;
    decoder.open(path("v.avi"));
    std::vector<int16_t> left, block(2048);
    for (int n; (n = decoder.read(block.data(), 1024)) > 0;)
        for (int i = 0; i < n; ++i)
            left.push_back(block[i * 2]);
    ASSERT_GE(left.size(), size_t(4 * kRate - 10));
    const struct {
        double seconds;
        int value;
    } cases[] = {{0.0, 0},     {0.5, 5000},  {1.0, 10000}, {1.5, 5000},
                 {2.25, 2500}, {3.0, 10000}, {3.75, 2500}};
    for (const auto &c : cases)
        EXPECT_NEAR(left.at(size_t(c.seconds * kRate)), c.value, 30) << c.seconds << " s";
}

} // namespace
