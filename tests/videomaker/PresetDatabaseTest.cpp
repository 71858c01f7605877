// The preset database: reading repairs, quality rating, automatic settings, the files of the
// database and of the user, search and the recent list.
#include "videomaker/PresetDatabase.h"
#include "core/ProjectFile.h"
#include "core/ZelUtils.h"
#include "platform/imaging/Imaging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder, named from the process id and the running test, so test processes
// running side by side do not meet. It has to be made inside a running test, because
// current_test_info() is null outside one. The constructor clears the folder first in case an
// aborted run left files behind.
class TempFolder {
public:
    TempFolder() {
        mPath = fs::temp_directory_path() /
                ("kalvaris-presets-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mPath);
        fs::create_directories(mPath);
    }
    ~TempFolder() { fs::remove_all(mPath); }
    // Without a name the result is the folder ending in a separator, the form passed as a database
    // path; with a name it is a plain file path.
    std::string operator()(const std::string &name = {}) const {
        return (mPath / name).string() + (name.empty() ? "/" : "");
    }

private:
    fs::path mPath;
};

// Reads one preset from an element of the given values.
TPreset ReadPreset(const std::vector<std::pair<std::string, std::string>> &values) {
    // The values become child texts of a Preset0 element, and LoadFromXML finds that element by
    // name under the root. A field left out of the list is simply absent from the document, which
    // is how the tests reach the loader's fallbacks.
    TProjectFile doc;
    TElementDocXML *root = doc.AddElementXML("Root", nullptr);
    TElementDocXML *element = doc.AddElementXML("Preset0", root);
    for (const auto &[name, text] : values)
        doc.WriteString(element, name, text);
    TPreset preset;
    preset.LoadFromXML(doc, root, "Preset0");
    return preset;
}

// A single odd pixel at (1, 2) marks the plain square, so swapped axes or a shifted copy show up
// when that pixel is read back. The side must be at least 3 for the pixel to fall inside.
TBitmap32 Icon(int side, TColor32 color) {
    TBitmap32 b(side, side, color);
    b.SetPixel(1, 2, 0xFF112233u);
    return b;
}

// Preset i is 320 * (i + 1) wide, so three presets give 320x240, 640x240 and 960x240. The Cyrillic
// language and the fractional delay are there to catch encoding and number format losses in a
// round trip.
std::unique_ptr<TDevicePresets> Device(const std::string &name, int presets = 2) {
    auto d = std::make_unique<TDevicePresets>();
    d->FullName = name;
    d->ShortName = name.substr(0, 3);
    d->IconImage = Icon(60, 0xFF00FF00u);
    for (int i = 0; i < presets; ++i) {
        auto p = std::make_unique<TPreset>();
        p->OO.FrameSize = std::to_string(320 * (i + 1)) + "x240";
        p->OO.AudioLanguage = "рус";
        p->OO.MuxDelay = 0.7;
        p->VideoBitrateMode = vbmAuto;
        d->AddPreset(std::move(p));
    }
    // The last preset is made the default, so a reader that merely falls back to index 0 is told
    // apart from one that read the stored choice.
    d->SetDefaultPreset(presets - 1);
    // Runs after the presets are added, since the largest size is taken from them.
    d->UpdateMaxFrameSize();
    return d;
}

// Three sections; section 1 holds "Phones" with ten devices, section 0 one group.
void Fill(TDatabasePresets &db) {
    // AddGroup returns a position counted from 0, while GetGroup counts groups from 1, so the
    // group added as 0 is fetched as 1. A failed ASSERT in here ends only this helper, not the
    // test that called it.
    db.EnsureSection(0);
    ASSERT_EQ(db.AddGroup(0, "Formats"), 0);
    db.GetGroup(0, 1)->AddDevice(Device("MP4 file"));
    db.GetGroup(0, 1)->IconImage = Icon(16, 0xFFFF0000u);
    ASSERT_EQ(db.AddGroup(1, "Phones"), 0);
    for (int i = 0; i < 10; ++i)
        db.GetGroup(1, 1)->AddDevice(Device("Phone model " + std::to_string(i), 1));
    db.GetSection(1)->FDefaultGroup = "Phones";
    // Written in lower case on purpose: the device is called "Phone model 3", and the lookup of
    // the default has to ignore case.
    db.GetSection(1)->FDefaultDevice = "phone model 3";
    db.SetDefaultSection(1);
}

} // namespace

