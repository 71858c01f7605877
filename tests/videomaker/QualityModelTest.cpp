// The quality page's arithmetic: frame sizes, quality slider, bitrate, file size and the filters
// of the typed fields.
#include "videomaker/QualityModel.h"

#include <gtest/gtest.h>

namespace {

// A 720p show of one minute at 25 frames a second, with 128 kbit/s of sound. The tests work from
// these numbers, so a change here moves their expected values.
TQualityModel HdModel() {
    TQualityModel m;
    m.FrameSize = {1280, 720};
    m.FrameRate = 25;
    m.CodecFactor = 1.1;
    m.FrameSizeFactor = 1.8;
    m.DurationMs = 60000;
    m.AudioKbit = 128;
    return m;
}

} // namespace

TEST(QualityModelTest, SliderBitrateAndFileSizeFollowEachOther) {
    TQualityModel m = HdModel();
    m.FromQuality(3000);
    EXPECT_EQ(m.VideoKbit, 4784);
    EXPECT_EQ(m.QualityPos, 3000);
    // 4912 kbit/s * 60 s is 36.84 million bytes, or 35.1 MB of 1048576 bytes, cut to 35.
    // Backwards, 100 MB over 60 s is 13981 kbit/s, and less 128 for sound leaves 13853.
    EXPECT_EQ(m.FileSizeMB, 35); // (4784 + 128) kbit/s for 60 s

    m.FromFileSize(100);
    EXPECT_EQ(m.VideoKbit, 13853);
    m.FromFileSize(0); // unreadable: 1 MB, which leaves less than the lowest bitrate
    EXPECT_EQ(m.VideoKbit, 32);

    struct Case {
        int Typed, Stored;
    };
    // Typed bitrates are held between 32 and 50000.
    for (const Case c : {Case{100000, 50000}, Case{10, 32}, Case{4784, 4784}}) {
        m.FromBitrate(c.Typed);
        EXPECT_EQ(m.VideoKbit, c.Stored) << c.Typed;
    }
    m.FromBitrate(4784);
    // The bitrate is a whole number, so the way back to the slider may be off by one.
    EXPECT_NEAR(m.QualityPos, 3000, 1);
}

TEST(QualityModelTest, FrameSizes) {
    EXPECT_EQ(OriginalFrameSize({1920, 1080}).X, 784);
    EXPECT_EQ(OriginalFrameSize({1920, 1080}).Y, 440);
    struct Case {
        TFrameSizePoint In;
        std::string Codec;
        TFrameSizePoint Out;
    };
    // Sizes are evened out and kept to at least 32 a side; h263 falls back to 176x144 unless the
    // size is one it supports.
    const Case cases[] = {{{641, 479}, "mpeg4", {640, 480}},
                          {{10, 20}, "mpeg4", {32, 32}},
                          {{640, 480}, "h263", {176, 144}},
                          {{128, 96}, "h263", {128, 96}},
                          {{352, 288}, "h263p", {352, 288}}};
    for (const Case &c : cases) {
        const TFrameSizePoint s = ConstrainFrameSize(c.In, c.Codec);
        EXPECT_EQ(s.X, c.Out.X) << c.In.X << "x" << c.In.Y << " " << c.Codec;
        EXPECT_EQ(s.Y, c.Out.Y);
    }
    // Widths go to the nearest multiple of 8: 240 * 16 / 9 = 426.7 gives 424, and 853.3 gives 856.
    const auto list = FrameSizeList({"Из оригинала", "320x240", "640x480", "644x484", "1280x720"},
                                    {1280, 720}, true, 32);
    ASSERT_EQ(list.size(), 3u); // the text and the near twin are left out
    EXPECT_EQ(list[0].X, 424);  // heights kept, widths in 16:9
    EXPECT_EQ(list[1].X, 856);
    const auto fixed = FrameSizeList({"320x240", "640x480", "1280x720"}, {1280, 720}, true, 32);
    EXPECT_EQ(fixed[0].X, 320); // three or fewer: as listed
    EXPECT_EQ(NearestFrameSizeIndex(fixed, {640, 480}), 1);
    // 1000x600 has 600000 pixels, nearer to 307200 than to 921600, although 1000 is nearer to the
    // width 1280.
    EXPECT_EQ(NearestFrameSizeIndex(fixed, {1000, 600}), 1); // by area
    EXPECT_EQ(NearestWidthIndex(fixed, 700), 1);
}

TEST(QualityModelTest, TypedFieldsAndFilters) {
    EXPECT_EQ(ParseBitrateField("1500 Кбит", 128), 1500);
    EXPECT_EQ(ParseBitrateField("  ", 128), -1);
    // Unreadable text gives 200 more than the second argument; a blank field gives -1.
    EXPECT_EQ(ParseBitrateField("15a", 128), 328);
    struct Key {
        std::string In, Number, Size;
    };
    // Cyrillic х looks like x, and Ч shares its key on a Russian keyboard, so both become x.
    const Key keys[] = {{"5", "5", "5"},    {",", ".", ""}, {"x", "", "x"}, {"X", "", "X"},
                        {"*", "", "*"},     {"х", "", "x"}, {"Ч", "", "x"}, {"a", "", ""},
                        {"\b", "\b", "\b"}, {".", ".", ""}};
    for (const Key &k : keys) {
        EXPECT_EQ(FilterNumberKey(k.In), k.Number) << k.In;
        EXPECT_EQ(FilterFrameSizeKey(k.In), k.Size) << k.In;
    }
    EXPECT_EQ(SnapFlvSampleRate(48000), 44100);
    EXPECT_EQ(SnapFlvSampleRate(32000), 22050);
    EXPECT_EQ(SnapFlvSampleRate(8000), 11025);
}
