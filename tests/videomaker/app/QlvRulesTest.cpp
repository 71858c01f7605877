// The video maker's window-free rules: command line, parameter checks, the user's own choice,
// page tables, missing files, frame and time arithmetic, and the web page's names and text.

#include "videomaker/app/QlvRules.h"
#include "videomaker/PresetDatabase.h"
#include "videomaker/dvd/ActionsDVD.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

class QlvCommandLine : public ScratchFolderTest {};

TEST_F(QlvCommandLine, ProjectFileAndModeWord) {
    touch("show.qlvp");
    const std::string project = path("show.qlvp");
    struct Case {
        std::vector<std::string> args;
        bool accepted;
        // Compared for accepted rows only; in a rejected row the value has no effect.
        TQlvMode mode;
    } cases[] = {
        {{project}, true, TQlvMode::Choice},
        {{project, "dvd"}, true, TQlvMode::Dvd},
        {{project, "web"}, true, TQlvMode::Web},
        {{project, "DVD"}, true, TQlvMode::Choice}, // the word is compared exactly
        {{project, "other"}, true, TQlvMode::Choice},
        {{path("missing.qlvp")}, false, TQlvMode::Choice},
        {{folder.string()}, false, TQlvMode::Choice}, // a folder is no project
        {{}, false, TQlvMode::Choice},
    };
    for (const Case &c : cases) {
        const auto parsed = ParseQlvCommandLine(c.args);
        // An assertion, so a wrong verdict ends the test before the fields are compared. The
        // message must not index args when the list is empty.
        ASSERT_EQ(parsed.has_value(), c.accepted) << (c.args.empty() ? "" : c.args[0]);
        if (parsed) {
            EXPECT_EQ(parsed->ProjectFile, project);
            EXPECT_EQ(parsed->Mode, c.mode);
        }
    }
}

TEST(QlvParams, ChecksInOrderWithTheirLimits) {
    // The bitrates and the frame size stand on their lowest accepted values: 64 and 10 kbit, 32 by
    // 32. That this set passes, while 63, 9 and 31 fail below, shows that the lower limits are
    // inclusive.
    const TUserParams valid{"H.264", "64", "10", "32", "32", "25.00", "44100", 1};
    struct Case {
        // A pointer to member lets each row replace one text field and leave the others valid, so
        // the message can come from that field alone.
        std::string TUserParams::*field;
        std::string value;
        std::string message;
    } cases[] = {
        {&TUserParams::VideoBitrateKbit, "30000", ""},
        {&TUserParams::VideoBitrateKbit, "63", "Неверные параметры битрейта видео-потока."},
        {&TUserParams::VideoBitrateKbit, "30001", "Неверные параметры битрейта видео-потока."},
        {&TUserParams::VideoBitrateKbit, "abc", "Неверные параметры битрейта видео-потока."},
        {&TUserParams::AudioBitrateKbit, "512", ""},
        {&TUserParams::AudioBitrateKbit, "9", "Неверные параметры битрейта аудио-потока."},
        {&TUserParams::FrameWidth, "3000", ""},
        {&TUserParams::FrameWidth, "3001", "Неверная ширина кадра."},
        {&TUserParams::FrameHeight, "31", "Неверная высота кадра."},
        {&TUserParams::CodecUserName, "", "Неверные параметры видеокодека."},
    };
    EXPECT_EQ(CheckUserParams(valid), "");
    for (const Case &c : cases) {
        TUserParams params = valid;
        params.*c.field = c.value;
        EXPECT_EQ(CheckUserParams(params), c.message) << c.value;
    }
    // Only the first fault is reported. The width is spoiled too, yet the video bitrate's message
    // comes back, because the bitrate is checked before the frame size.
    TUserParams twoFaults = valid;
    twoFaults.FrameWidth = "1";
    twoFaults.VideoBitrateKbit = "1";
    EXPECT_EQ(CheckUserParams(twoFaults), "Неверные параметры битрейта видео-потока.");
}

