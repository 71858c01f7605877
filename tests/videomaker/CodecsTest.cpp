/*
 * Checks the model of codecs and containers behind the video export. A TFormatManager hands out
 * containers by index, each container holds its video and sound codecs, and TOutputOptions carries
 * a choice from them and back through SaveParams and LoadParams. The codec tests cover the parsing
 * of sizes and rates, the limits the setters apply, and the recognition of codecs. The last tests
 * cover the older preset table, with its web and DVD entries, user slots and frame rate fractions.
 */
#include "videomaker/Codecs.h"
#include "videomaker/VideoFormats.h"

#include <gtest/gtest.h>

TEST(CodecsTest, ReadersOfSizesAndRates) {
    // The separator may be x, X, an asterisk or the Cyrillic letter that looks like x, given here
    // as UTF-8 bytes. That literal is split because the digits of 576 would otherwise be read as
    // part of the hex escape. A part that is missing or not a number reads as 0.
    struct {
        const char *text;
        int x, y;
    } sizes[] = {{"640x480", 640, 480},
                 {"640X480", 640, 480},
                 {"320*240", 320, 240},
                 {"720\xD1\x85"
                  "576",
                  720, 576},
                 {"640", 640, 0},
                 {"ax10", 0, 10}};
    for (const auto &c : sizes) {
        const TFrameSizePoint p = ParseFrameSize(c.text);
        EXPECT_EQ(p.X, c.x) << c.text;
        EXPECT_EQ(p.Y, c.y) << c.text;
    }
    // A decimal comma is read like a point; the second argument is what comes back when the text
    // holds no number.
    EXPECT_DOUBLE_EQ(ParseFloatText("29,97", 0), 29.97);
    EXPECT_DOUBLE_EQ(ParseFloatText("abc", 7), 7);
    // 1280 / 720 is 1.777..., so the factor is rounded to one decimal.
    EXPECT_DOUBLE_EQ(FrameSizeFactor(1280, 720), 1.8);
}

TEST(CodecsTest, SettersKeepTheEncoderLimits) {
    TVideoCodec video;
    // Each side is limited on its own: 4000 comes down to 3600 and 10 goes up to 32. With "640"
    // the missing height parses as 0 and is also raised to 32.
    video.SetFrameSize("4000x10");
    EXPECT_EQ(video.FrameSize(), "3600x32");
    video.SetFrameSize("640");
    EXPECT_EQ(video.FrameSize(), "640x32");
    video.SetBitrate(100000);
    EXPECT_EQ(video.Bitrate(), 200000);
    video.SetFrameRate("29,97");
    EXPECT_EQ(video.FrameRate(), "29.97");
    TAudioCodec audio;
    audio.SetBitrate(1000);
    EXPECT_EQ(audio.Bitrate(), 32000);
    TWMA7Codec wma;
    // The WMA codec has an upper limit too: 600000 is cut to 512000.
    wma.SetBitrate(600000);
    EXPECT_EQ(wma.Bitrate(), 512000);
    TH263NormalCodec h263;
    // H.263 does not keep 640x480 and goes to 176x144 instead.
    h263.SetFrameSize("640x480");
    EXPECT_EQ(h263.FrameSize(), "176x144");
    TH263PlusCodec h263p;
    // Neither rate is kept as given: 25 becomes 23.97 and 18 becomes 15.
    h263p.SetFrameRate("25");
    EXPECT_EQ(h263p.FrameRate(), "23.97");
    h263p.SetFrameRate("18");
    EXPECT_EQ(h263p.FrameRate(), "15");
}

TEST(CodecsTest, RecognitionAndNames) {
    TOutputOptions divx;
    divx.VideoCodec = "mpeg4";
    divx.VideoTag = "DIVX";
    // The same options satisfy both the DivX codec and the general one, and the manager answers
    // with the general name, MPEG4. GetCodecUserName in the last test gives DivX for the same
    // codec and tag.
    EXPECT_TRUE(TDIVXCodec().IsThisCodec(divx));
    EXPECT_TRUE(TVideoCodec().IsThisCodec(divx));
    TFormatManager manager;
    EXPECT_EQ(manager.GetVideoCodecName(divx), "MPEG4");
    TOutputOptions x264;
    x264.VideoCodec = "libx264";
    // A preset the model does not know must not keep H.264 from being recognised.
    x264.VideoPreset = "anything";
    EXPECT_EQ(manager.GetVideoCodecName(x264), "H.264");
    TOutputOptions unknown;
    unknown.VideoCodec = "none";
    EXPECT_EQ(manager.GetVideoCodecName(unknown), "unkown");

    divx.FileExt = "avi";
    TMediaFormat *avi = manager.GetFormat(2);
    ASSERT_EQ(avi->Ext(), "avi");
    avi->LoadParams(divx);
    EXPECT_EQ(avi->IndexVideoCodec(), 1);
}