// Codec, container and audio have to fit each other after reading. Plain H.263 allows only a few
// fixed sizes, so 320x240 turns it into h263p, while 176x144 and 352x288 keep h263. MP3 moves a
// 3gp file to avi, and Vorbis in 3gp is replaced by AMR narrowband audio.
TEST(PresetTest, ReadingRepairsOldValues) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> In;
        std::string Video, Ext, Audio;
        // -1 is what a number holds when the element does not give it. Only the libvorbis case
        // expects real values, since the repair to AMR sets one channel, 8000 Hz and 12200 bit/s
        // along with the codec.
        int Channels, Rate, Bitrate;
    };
    const Case cases[] = {
        {{{"VideoCodec", "h263"},
          {"FrameSize", "320x240"},
          {"FileExt", "avi"},
          {"AudioCodec", "libfaac"}},
         "h263p",
         "3gp",
         "libfaac",
         -1,
         -1,
         -1},
        {{{"VideoCodec", "h263"},
          {"FrameSize", "176x144"},
          {"FileExt", "3gp"},
          {"AudioCodec", "libmp3lame"}},
         "h263",
         "avi",
         "libmp3lame",
         -1,
         -1,
         -1},
        {{{"VideoCodec", "h263"},
          {"FrameSize", "176x144"},
          {"FileExt", "3gp"},
          {"AudioCodec", "libvorbis"}},
         "h263",
         "3gp",
         "libopencore_amrnb",
         1,
         8000,
         12200},
        {{{"VideoCodec", "h263"},
          {"FrameSize", "352x288"},
          {"FileExt", "avi"},
          {"AudioCodec", "libmp3lame"}},
         "h263",
         "avi",
         "libmp3lame",
         -1,
         -1,
         -1},
        {{{"VideoCodec", "mpeg4"}, {"FileExt", "3gp"}, {"AudioCodec", "aac"}},
         "mpeg4",
         "3gp",
         "libfaac",
         -1,
         -1,
         -1},
    };
    for (const Case &c : cases) {
        const TPreset p = ReadPreset(c.In);
        // The message takes the second value of the case as well, so each case must list at least
        // two values.
        EXPECT_EQ(p.OO.VideoCodec, c.Video) << c.In[0].second << " " << c.In[1].second;
        EXPECT_EQ(p.OO.FileExt, c.Ext);
        EXPECT_EQ(p.OO.AudioCodec, c.Audio);
        EXPECT_EQ(p.OO.AudioChannels, c.Channels);
        EXPECT_EQ(p.OO.AudioSampleRate, c.Rate);
        EXPECT_EQ(p.OO.AudioBitrate, c.Bitrate);
    }
    // A missing frame rate reads as 24, and a decimal comma is turned into a point.
    EXPECT_EQ(ReadPreset({}).OO.FrameRate, "24");
    EXPECT_EQ(ReadPreset({{"FrameRate", "29,97"}}).OO.FrameRate, "29.97");
    // The stored 1 of FSM and VBM is read as the original-size and automatic-bitrate modes, and
    // the size text is also kept in parsed form in FirstFrameSize.
    const TPreset sized = ReadPreset({{"FrameSize", "640x360"}, {"FSM", "1"}, {"VBM", "1"}});
    EXPECT_EQ(sized.FirstFrameSize.X, 640);
    EXPECT_EQ(sized.FrameSizeMode, fsmOriginalSize);
    EXPECT_EQ(sized.VideoBitrateMode, vbmAuto);
}