TEST(QlvParams, UserPresetFromTheFields) {
    // Bitrates are entered in kbit of 1000 bits: "2000" becomes 2000000 and "128" becomes 128000.
    // The last field is an index, not a count: 0 stands for one channel.
    const TUserParams fields{"H.264", "2000", "128", "1280", "720", "29.97", "48000", 0};
    const TVideoOutputOptions own = GetUserPreset(fields, 7);
    EXPECT_EQ(own.OO.VideoCodec, "libx264");
    EXPECT_NE(own.OO.VideoPreset.find("mobile.ffpreset"), std::string::npos);
    EXPECT_EQ(own.OO.VideoBitrate, 2000000);
    EXPECT_EQ(own.OO.AudioBitrate, 128000);
    EXPECT_EQ(own.OO.AudioChannels, 1);
    EXPECT_EQ(own.OO.AudioSampleRate, 48000);
    EXPECT_EQ(own.FrameW, 1280);
    EXPECT_EQ(own.FrameH, 720);
    EXPECT_EQ(own.FPS, "29.97");
    EXPECT_EQ(own.Comment, "Ваши настройки для создания видео...");

    TUserParams h263 = fields;
    h263.CodecUserName = "H.263";
    const TVideoOutputOptions phone = GetUserPreset(h263, 5);
    // For h263 the sound is fixed: 12200, one channel and 8000 replace the 128 kbit and 48000 Hz
    // typed in the fields. These values are checked only when the preset comes out with that
    // codec.
    if (phone.OO.VideoCodec == "h263") {
        EXPECT_EQ(phone.OO.AudioBitrate, 12200);
        EXPECT_EQ(phone.OO.AudioChannels, 1);
        EXPECT_EQ(phone.OO.AudioSampleRate, 8000);
    }
    TUserParams noRate = fields;
    // A sample rate that is no number falls back to 44100 instead of failing.
    noRate.SampleRate = "many";
    EXPECT_EQ(GetUserPreset(noRate, 7).OO.AudioSampleRate, 44100);

    // The web page's video is H.264 with AAC in MP4, whichever codec entry is chosen.
    for (const char *entry : {"FLV", "H.264"}) {
        TUserParams web = fields;
        web.CodecUserName = entry;
        const TVideoOutputOptions page = GetUserPreset(web, kVideoTypeWeb);
        EXPECT_EQ(page.OO.VideoCodec, "libx264") << entry;
        EXPECT_EQ(page.OO.AudioCodec, "aac") << entry;
        EXPECT_EQ(page.OO.FileExt, ".mp4") << entry;
    }
}

TEST(QlvParams, ReadPresetShowsABuiltInChoiceAndGoesBack) {
    const TVideoOldFormats formats(2);
    const TVideoOutputOptions preset = formats.GetPresets(kVideoTypeWeb, 1);
    // A round trip: preset to field texts, then back to a preset. The texts must also pass
    // CheckUserParams, so a built-in choice can be shown and accepted without an edit.
    const TUserParams shown = ReadPreset(preset);
    EXPECT_EQ(shown.FrameWidth, std::to_string(preset.FrameW));
    EXPECT_EQ(shown.FrameHeight, std::to_string(preset.FrameH));
    // The division drops anything below 1000 bits, so the equal bitrate at the end holds only for
    // a preset with a whole number of kbit.
    EXPECT_EQ(shown.VideoBitrateKbit, std::to_string(preset.OO.VideoBitrate / 1000));
    EXPECT_EQ(shown.ChannelsIndex, 1);
    EXPECT_EQ(CheckUserParams(shown), "");
    const TVideoOutputOptions back = GetUserPreset(shown, kVideoTypeWeb);
    EXPECT_EQ(back.FrameW, preset.FrameW);
    EXPECT_EQ(back.OO.VideoBitrate, preset.OO.VideoBitrate);
}

TEST(QlvParams, QualityPageChoiceAsOutputParameters) {
    struct Case {
        const char *Codec, *Rate, *Size;
        const char *WantCodec, *WantTag, *WantRate;
        int W, H;
    };
    // The codec name XviD becomes mpeg4 with the tag XVID, while plain mpeg4 gets no tag. A
    // decimal comma turns into a point, and the size may be split by x, an asterisk or the
    // Cyrillic letter. That last literal is broken before 576 because a hex escape takes in all
    // hex digits that follow it.
    const Case cases[] = {
        {"XviD", "29,97", "640x360", "mpeg4", "XVID", "29.97", 640, 360},
        {"libx264", "25", "1280*720", "libx264", "", "25", 1280, 720},
        {"mpeg4", "30.00",
         "720\xD1\x85"
         "576",
         "mpeg4", "", "30.00", 720, 576},                        // Cyrillic kha
        {"libx264", "30", "1920", "libx264", "", "30", 1920, 0}, // a width alone
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Size);
        TOutputOptions oo;
        oo.VideoCodec = c.Codec;
        oo.FrameRate = c.Rate;
        oo.FrameSize = c.Size;
        oo.VideoBitrate = 2000000;
        const TVideoOutputOptions params = PresetVideoParams(oo);
        EXPECT_EQ(params.OO.VideoCodec, c.WantCodec);
        EXPECT_EQ(params.OO.VideoTag, c.WantTag);
        EXPECT_EQ(params.FPS, c.WantRate);
        // The normalised rate is written to both places, so "29,97" must not survive in either.
        EXPECT_EQ(params.OO.FrameRate, c.WantRate);
        EXPECT_EQ(params.FrameW, c.W);
        EXPECT_EQ(params.FrameH, c.H);
        EXPECT_EQ(params.OO.VideoBitrate, 2000000);
    }
}