TEST(CodecsTest, SavedParameters) {
    TOutputOptions pcm;
    TPCMCodec().SaveParams(pcm);
    // 1411200 is 44100 samples times 2 channels times 16 bits.
    EXPECT_EQ(pcm.AudioBitrate, 1411200);
    TAMRCodec amr;
    amr.SetChannelsIndex(1);
    // AMR writes 8000 Hz and 12200 bit/s whatever rate was set before.
    amr.SetSampleRate(44100);
    TOutputOptions amrOut;
    amr.SaveParams(amrOut);
    EXPECT_EQ(amrOut.AudioChannels, 1);
    EXPECT_EQ(amrOut.AudioSampleRate, 8000);
    EXPECT_EQ(amrOut.AudioBitrate, 12200);
    TAudioCodec aac;
    // Loading four channels must leave a valid index, here still 0.
    aac.SetChannelsIndex(0);
    TOutputOptions four;
    four.AudioChannels = 4;
    four.AudioSampleRate = 22050;
    four.AudioBitrate = 64000;
    aac.LoadParams(four);
    EXPECT_EQ(aac.ChannelsIndex(), 0);
    TOutputOptions dvd;
    // The constructor argument turns the NTSC codec into its DVD form, seen in the target type and
    // in the name.
    TMPEG2NTSCCodec(true).SaveParams(dvd);
    EXPECT_EQ(dvd.TargetType, ttDVD);
    EXPECT_EQ(dvd.NormDefault, 2);
    EXPECT_EQ(TMPEG2NTSCCodec(true).GetUserName(), "MPEG2 DVD NTSC");
    TOutputOptions smooth;
    TVideoCodec v;
    v.SetIsSmoothFrameRate(true);
    v.SaveParams(smooth);
    EXPECT_EQ(smooth.FrameRate, "60");
}

TEST(CodecsTest, ContainerTableAndSwitching) {
    TFormatManager manager;
    // The loop below and both tables rely on exactly 23 containers, so a different count ends the
    // test here.
    ASSERT_EQ(manager.Count(), 23);
    const char *exts[] = {"mp4", "m4v", "avi",  "mkv", "flv", "f4v", "swf", "mpg",
                          "vob", "asf", "wmv",  "3gp", "3g2", "mov", "ts",  "aac",
                          "m4a", "ac3", "flac", "mp3", "ogg", "wav", "wma"};
    // The eight zeros at the end belong to the sound-only containers, from aac to wma.
    const int videoCounts[] = {4, 3, 12, 4, 2, 1, 1, 6, 2, 3, 2, 3,
                               2, 5, 4,  0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 23; ++i) {
        EXPECT_EQ(manager.GetFormat(i)->Ext(), exts[i]);
        EXPECT_EQ(manager.GetFormat(i)->CountVideoCodecs(), videoCounts[i]) << exts[i];
    }
    // An index one past the end gives null instead of reading outside the list.
    EXPECT_EQ(manager.GetFormat(23), nullptr);
    TMediaFormat *threeGp = manager.GetFormat(11);
    threeGp->SetIndexVideoCodec(2); // H.264 mobile
    // The large size set on the H.264 codec must not show up in H.263 when the container switches
    // back to it.
    threeGp->GetVideoCodec(2)->SetFrameSize("1280x720");
    threeGp->SetIndexVideoCodec(0); // H.263
    EXPECT_EQ(threeGp->GetVideoCodec(0)->FrameSize(), "176x144");
    TOutputOptions saved;
    manager.GetFormat(0)->SaveParams(saved);
    // Saved options hold the extension with a dot, whereas Ext() returns it without one.
    EXPECT_EQ(saved.FileExt, ".mp4");
    EXPECT_EQ(saved.VideoPreset, "mobile.ffpreset");
}

// Each container lists the sound codecs it can write, each under its own name, and options of
// a codec written as another (AMR-NB without its encoder) select that other one.
TEST(CodecsTest, SoundListsNameEachWrittenCodecOnce) {
    TFormatManager manager;
    for (int i = 0; i < manager.Count(); ++i) {
        const TMediaFormat &format = *manager.GetFormat(i);
        TStrings names;
        format.GetAudioCodecs(names);
        SCOPED_TRACE(format.Ext());
        // Compares each pair of names once, starting b behind a.
        for (size_t a = 0; a < names.size(); ++a)
            for (size_t b = a + 1; b < names.size(); ++b)
                EXPECT_NE(names[a], names[b]);
        // An empty sound list has no entry to select, so the index is checked only when there is
        // one.
        if (format.CountAudioCodecs() > 0) {
            EXPECT_NE(format.GetAudioCodec(format.IndexAudioCodec()), nullptr);
        }
    }
    TOutputOptions phone;
    phone.FileExt = ".3gp";
    phone.AudioCodec = "libopencore_amrnb";
    phone.AudioChannels = 1;
    phone.AudioSampleRate = 8000;
    phone.AudioBitrate = 12200;
    TMediaFormat &threeGp = *manager.GetFormat(11);
    threeGp.LoadParams(phone);
    const TAudioCodec *chosen = threeGp.GetAudioCodec(threeGp.IndexAudioCodec());
    ASSERT_NE(chosen, nullptr);
    // The expected name comes from the same mapping the model uses, so the test holds whether or
    // not the AMR encoder is present.
    EXPECT_EQ(chosen->Name, WrittenAudioCodecName("libopencore_amrnb"));
    EXPECT_EQ(chosen->SampleRate(), 8000);
}