// Three scales are covered: lossless audio is rated by sample rate, compressed audio by bitrate,
// and video by bitrate together with its codec and frame size. The compressed audio rows sit on
// the edges: 55000 rates 1 and 56000 rates 2, 192000 still rates 4 and 193000 rates 5.
TEST(PresetTest, QualityRating) {
    struct Case {
        bool Audio;
        std::string Codec, Size;
        int Bitrate, Rate, Quality;
    };
    // For video the same bits per pixel do not give the same mark. 4201000 / (1280 * 720 * 25) is
    // about 0.18 and rates 4 with libx264, while 310000 / (320 * 240 * 25) is about 0.16 and rates
    // only 2 with mpeg4 at the small size.
    const Case cases[] = {
        {true, "pcm_s16le", "", 0, 8000, 1},
        {true, "flac", "", 0, 22050, 2},
        {true, "flac", "", 0, 32000, 3},
        {true, "pcm_s16le", "", 0, 40000, 4},
        {true, "flac", "", 0, 44100, 5},
        {true, "libmp3lame", "", 55000, 0, 1},
        {true, "libmp3lame", "", 56000, 0, 2},
        {true, "libmp3lame", "", 96000, 0, 3},
        {true, "libmp3lame", "", 192000, 0, 4},
        {true, "libmp3lame", "", 193000, 0, 5},
        {false, "libx264", "1280x720", 4201000, 0, 4}, // q = 0.2499
        {false, "libx264", "1280x720", 2000000, 0, 2},
        {false, "libx264", "1280x720", 4400000, 0, 5},
        {false, "mpeg4", "320x240", 310000, 0, 2},
        {false, "mpeg4", "320x240", 600000, 0, 4},
        {false, "mpeg4", "320x240", 100000, 0, 1},
    };
    for (const Case &c : cases) {
        TPreset p;
        // Disabling video is what moves GetQuality to the audio scales; the other branch leaves it
        // off and fills in the picture fields.
        p.OO.DisableVideo = c.Audio;
        if (c.Audio) {
            p.OO.AudioCodec = c.Codec;
            p.OO.AudioBitrate = c.Bitrate;
            p.OO.AudioSampleRate = c.Rate;
        } else {
            p.OO.VideoCodec = c.Codec;
            p.OO.FrameSize = c.Size;
            p.OO.FrameRate = "25";
            p.OO.VideoBitrate = c.Bitrate;
        }
        EXPECT_EQ(p.GetQuality(), c.Quality) << c.Codec << " " << c.Bitrate << " " << c.Rate;
    }
}

// Each of the three modes lets SetFrameSize overwrite one field: the size, the rate, written with
// two decimals, and the bitrate. The resulting 4201000 is the value that QualityRating rates 4.
TEST(PresetTest, AutomaticSettingsFollowTheShow) {
    TPreset p;
    p.OO.VideoCodec = "libx264";
    p.FrameSizeMode = fsmOriginalSize;
    p.FrameRateMode = frmOriginalRate;
    p.VideoBitrateMode = vbmAuto;
    p.SetFrameSize({1280, 720}, 25);
    EXPECT_EQ(p.OO.FrameSize, "1280x720");
    EXPECT_EQ(p.OO.FrameRate, "25.00");
    EXPECT_EQ(p.OO.VideoBitrate, 4201000); // 4201890.9 cut down to thousands
    EXPECT_TRUE(p.IsSetAutoSettings);

    // A preset left at its default modes keeps its own size and bitrate whatever show it is given.
    // Its name is put together from the codec and the frame size.
    TPreset fixed;
    fixed.SetFrameSize({1280, 720}, 25);
    EXPECT_EQ(fixed.OO.FrameSize, "320x240");
    EXPECT_EQ(fixed.OO.VideoBitrate, 572000);
    EXPECT_EQ(fixed.GetName(), "MPEG4 (320x240)");
}