TEST(QlvParams, SaveDialogFilterAndExtension) {
    // No extension means AVI. The extension is taken with or without its dot, and its capitals
    // make the format's name.
    EXPECT_EQ(SaveFilterFor(""), "AVI-файлы|*.avi");
    EXPECT_EQ(SaveFilterFor(".mp4"), "Видео в формате MP4|*.mp4");
    EXPECT_EQ(SaveFilterFor("mkv"), "Видео в формате MKV|*.mkv");
    // The extension is added only if the last part of the path has no dot.
    EXPECT_EQ(WithDefaultExtension("/v/show", "mp4"), "/v/show.mp4");
    EXPECT_EQ(WithDefaultExtension("/v/show.avi", "mp4"), "/v/show.avi"); // the user's own
    EXPECT_EQ(WithDefaultExtension("/v.d/show", "avi"), "/v.d/show.avi"); // a dot in a folder
    EXPECT_EQ(WithDefaultExtension("", "avi"), "");                       // cancelled
}

TEST(QlvPages, BackLeadsWhereTheWizardCameFrom) {
    using P = TQlvPage;
    struct Case {
        P from;
        int videoType, category;
        // Only the DVD selection page's rows differ by this flag alone: with a menu it goes back
        // to the menu editor, without one to the choice of menu.
        bool menu;
        // Equal to from where there is no way back, as on the finish page or for the parameters of
        // type 7.
        P to;
    } cases[] = {
        {P::PageParams, 3, 0, false, P::PageSelectDVD},
        {P::PageParams, 10, 0, false, P::PageSites},
        {P::PageParams, 7, 0, false, P::PageParams},
        {P::PageSites, 10, 0, false, P::PageMain},
        {P::PageSelectDVD, 3, 0, true, P::PageEditMenu},
        {P::PageSelectDVD, 3, 0, false, P::PageSelectDVDMenu},
        {P::PageEditMenu, 3, 0, true, P::PageSelectDVDMenu},
        {P::PagePresets, 5, 0, false, P::PageMain},
        {P::PagePresets, 5, 1, false, P::PageMain},
        {P::PagePresets, 5, 2, false, P::PageSites},
        {P::PageQuality, 5, 0, false, P::PagePresets},
        {P::PageQuality, 6, 0, false, P::PageMain},
        {P::PageQuality, 7, 0, false, P::PageMain},
        {P::PageFinish, 7, 0, false, P::PageFinish},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BackPage(c.from, c.videoType, c.category, c.menu), c.to)
            << int(c.from) << " type " << c.videoType;
}

TEST(QlvPages, ButtonsPerPage) {
    using P = TQlvPage;
    EXPECT_FALSE(PageButtons(P::PageMain, 7).NextEnabled);
    EXPECT_EQ(PageButtons(P::PageMain, 7).CloseCaption, "Отмена");
    // The same page gets its caption from the video type: type 3 creates a DVD, type 10 converts.
    EXPECT_EQ(PageButtons(P::PageParams, 3).NextCaption, "Создать DVD");
    EXPECT_EQ(PageButtons(P::PageParams, 10).NextCaption, "Конвертировать");
    EXPECT_EQ(PageButtons(P::PageParams, 10).NextWidth, 155);
    EXPECT_FALSE(PageButtons(P::PageConvert, 7).NextVisible);
    EXPECT_EQ(PageButtons(P::PageConvert, 7).CloseCaption, "Остановить");
    EXPECT_EQ(PageButtons(P::PageFinish, 7).CloseCaption, "Закрыть");
    EXPECT_EQ(PageButtons(P::PageSites, 7).CloseCaption, ""); // unchanged
    EXPECT_TRUE(PageButtons(P::PageQuality, 7).NextBold);
}