TEST(VideoFormatsTest, FrameRateRationals) {
    // NTSC rates become exact fractions: 30000 / 1001 is 29.97003. The spellings 23.97, 23.976 and
    // 23.98 all mean 24000/1001, and text without a number gives 30/1.
    struct {
        const char *text;
        int num, den;
    } cases[] = {{"25.00", 25, 1},       {"30.00", 30, 1},       {"29.97", 30000, 1001},
                 {"59.94", 60000, 1001}, {"23.97", 24000, 1001}, {"23.976", 24000, 1001},
                 {"23.98", 24000, 1001}, {"24.00", 24, 1},       {"5", 5, 1},
                 {"zz", 30, 1}};
    for (const auto &c : cases) {
        const TFrameRateRational r = FrameRateToRational(c.text);
        EXPECT_EQ(r.Num, c.num) << c.text;
        EXPECT_EQ(r.Den, c.den) << c.text;
    }
}

TEST(VideoFormatsTest, WebSizesFollowTheShowsProportion) {
    // All expected widths are multiples of four. The sixth entry is the user slot, which holds a
    // preset of its own until one is stored.
    struct {
        int proportion;
        int widths[6];
    } cases[] = {{2, {428, 640, 856, 1280, 1920, 572}}, {0, {320, 480, 640, 960, 1440, 428}}};
    for (const auto &c : cases) {
        TVideoOldFormats formats(c.proportion);
        for (int i = 0; i < 6; ++i) {
            const TVideoOutputOptions e = formats.GetPresets(kVideoTypeWeb, i);
            EXPECT_EQ(e.FrameW, c.widths[i]) << c.proportion << " " << i;
            // The size is kept both as numbers and as text, and the two have to agree.
            EXPECT_EQ(e.OO.FrameSize, std::to_string(e.FrameW) + "x" + std::to_string(e.FrameH));
        }
    }
}

TEST(VideoFormatsTest, DvdEntriesAndUserSlots) {
    TVideoOldFormats formats(0);
    // DVD entries come in groups of three for each norm, so 1 * 3 + 2 is the third entry of the
    // NTSC group. Index 6, after both groups, is the user slot.
    const TVideoOutputOptions ntscNormal = formats.GetPresets(kVideoTypeDVD, 1 * 3 + 2);
    EXPECT_EQ(ntscNormal.OO.VideoBitrate, 5000000);
    EXPECT_EQ(ntscNormal.OO.NormType, ntNTSC);
    EXPECT_EQ(ntscNormal.FrameH, 408);
    EXPECT_EQ(GetCodecUserName(ntscNormal), "MPEG");
    EXPECT_EQ(formats.GetPresets(kVideoTypeDVD, 0).OO.AudioCodec, "mp2");

    TVideoOutputOptions mine;
    mine.Comment = "mine";
    formats.SetUserPreset(kVideoTypeDVD, mine);
    formats.SetUserPreset(kVideoTypeWeb, mine);
    EXPECT_EQ(formats.GetPresets(kVideoTypeWeb, 5).Comment, "mine");
    // Building the presets anew for another proportion keeps the user's DVD entry but replaces the
    // web one.
    formats.InitPresets(2);
    EXPECT_EQ(formats.GetPresets(kVideoTypeDVD, 6).Comment, "mine");
    EXPECT_NE(formats.GetPresets(kVideoTypeWeb, 5).Comment, "mine");
}

TEST(VideoFormatsTest, CodecNames) {
    EXPECT_EQ(CodecNameFromUserName("xvid"), "libxvid");
    EXPECT_EQ(CodecNameFromUserName("MPEG"), "mpeg");
    // A user name without a mapping gives an empty string, not the name itself.
    EXPECT_EQ(CodecNameFromUserName("WMV"), "");
    TVideoOutputOptions divx;
    divx.OO.VideoCodec = "mpeg4";
    divx.OO.VideoTag = "DIVX";
    EXPECT_EQ(GetCodecUserName(divx), "DivX");
}