// With no presets the default index is -1. With presets but none flagged it falls back to 0, which
// clearing the flag on the last one shows.
TEST(DevicePresetsTest, DefaultPresetAndLists) {
    TDevicePresets empty;
    EXPECT_EQ(empty.GetDefaultPreset(), -1);
    auto d = Device("X", 3);
    d->GetPreset(2)->Default = false;
    EXPECT_EQ(d->GetDefaultPreset(), 0);
    d->SetDefaultPreset(1);
    d->SetDefaultPreset(7); // outside: ignored
    EXPECT_EQ(d->GetDefaultPreset(), 1);
    EXPECT_EQ(d->GetVideoSizeList(), (std::vector<std::string>{"320x240", "640x240", "960x240"}));
    // Three presets sharing one codec give one entry, so repeated values are merged.
    EXPECT_EQ(d->GetVideoCodecList(), std::vector<std::string>{"mpeg4"});
    EXPECT_EQ(d->MaxFrameSize(), "960x240");
    TDevicePresets copy;
    copy.CopyFrom(d.get());
    ASSERT_EQ(copy.CountPresets(), 3);
    // The copied presets must point to the new device. A Parent still naming the source would
    // dangle once the source is destroyed.
    EXPECT_EQ(copy.GetPreset(0)->Parent, &copy);
    EXPECT_EQ(copy.GetDefaultPreset(), 1);
}

TEST(DevicePresetsTest, SingleDeviceFileRoundTripAndBadFile) {
    TempFolder dir;
    TSectionGroups section;
    section.AddGroup("Phones");
    auto d = Device("Phone A");
    // The parent has to be set before saving, because the icon's file name is made from "group -
    // device" and the file is later looked up under that name.
    d->Parent = section.GetGroup(0);
    d->SaveToFile(dir("Last.dat"));
    EXPECT_TRUE(fs::exists(dir(CrcIconName("Phones - Phone A"))));

    TDevicePresets read;
    // The section is passed so that the loader can find the parent group again and link the device
    // to it, as the Parent check below expects.
    read.LoadFromFile(dir("Last.dat"), &section);
    EXPECT_EQ(read.FullName, "Phone A");
    EXPECT_EQ(read.Parent, section.GetGroup(0));
    ASSERT_EQ(read.CountPresets(), 2);
    EXPECT_EQ(read.GetPreset(1)->OO.AudioLanguage, "рус");
    EXPECT_DOUBLE_EQ(read.GetPreset(1)->OO.MuxDelay, 0.7);
    EXPECT_EQ(read.GetDefaultPreset(), 1);
    EXPECT_EQ(read.IconImage.Width(), 60);
    EXPECT_EQ(read.IconImage.Pixel(1, 2), 0xFF112233u);

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load. A damaged file and an absent one both end in runtime_error, not in an empty device.
    std::ofstream(dir("broken.dat")) << "not a document";
    EXPECT_THROW(read.LoadFromFile(dir("broken.dat"), &section), std::runtime_error);
    EXPECT_THROW(read.LoadFromFile(dir("missing.dat"), &section), std::runtime_error);
}