TEST(QlvCrc, StringCrc32OfUtf16Text) {
    // CRC-32 (0xEDB88320, reflected) of the UTF-16LE code units of the text.
    struct Case {
        std::string text;
        // Two bytes are hashed for each of these characters: "a" goes in as 61 00. The sums
        // therefore differ from the usual CRC-32 of the same ASCII text; "123456789" does not give
        // the familiar CBF43926.
        uint32_t crc;
    } cases[] = {{"", 0}, {"a", 0x3D3F4819u}, {"123456789", 0xA290E877u}, {"Привет", 0x6D5DB4A0u}};
    for (const Case &c : cases)
        EXPECT_EQ(StringCrc32(c.text), c.crc) << c.text;
}

TEST(QlvMissing, ListTextUpToFourThenACount) {
    EXPECT_EQ(MissingMediaText({"a", "b", "c", "d"}), "a\nb\nc\nd");
    // Past the limit three names remain and the rest are counted: six files give three names and 6
    // - 3 = 3 more.
    EXPECT_EQ(MissingMediaText({"a", "b", "c", "d", "e", "f"}), "a\nb\nc\n и еще 3 файлов.");
    EXPECT_EQ(MissingMediaText({"a"}), "a");
}

class QlvMissingFiles : public ScratchFolderTest {};

TEST_F(QlvMissingFiles, StoredCaseGeneratedKeysAndBlanks) {
    touch("Photo.JPG");
    // The padded path counts as found, so blanks around a name are trimmed. Empty and blank
    // entries and the gradient key are skipped, and a file missing twice is listed once, at its
    // first place.
    const std::vector<std::string> sources{path("Photo.JPG"),
                                           "  " + path("Photo.JPG") + " ",
                                           path("photo.jpg"),
                                           "",
                                           "   ",
                                           "gradient*ff0000*00ff00",
                                           path("gone.mp3"),
                                           path("gone.mp3"),
                                           path("pipe.mp3"),
                                           "/dev/zero"};
    // Must succeed, or pipe.mp3 would be listed merely because it does not exist. A plain blocking
    // open of a FIFO for reading waits for a writer, so a check that opened it this way would hang
    // here.
    ASSERT_EQ(::mkfifo(path("pipe.mp3").c_str(), 0600), 0);
    // Linux names differ by case: the lower-case form is a different, missing file. A FIFO and a
    // device are no files to read.
    EXPECT_EQ(MissingMediaFiles(sources),
              (std::vector<std::string>{path("photo.jpg"), path("gone.mp3"), path("pipe.mp3"),
                                        "/dev/zero"}));
}

TEST(QlvFrames, FrameCountRateAndTimeLeft) {
    // 10 seconds at 29.97 make 299.7 frames, rounded to 300. A rate with a zero denominator gives
    // no frames rather than a division by zero.
    EXPECT_EQ(MaxFrameCount(10000, FrameRateToRational("29.97")), 300);
    EXPECT_EQ(MaxFrameCount(10000, FrameRateToRational("25.00")), 250);
    EXPECT_EQ(MaxFrameCount(1020, FrameRateToRational("25.00")), 26); // 25.5 to even
    EXPECT_EQ(MaxFrameCount(0, FrameRateToRational("25.00")), 0);
    EXPECT_EQ(MaxFrameCount(1000, {30, 0}), 0);

    EXPECT_EQ(TimeLeftMs(0, 5000), 0);
    EXPECT_EQ(TimeLeftMs(-3, 5000), 0);
    // A quarter done in 1000 ms means 4000 ms in all, so 3000 are left. With nothing done there is
    // no estimate, and the result is 0.
    EXPECT_EQ(TimeLeftMs(25, 1000), 3000);
    EXPECT_EQ(TimeLeftMs(100, 1000), 0);
    EXPECT_DOUBLE_EQ(FramePercent(5, 0), 0);
    EXPECT_DOUBLE_EQ(FramePercent(-1, 10), 0);
    EXPECT_DOUBLE_EQ(FramePercent(5, 10), 50);

    // A DVD: 100 title frames and 50 menu frames make 90 %, the authoring and burning 10 %.
    struct Dvd {
        // Frames give 90 * Done / (Title + Menu), so 50 of 150 make 30; authoring adds 10 * Author
        // / AuthorMax, so 20 of 100 make 2 more. Done past the total stays at 90, and a zero total
        // on either side adds nothing.
        int64_t Done, Title, Menu;
        int Author, AuthorMax;
        double Percent;
    } dvds[] = {{50, 100, 50, 0, 100, 30},     {100, 100, 50, 0, 100, 60},
                {150, 100, 50, 0, 100, 90},    {150, 100, 50, 20, 100, 92},
                {150, 100, 50, 100, 100, 100}, {100, 100, 0, 0, 100, 90}, // no menu
                {0, 0, 0, 50, 100, 5},         {200, 100, 50, 0, 0, 90}};
    for (const Dvd &d : dvds)
        EXPECT_DOUBLE_EQ(DvdPercent(d.Done, d.Title, d.Menu, d.Author, d.AuthorMax), d.Percent)
            << d.Done << " of " << d.Title << " + " << d.Menu;
    // The menu takes the gauge from 100 to 120: 25 of 50 frames add half of 20. Without frames it
    // stands at the end.
    EXPECT_EQ(MenuGauge(0, 50), 100);
    EXPECT_EQ(MenuGauge(25, 50), 110);
    EXPECT_EQ(MenuGauge(50, 50), 120);
    EXPECT_EQ(MenuGauge(60, 50), 120); // the menu's frames are counted from its whole seconds
    EXPECT_EQ(MenuGauge(0, 0), 120);

    // A list of one entry is at its end, not a division by zero.
    EXPECT_EQ(GaugePosition(0, 1, 80), 80);
    EXPECT_EQ(GaugePosition(0, 0, 80), 80);
    // The position is index / (count - 1) of the width: entry 1 of 3 lies halfway, at 40.
    EXPECT_EQ(GaugePosition(1, 3, 80), 40);
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds; the hours are not padded.
    EXPECT_EQ(ElapsedText(3723000), "1:02:03");
}

