// The sound collection picker on a folder of its own: what it lists, what it selects, what it
// returns, and the preview on its play icons.
#include "tests/support/WidgetTestApp.h"

#include "sound/BassPlayer.h"
#include "sounddialogs/DlgMusicCollection.h"
#include "editor/music/MusicPage.h"
#include "tests/sound/SoundFixtures.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <fstream>

using namespace sound_test;

namespace {

// Both bases are built in the order listed and before the members, so the widget application
// exists before the sound part and before the player. Each test lays out its own files, opens a
// picker on that folder and reads its list, its result or the state of the player.
class MusicCollectionTest : public WidgetAppFirst<Platform::XServer>, public SoundTest {
protected:
    void put(const std::string &relative) {
        // The parent folders come first, since a file cannot be created in a folder that does not
        // exist. put("Audio/Music/a.mp3") makes Audio/Music and then the file; folders that
        // already exist are no error.
        std::filesystem::create_directories((folder / relative).parent_path());
        touch(relative);
    }
    // The height is the middle of the row and the caller picks x, which decides between the play
    // icon and the rest of the row. The point is in viewport coordinates, so clicks must go to the
    // list's viewport and not to the list itself.
    QPoint rowPoint(TFormAudioCollection &form, int row, int x) {
        QListWidget *list = form.ListBoxAudio;
        return {x, list->visualItemRect(list->item(row)).center().y()};
    }
    // Must stay above ready: members are initialised in the order of declaration, and the
    // initializer of ready calls Init() on this object.
    TBassPlayer player{nullptr, &mixer};
    bool ready = player.Init();
};

TEST_F(MusicCollectionTest, ListsTheMp3EntriesOfTheFolderOrOfItsList) {
    struct Case {
        const char *name;
        std::vector<std::string> files;
        const char *info; // nullptr: no "Info.dat"
        int pathId;
        std::vector<std::string> entries;
    };
    // In the first case d.mp3 is on disk but not in the list file, so it is left out, and a.wav is
    // in the list but is no MP3. In the second, 2 sorts before 10 by number, and the extension
    // counts in capitals too.
    const Case cases[] = {
        {"the list file gives order and entries",
         {"a.wav", "b.mp3", "c.mp3", "d.mp3"},
         "b.mp3\na.wav\nc.mp3\n",
         2,
         {"b.mp3", "c.mp3"}},
        {"natural order without a list file",
         {"10.mp3", "2.mp3", "x.wav", "1.MP3"},
         nullptr,
         2,
         {"1.MP3", "2.mp3", "10.mp3"}},
        {"transitions ignore a list file", {"z.mp3", "y.mp3"}, "z.mp3\n", 1, {"y.mp3", "z.mp3"}},
        {"another id lists nothing", {"a.mp3"}, nullptr, 3, {}},
    };
    for (const Case &c : cases) {
        // Every case starts from an empty tree. Without this the Info.dat of the first case would
        // still lie in Audio/Music/ when the second case expects no list file there.
        std::filesystem::remove_all(folder / "Audio");
        // Id 3 gets its file under Audio/Music/ as well, so its empty result comes from the id and
        // not from a folder without files.
        const std::string sub = c.pathId == 1 ? "Audio/Transitions/" : "Audio/Music/";
        for (const std::string &file : c.files)
            put(sub + file);
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the form reads the folder.
        if (c.info)
            std::ofstream(path(sub + "Info.dat")) << c.info;
        // Built after the files are in place. SetAudioPath alone fills both AudioFiles and the
        // list box; the form is not shown here.
        TFormAudioCollection form(nullptr, folder.string());
        form.SetAudioPath(c.pathId);
        EXPECT_EQ(form.AudioFiles, c.entries) << c.name;
        EXPECT_EQ(form.ListBoxAudio->count(), static_cast<int>(c.entries.size())) << c.name;
    }
    TFormAudioCollection music(nullptr, folder.string());
    music.SetAudioPath(2);
    EXPECT_EQ(music.windowTitle(), QStringLiteral("Музыка"));
    EXPECT_EQ(music.ButtonAdd->text(), QStringLiteral("Добавить музыку"));
}

TEST_F(MusicCollectionTest, AddingReturnsTheChosenFileOrCancelsForADeletedOne) {
    for (const char *name : {"Audio/Transitions/a.mp3", "Audio/Transitions/b.mp3"})
        put(name);
    TFormAudioCollection form(nullptr, folder.string());
    form.SetAudioPath(1);
    // The preset is a full path and is set before show(), after which the row is checked. b.mp3
    // comes after a.mp3, hence row 1.
    form.SelectFileName = path("Audio/Transitions/b.mp3");
    form.show();
    EXPECT_EQ(form.ListBoxAudio->ItemIndex(), 1) << "the preset file is preselected";
    form.ButtonAdd->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.SelectFileName, path("Audio/Transitions/b.mp3"));