TEST(PreviewIconsManagerTest, SheetsFillRowByRowAndReadBack) {
    TempFolder dir;
    // Icons of 16 pixels on a sheet of 32 give two columns and two rows. The second icon lies at X
    // 16, the third wraps to Y 16, and the fifth opens sheet 2, as sheets are numbered from 1.
    TPreviewIconsManager writer(16, "GroupIcons", dir(), 32);
    writer.Start(false);
    std::vector<TPreviewIconPos> places;
    for (int i = 0; i < 5; ++i)
        places.push_back(writer.AddImage(Icon(16, 0xFF000000u | uint32_t(i * 40))));
    writer.Finish();
    EXPECT_EQ(places[1].X, 16);
    EXPECT_EQ(places[2].Y, 16);
    EXPECT_EQ(places[4].IndexFile, 2); // four icons fill a 32 x 32 sheet
    EXPECT_TRUE(fs::exists(dir("GroupIcons1.png")));
    EXPECT_TRUE(fs::exists(dir("GroupIcons2.png")));

    // A second manager does the reading, so the pictures can come only from the PNG files and the
    // recorded places, not from the writer's memory.
    TPreviewIconsManager reader(16, "GroupIcons", dir(), 32);
    reader.Start(true);
    for (int i = 0; i < 5; ++i) {
        TBitmap32 icon;
        reader.GetImage(places[size_t(i)], icon);
        ASSERT_EQ(icon.Width(), 16);
        // Pixel (5, 5) lies clear of the marker pixel, so it shows the fill colour, which differs
        // for each of the five icons.
        EXPECT_EQ(icon.Pixel(5, 5), 0xFF000000u | uint32_t(i * 40)) << i;
    }
    writer.Start(false); // writing again removes the old sheets
    writer.Finish();
    EXPECT_FALSE(fs::exists(dir("GroupIcons2.png")));
}