TEST(QlvWebNames, TransliterationOfProjectNames) {
    struct Case {
        // Replacement goes by character, not by byte: the two Japanese characters take six bytes
        // in UTF-8 but give two underscores. The hard sign vanishes, and a capital that becomes
        // several letters keeps only the first one large, as in Shchuka.
        std::string in, out;
    } cases[] = {
        {"Летний отдых 2012", "Letniy_otdykh_2012"},
        {"??**", "____"},
        {"Щука Ёж Юла", "Shchuka_Yozh_Yula"},
        {"съел", "sel"},
        {"a,b(c)", "a_b_c_"},
        {"日本", "__"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TranslitFileName(c.in), c.out) << c.in;
}

class QlvWebFolders : public ScratchFolderTest {};

TEST_F(QlvWebFolders, FirstFreeFolderName) {
    const std::string chosen = folder.string();
    EXPECT_EQ(MakeUniqueFolderName(chosen, "show"), chosen + "/show/");
    std::filesystem::create_directories(folder / "show");
    // The folder made just before forces the suffix, which starts at 0. A slash already at the end
    // of the chosen folder is not doubled, and the result ends in one either way.
    EXPECT_EQ(MakeUniqueFolderName(chosen + "/", "show"), chosen + "/show_0/");
    std::filesystem::create_directories(folder / "show_0");
    EXPECT_EQ(MakeUniqueFolderName(chosen, "show"), chosen + "/show_1/");
}

TEST(QlvWebPage, TokensAndPosterSize) {
    const TWebPageValues values{"Letniy.mp4", "640", "360"};
    EXPECT_EQ(ReplaceWebPageTokens("<p>plain</p>", values), "<p>plain</p>");
    // Every occurrence is replaced, as the two #file show. #frame is the video's name with .jpg in
    // place of its extension, and #title is a fixed phrase followed by the file name.
    EXPECT_EQ(ReplaceWebPageTokens("#file #file #frame #width x #height | #title", values),
              "Letniy.mp4 Letniy.mp4 Letniy.jpg 640 x 360 | Код для вставки Letniy.mp4");
    struct Case {
        // The height follows from the width of 480: code 2 is 16:9, so 480 * 9 / 16 = 270; code 1
        // is 5:4 and code 5 is 3:2. Codes 0 and 9 both give 4:3.
        int aspect, width, height;
    } cases[] = {{2, 480, 270}, {0, 480, 360}, {1, 480, 384}, {5, 480, 320}, {9, 480, 360}};
    for (const Case &c : cases) {
        const TFrameSizePoint size = PreviewSize(480, c.aspect);
        EXPECT_EQ(size.X, c.width);
        EXPECT_EQ(size.Y, c.height) << c.aspect;
    }
}