    TFormAudioCollection again(nullptr, folder.string());
    again.SetAudioPath(1);
    again.show();
    EXPECT_EQ(again.ListBoxAudio->ItemIndex(), 0) << "the first entry without a preset";
    // Removed only after the list was filled, so the row is still there and selected when the
    // button is clicked. The add then ends as a cancel and leaves no file name behind.
    std::filesystem::remove(path("Audio/Transitions/a.mp3"));
    again.ButtonAdd->click();
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_TRUE(again.SelectFileName.empty());
}

TEST_F(MusicCollectionTest, PlayIconsPreviewAndStop) {
    std::filesystem::create_directories(folder / "Audio/Transitions");
    if (!writeTone(path("Audio/Transitions/a.mp3"), {"libmp3lame"}, 2))
        GTEST_SKIP() << "no MP3 encoder";
    // The counter is shared between the test and the handler. The player is a fixture member and
    // outlives this function, so a handler holding a reference to a local would be left dangling.
    auto oldEnd = std::make_shared<int>(0);
    player.OnEndPlaying = [oldEnd](TBassPlayer *) { ++*oldEnd; };
    {
        // This form lives only inside the block; its destruction comes before the check that the
        // player has its earlier handler again.
        TFormAudioCollection form(nullptr, folder.string());
        form.SetAudioPath(1);
        form.SetBassPlayer(&player);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QWidget *rows = form.ListBoxAudio->viewport();
        // At x = 15 the click hits the play icon; x = 120 further down lies beside it.
        QTest::mouseClick(rows, Qt::LeftButton, {}, rowPoint(form, 0, 15));
        EXPECT_EQ(player.Mode(), bsmPlay);
        QTest::mouseClick(rows, Qt::LeftButton, {}, rowPoint(form, 0, 15));
        EXPECT_NE(player.Mode(), bsmPlay) << "the icon of the playing entry stops it";
        // Starts the preview once more, so that the click beside the icon has a playing entry to
        // stop. Otherwise the last check would hold without that click doing anything.
        QTest::mouseClick(rows, Qt::LeftButton, {}, rowPoint(form, 0, 15));
        ASSERT_EQ(player.Mode(), bsmPlay);
        QTest::mouseClick(rows, Qt::LeftButton, {}, rowPoint(form, 0, 120));
        EXPECT_NE(player.Mode(), bsmPlay) << "a click beside the icon only selects";
    }
    // Fatal on failure, because the next line calls the handler.
    ASSERT_TRUE(player.OnEndPlaying);
    player.OnEndPlaying(&player);
    EXPECT_EQ(*oldEnd, 1) << "the player's own end handler is given back";
}

} // namespace

namespace {

TEST_F(MusicCollectionTest, TheShippedCollectionsListAndDecode) {
    for (const int id : {1, 2}) {
        TFormAudioCollection form; // the program's own folder
        form.SetAudioPath(id);
        // The lower bound also keeps the loop below from passing on an empty list.
        ASSERT_GE(form.AudioFiles.size(), 3u) << id;
        for (const std::string &entry : form.AudioFiles) {
            // The two parts are joined without a separator, so AudioPath has to end with one.
            player.FileName = form.AudioPath + entry;
            EXPECT_NE(player.Open(), 0u) << entry;
            EXPECT_GT(player.Length(), 400) << entry;
            // The same player opens the next entry, so each file is closed before its turn ends.
            player.Close();
        }
    }
}

} // namespace