// The first database lives in its own block and is gone before the second one loads, so everything
// checked below has passed through the files. The database's folder and the user's folder are
// given separately.
TEST(DatabasePresetsTest, DatabaseRoundTripWithSheetsAndUserFiles) {
    TempFolder dir;
    fs::create_directories(dir("app"));
    {
        TDatabasePresets db;
        Fill(db);
        db.GroupUser->AddDevice(Device("My own"));
        db.SetLastDevice(1, "Phones", "Phone model 2");
        db.SaveToPath(dir(), dir("app") + "/");
    }
    TDatabasePresets db;
    db.LoadFromPath(dir(), dir("app") + "/");
    // Loading gives six sections, more than the two that Fill puts groups in.
    ASSERT_EQ(db.CountSections(), 6);
    EXPECT_EQ(db.CountGroups(0), 1);
    ASSERT_EQ(db.CountGroups(1), 1);
    const TGroupDevices *phones = db.GetGroup(1, 1);
    EXPECT_EQ(phones->Section, 1);
    ASSERT_EQ(phones->CountDevices(), 10);
    EXPECT_EQ(phones->GetDevice(9)->FullName, "Phone model 9");
    // The marker pixel of the last of ten icons shows that each device is still tied to its own
    // cell after the sheets are cut up again.
    EXPECT_EQ(phones->GetDevice(9)->IconImage.Pixel(1, 2), 0xFF112233u);
    EXPECT_EQ(db.GetGroup(0, 1)->IconImage.Pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(db.DefaultSection(), 1);
    EXPECT_EQ(db.GetSection(1)->GetDefaultDevice(), phones->GetDevice(3));
    ASSERT_EQ(db.GroupRecent->CountDevices(), 1);
    // Compared by pointer: the recent list must refer to the very device held by its group, not to
    // a copy.
    EXPECT_EQ(db.GroupRecent->GetDevice(0), phones->GetDevice(2));
    ASSERT_TRUE(db.LastDevice);
    EXPECT_EQ(db.LastDevice->FullName, "Phone model 2");
    EXPECT_EQ(db.LastDevice->Parent, phones);
    EXPECT_EQ(db.GroupUser->GetDevice(0)->FullName, "My own");
    EXPECT_EQ(db.GroupUser->GetDevice(0)->CountPresets(), 2);
    EXPECT_EQ(db.GroupForFind->Name, "Результаты поиска");
}

// The group has a name but nothing that says which section it belongs to. Loading drops it without
// an error, and asking for the groups of a section that does not exist gives 0.
TEST(DatabasePresetsTest, GroupsWithoutSectionGiveNoSections) {
    TempFolder dir;
    TProjectFile doc;
    doc.SetFileName(dir("Presets.dat"));
    doc.OpenFile(false);
    TElementDocXML *root = doc.AddElementXML("Presets", nullptr);
    doc.WriteString(doc.AddElementXML("Group0", root), "Name", "Lost");
    // Both calls come before the load, so that the document is written out and closed by the time
    // the database opens it.
    doc.FlushXML();
    doc.CloseFile();
    TDatabasePresets db;
    db.LoadFromPath(dir(), "");
    EXPECT_EQ(db.CountSections(), 0);
    EXPECT_EQ(db.CountGroups(0), 0);
}

// The search ignores case and matches any part of a name, and -1 as the section searches them all.
// Each search replaces the last result: ten hits for "mod" are followed by none for "mp4", because
// that device is in section 0 and only section 1 was asked.
TEST(DatabasePresetsTest, SearchAndRecentList) {
    TDatabasePresets db;
    Fill(db);
    db.FindDevices("PHONE MODEL 1", 1);
    EXPECT_EQ(db.GroupForFind->CountDevices(), 1);
    db.FindDevices("mod", -1);
    EXPECT_EQ(db.GroupForFind->CountDevices(), 10);
    db.FindDevices("mp4", 1);
    EXPECT_EQ(db.GroupForFind->CountDevices(), 0);
    db.FindDevices("mp4", -1);
    EXPECT_EQ(db.GroupForFind->CountDevices(), 1);

    const TGroupDevices *phones = db.GetGroup(1, 1);
    // The list keeps nine devices, newest first. After models 0 to 9 it runs 9, 8, ... 1, and
    // model 0 has dropped off the end. Choosing 4 again gives 4, 9, 8, 7, 6, 5, 3, 2, 1 with no
    // second entry.
    for (int i = 0; i < 10; ++i)
        db.SetLastDevice(phones->GetDevice(i));
    db.SetLastDevice(phones->GetDevice(4)); // already listed: moves to the front
    ASSERT_EQ(db.GroupRecent->CountDevices(), 9);
    EXPECT_EQ(db.GroupRecent->GetDevice(0), phones->GetDevice(4));
    EXPECT_EQ(db.GroupRecent->GetDevice(1), phones->GetDevice(9));
    EXPECT_EQ(db.GroupRecent->GetDevice(8), phones->GetDevice(1));
    EXPECT_EQ(db.LastDevice->FullName, "Phone model 4");
}

// An entry of the recent file is three lines, for section number, group and device, each ended by
// CR LF.
TEST(DatabasePresetsTest, RecentListIsUtf8AndSkipsBadEntries) {
    TempFolder dir;
    TDatabasePresets db;
    Fill(db);
    db.GetGroup(1, 1)->GetDevice(0)->FullName = "Телефон";
    db.SetLastDevice(db.GetGroup(1, 1)->GetDevice(0));
    db.SaveRecentAndUserGroups(dir());
    std::ifstream in(dir("Recent.lst"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "1\r\nPhones\r\nТелефон\r\n");

    // The four entries fail or pass for different reasons: a section that is no number, an unknown
    // group, a good entry in another letter case, and one cut off after its first line. Only the
    // third may come through, and the device listed before must be gone.
    std::ofstream(dir("Recent.lst"), std::ios::binary)
        << "x\r\nPhones\r\nТелефон\r\n1\r\nNone\r\nA\r\n1\r\nphones\r\nPHONE MODEL 5\r\n1\r\n";
    db.LoadRecentAndUserGroups(dir());
    ASSERT_EQ(db.GroupRecent->CountDevices(), 1);
    EXPECT_EQ(db.GroupRecent->GetDevice(0)->FullName, "Phone model 5");
}

// Groups are fetched by fixed position, so reordering the shipped data breaks this test even if no
// group is lost. The counts are asserted first because the lookups after them use the results
// without a check.
TEST(DatabasePresetsTest, ShippedDatabaseHoldsTheLayoutThePagesUse) {
    TDatabasePresets db;
    db.LoadFromPath(GetProgramDataFolder() + "Presets/", "");
    ASSERT_GE(db.CountGroups(0), 3);
    ASSERT_GE(db.CountGroups(1), 3);
    ASSERT_GE(db.CountGroups(2), 1);
    const TGroupDevices *computers = db.GetGroup(0, 2);
    ASSERT_GT(computers->CountDevices(), 5);
    EXPECT_EQ(computers->GetDevice(5)->FullName, "AVI");
    EXPECT_EQ(computers->GetDevice(5)->IconImage.Width(), 90);
    EXPECT_EQ(db.GetGroup(1, 3)->Name, "Телевизоры");
    for (int s = 0; s < 3; ++s)
        EXPECT_NE(db.GetSection(s)->GetDefaultDevice(), nullptr) << s;
    EXPECT_EQ(db.GroupRecent->IconImage.Width(), 16);
}

// A device icon's label stays on the device's light face: on a phone, tablet or screen each black
// letter is bordered by the face's light grey, never by the dark outline or the body around the
// face, as "3GP" was on a phone's narrow screen.
TEST(DatabasePresetsTest, ShippedIconLabelsStayOnTheDevicesFace) {
    TDatabasePresets db;
    db.LoadFromPath(GetProgramDataFolder() + "Presets/", "");
    // Shifts 24, 16, 8 and 0 pick alpha, red, green and blue from the packed colour.
    const auto channel = [](TColor32 c, int shift) { return int((c >> shift) & 0xFFu); };
    const auto brightest = [&](TColor32 c) {
        return std::max({channel(c, 16), channel(c, 8), channel(c, 0)});
    };
    // Nearly opaque, with the colour channels less than 40 apart. Black passes this too, which
    // does no harm below, since the neighbours it is asked about are already known not to be dark.
    const auto greyish = [&](TColor32 c) {
        return channel(c, 24) > 200 &&
               brightest(c) - std::min({channel(c, 16), channel(c, 8), channel(c, 0)}) < 40;
    };
    const auto dark = [&](TColor32 c) { return channel(c, 24) > 200 && brightest(c) < 60; };
    int faces = 0;
    for (int s = 0; s < db.CountSections(); ++s)
        for (int g = 1; g <= db.CountGroups(s); ++g)
            for (int d = 0; d < db.GetGroup(s, g)->CountDevices(); ++d) {
                const TDevicePresets &device = *db.GetGroup(s, g)->GetDevice(d);
                const TBitmap32 &icon = device.IconImage;
                const int w = icon.Width(), h = icon.Height();
                // Icons whose label is written on a light face (screens), not on a coloured body.
                const TColor32 face = icon.Pixel(w / 2, h * 3 / 10);
                // One sample in the middle column, three tenths down, decides whether the icon has
                // a light face at all; icons with a coloured or dark spot there are left out.
                if (!greyish(face) || brightest(face) < 180)
                    continue;
                ++faces;
                int off = 0;
                // Only the rows from 30 to 70 percent of the height are scanned, which is 27 to 62
                // on a 90 pixel icon.
                for (int y = h * 3 / 10; y < h * 7 / 10; ++y)
                    for (int x = 0; x < w; ++x) {
                        // Passes only at the first pixel of a dark run, so each run in a row is
                        // judged once.
                        if (!dark(icon.Pixel(x, y)) || (x > 0 && dark(icon.Pixel(x - 1, y))))
                            continue;
                        // The first pixel left of a letter and the first one right of it.
                        int right = x;
                        while (right < w && dark(icon.Pixel(right, y)))
                            ++right;
                        // A run touching the icon's border has no neighbour on that side and
                        // counts as off the face. Each run therefore adds 0, 1 or 2.
                        const bool leftOk = x > 0 && greyish(icon.Pixel(x - 1, y));
                        const bool rightOk = right < w && greyish(icon.Pixel(right, y));
                        off += !leftOk + !rightOk;
                    }
                EXPECT_EQ(off, 0) << device.FullName;
            }
    // Without this the test would also pass if no icon got through the face check.
    EXPECT_GE(faces, 8); // the phones, tablets and screens
}
