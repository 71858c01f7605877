// The soundtrack in the main window under a display server: adding music through the music page,
// sounds dropped on the window, the audio popup's tags, and the show's and the slide editor's
// playback driving the playlists. SDL plays into its dummy device, so no sound card is needed.

#include "editor/MainForm.h"
#include "tests/support/MainWindowStart.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "core/ZelFormUtils.h"
#include "editor/FrameStart.h"
#include "editor/music/MusicPage.h"
#include "editor/slideeditorhost/SlideEditorLauncher.h"
#include "editor/templates/FormWizard.h"
#include "editor/wiring/MainMusicHost.h"
#include "engine/RenderContext.h"
#include "engine/base/MyTimer.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "platform/imaging/Imaging.h"
#include "platform/settings/SettingsKey.h"
#include "project/HistorySlideShow.h"
#include "project/TrackList.h"
#include "sounddialogs/DlgCutMusic.h"
#include "sounddialogs/DlgFaders.h"
#include "sounddialogs/DlgMusicCollection.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "timeline/TimeLine.h"
#include "widgets/ControlPictures.h"
#include "widgets/PositionControls.h"
#include "widgets/ZelMessageDialog.h"

namespace {

// A 440 Hz tone of the given seconds as 16-bit stereo WAV at 44100 Hz.
void writeTone(const std::string &file, int seconds = 1) {
    // A frame is one 16-bit sample for each of two channels, so 4 bytes; the sizes in the header
    // below all follow from that.
    constexpr int rate = 44100;
    const int frames = rate * seconds;
    // WAV numbers are little-endian, and the bytes go out as they lie in memory, so the result is
    // right on a little-endian machine.
    auto u32 = [](std::ofstream &out, uint32_t v) { out.write(reinterpret_cast<char *>(&v), 4); };
    auto u16 = [](std::ofstream &out, uint16_t v) { out.write(reinterpret_cast<char *>(&v), 2); };
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes and counts the other 36 of the header plus
    // the samples. For one second that is 36 + 44100 * 4 = 176436.
    u32(out, 36 + frames * 4);
    out.write("WAVEfmt ", 8);
    // The format block is 16 bytes long: type 1 for plain PCM, two channels, the frame rate, bytes
    // per second (44100 * 4 = 176400), bytes per frame and bits per sample. The order and widths
    // are fixed by the format.
    u32(out, 16);
    u16(out, 1);
    u16(out, 2);
    u32(out, rate);
    u32(out, rate * 4);
    u16(out, 4);
    u16(out, 16);
    out.write("data", 4);
    u32(out, frames * 4);
    for (int i = 0; i < frames; ++i) {
        // A peak of 8000 stays well below the 32767 a 16-bit sample can hold, so nothing clips.
        // Both channels get the same value.
        const auto sample = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate));
        u16(out, static_cast<uint16_t>(sample));
        u16(out, static_cast<uint16_t>(sample));
    }
}

// Starts a full main window for each test, with its settings and data in folders of the test's own
// and its dialogs answered from a script. The form keeps a pointer to dialogs, so dialogs is
// declared before it and outlives it. page and history point into the form and own nothing; they
// are filled at the end of SetUp and must not be used once the form is gone.
class MusicWindowTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        // SDL reads the driver name when its audio starts, so the variable is set before anything
        // else happens.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        WidgetTestApp(Platform::XServer);
        ScratchFolderTest::SetUp();
        // Set before the main window is made, so that data looked up through XDG_DATA_HOME lands
        // in the test's folder and not in the user's.
        setenv("XDG_DATA_HOME", settings.Folder.filePath("data").toStdString().c_str(), 1);
        // The hint after the first music is a modal window of its own; it was seen before.
        platform::settings::TSettingsKey key;
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        key.WriteBool("ShowFirstAddMusic", true);
        tone = path("tone.wav");
        writeTone(tone);

        // Progress windows run as in the program.
        dialogs.OnExec = [](QDialog &dialog) { return dialog.exec(); };
        form = std::make_unique<TMainForm>(
            QStringList(),
            TMainFormOptions{.Dialogs = &dialogs, .PlayerWindow = PlayerWindowOfTheDisplay()});
        form->ActionsProject->DeleteBackupProject();
        form->resize(1104, 700);
        form->showNormal();
        // Gives the window up to 10 seconds to enable its main panel. A fatal failure here makes
        // the test framework skip the test body, which would otherwise run with page and history
        // still null.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000));
        form->FrameStart->HideFrame();
        // Handles the events still waiting after the start frame is hidden, so that positions the
        // tests compute belong to the settled window.
        QCoreApplication::processEvents();
        page = form->MusicPage;
        history = form->ActionsProject->HistoryManager.get();
    }
    void TearDown() override {
        // The form goes before the scratch folder is torn down, while the files it may still use
        // exist. From here on page and history dangle.
        form.reset();
        ScratchFolderTest::TearDown();
    }
    // Expects exactly one slide afterwards, so it works once per test on an empty project.
    // threeMusicTracks calls it already, and a test using that must not call it again.
    void addSlide() {
        const std::string photo = path("photo.png");
        TBitmap32 bitmap(64, 48, 0xFF3070C0);
        platform::imaging::saveFile(bitmap, photo);
        form->ActionsStoryBoard->AddImages({photo});
        ASSERT_EQ(form->TimeLine->FrameList().Count(), 1);
    }
    // The point is in the form's coordinates, as both events are sent to the form directly. The
    // enter event has to be accepted first, because Qt delivers no drop to a widget that refused
    // the drag.
    void drop(const std::vector<std::string> &files, QPoint at) {
        // The events only point to this object. sendEvent returns after the handling is done, so a
        // local that lives to the end of the function is enough.
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string &file : files)
            urls << QUrl::fromLocalFile(QString::fromStdString(file));
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &event);
    }
    QAction *menuItem(QPushButton *button, const QString &text) {
        return itemOf(*button->menu(), text);
    }
    // The text must match whole, with its dots, and the first match wins. A missing item gives
    // nullptr, which callers check or else dereference.
    static QAction *itemOf(const QMenu &menu, const QString &text) {
        for (QAction *item : menu.actions())
            if (item->text() == text)
                return item;
        return nullptr;
    }
    // Music tracks a.wav, b.wav, c.wav under one slide.
    std::vector<std::string> threeMusicTracks() {
        addSlide();
        std::vector<std::string> files;
        for (const char *name : {"a.wav", "b.wav", "c.wav"}) {
            files.push_back(path(name));
            writeTone(files.back());
            // One call per file, so the tracks arrive in the order of the names and each is
            // complete before the next.
            form->ActionsMusic->AddMusic({files.back()}, true);
        }
        return files;
    }
    // Reads the order from the time line and not from the page, so a stale list box cannot hide a
    // wrong order. Tests of the page check the list box separately.
    std::vector<std::string> musicOrder() const {
        std::vector<std::string> names;
        for (int i = 0; i < form->TimeLine->TrackList().Count(); ++i)
            names.push_back(form->TimeLine->TrackList().GetItem(i)->FileName);
        return names;
    }
    // A click on a row of the list's page, then a right click there: the track pop-up, open.
    QMenu &openTrackMenu(TAudioListBox *list, int row) {
        // Tab 3 is the music page. The tab and then the lane's page are shown and the events
        // handled before the row is measured, since a list that is not laid out yet has no usable
        // row positions.
        form->PageControl->setCurrentIndex(3);
        page->LabelMusicPageClick(list == page->ListBoxMusic ? page->LabelMusicPage
                                                             : page->LabelRecordsPage);
        QCoreApplication::processEvents();
        const QPoint at = list->visualItemRect(list->item(row)).center();
        // The left click selects the row, which the menu's items then act on.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(list->ItemIndex(), row);
        // Sent by hand, since QTest's mouse calls on a widget deliver mouse events and no request
        // for a context menu. It carries the viewport position and the matching screen position.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &click);
        QMenu &menu = *page->PopupTracksMenu;
        // The menu need not be up when sendEvent returns, so this waits for it. Callers get a
        // reference to the page's own menu, the same object at each call.
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
        return menu;
    }
    // A click on the item of an open menu, as the user picks it.
    static void pick(QMenu &menu, const QString &text) {
        // The menu must be open, because the click goes to the place the item takes in it. The
        // wait at the end lets the menu close, so the next one opened is not mistaken for this
        // one.
        QAction *item = itemOf(menu, text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu.isVisible(); }));
    }

    TempSettingsFile settings;
    std::string tone;
    TScriptedUserDialogs dialogs;
    std::unique_ptr<TMainForm> form;
    TMusicPage *page = nullptr;
    THistorySlideShowManager *history = nullptr;
};

} // namespace

TEST_F(MusicWindowTest, TheMusicTabHoldsTheMusicPageWithTheShowLength) {
    EXPECT_TRUE(form->PageControl->widget(3)->isAncestorOf(page));
    EXPECT_TRUE(page->isAncestorOf(form->LabelMusicLength));
    EXPECT_TRUE(page->isAncestorOf(form->LabelRecordsLength));
    // Strip and page share one menu object, so what the tests below read from the page's menu also
    // holds for the strip.
    EXPECT_EQ(form->TimeLine->PopupTracksMenu, page->PopupTracksMenu);
}

// A row that is not selected shows its track's name on the list's ground of the look: the ground
// the look gives the list, and text that stands out from it, in the light and the dark look.
TEST_F(MusicWindowTest, TrackNamesReadOnTheListInEitherLook) {
    // At least two rows are needed: row 0 is selected, and row 1 is the unselected one that gets
    // measured.
    threeMusicTracks();
    form->PageControl->setCurrentIndex(3);
    page->LabelMusicPageClick(page->LabelMusicPage);
    TAudioListBox *list = page->ListBoxMusic;
    for (const char *look : {"ItemSkinBlack", "ItemSkinBlue"}) {
        SCOPED_TRACE(look);
        form->Action(look)->trigger();
        list->SetItemIndex(0);
        // Lets the new look and selection take effect before the picture is taken.
        QCoreApplication::processEvents();
        const QImage shot = list->viewport()->grab().toImage();
        const QRect row = list->visualItemRect(list->item(1));
        // The name stands between the play picture and the time.
        const QRect name(row.left() + 35, row.top() + 2, 120, row.height() - 4);
        const QColor ground = shot.pixelColor(row.left() + 30, row.top() + 1); // before the name
        EXPECT_EQ(ground, list->palette().color(QPalette::Base)) << ground.name().toStdString();
        // Counts the pixels whose grey value is more than 100 away from the ground. The absolute
        // difference makes one rule serve dark letters on light ground and light letters on dark.
        int text = 0;
        for (int y = name.top(); y <= name.bottom(); ++y)
            for (int x = name.left(); x <= name.right(); ++x)
                text += std::abs(qGray(shot.pixel(x, y)) - qGray(ground.rgb())) > 100 ? 1 : 0;
        EXPECT_GT(text, 40) << "the name's letters";
    }
}

TEST_F(MusicWindowTest, AddingAFileThroughThePageGivesOneTrackAndOneUndoStep) {
    // Answers are queued before the action runs, because trigger() returns only after the file
    // dialog has been asked and the file added.
    dialogs.OpenAnswers.push_back({tone});
    const int steps = history->Count();
    QAction *fromFile = menuItem(page->ButtonAddMusicBig, "Выбрать файл...");
    ASSERT_NE(fromFile, nullptr);
    fromFile->trigger();

    EXPECT_EQ(dialogs.OpenMultiple, std::vector<bool>{true});
    ASSERT_EQ(form->TimeLine->TrackList().Count(), 1);
    EXPECT_EQ(form->TimeLine->TrackList().GetItem(0)->FileName, tone);
    // The tone lasts one second, so about 1000 ms; the 50 ms leave room for how the length is
    // measured.
    EXPECT_NEAR(double(form->TimeLine->TrackList().GetItem(0)->Duration), 1000, 50);
    EXPECT_EQ(page->ListBoxMusic->count(), 1);
    EXPECT_EQ(page->ListBoxMusic->ItemIndex(), 0);
    EXPECT_TRUE(page->ButtonDelMusic->isEnabled());
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false when
    // the tab around it is not the current one, and the check would prove nothing.
    EXPECT_TRUE(page->ButtonAddMusicBig->isHidden());
    EXPECT_EQ(history->Count(), steps + 1);
    EXPECT_EQ(history->Record(history->Count() - 1)->RecordType, hssrtOnlyTracks);
    EXPECT_TRUE(form->ActionsProject->IsModified());

    // Undo has to bring back the page as well as the list: the row goes and the big add button
    // returns.
    form->ActionsProject->Undo();
    EXPECT_EQ(form->TimeLine->TrackList().Count(), 0);
    EXPECT_EQ(page->ListBoxMusic->count(), 0);
    EXPECT_FALSE(page->ButtonAddMusicBig->isHidden());
}

// Several files chosen at once in the music dialog become tracks in their order, in one step.
TEST_F(MusicWindowTest, SeveralFilesChosenAtOnceBecomeTracksInOneStep) {
    const std::string second = path("second.wav"), third = path("third.wav");
    // Lengths of 1, 2 and 3 seconds make three distinct files. Their order is checked by name, and
    // the history grows by one and not by three.
    writeTone(second, 2);
    writeTone(third, 3);
    dialogs.OpenAnswers.push_back({tone, second, third});
    const int steps = history->Count();
    menuItem(page->ButtonAddMusicBig, "Выбрать файл...")->trigger();
    EXPECT_EQ(dialogs.OpenMultiple, std::vector<bool>{true});
    EXPECT_EQ(musicOrder(), (std::vector<std::string>{tone, second, third}));
    EXPECT_EQ(page->ListBoxMusic->count(), 3);
    EXPECT_EQ(history->Count(), steps + 1);
}

TEST_F(MusicWindowTest, AVoiceFileFromThePageGoesToTheVoiceList) {
    dialogs.OpenAnswers.push_back({tone});
    menuItem(page->ButtonAddRecordBig, "Добавить звук из файла")->trigger();
    // The file must land in the voice lane alone, so the music lane is checked to be still empty.
    EXPECT_EQ(form->TimeLine->TrackList().Count(), 0);
    EXPECT_EQ(form->TimeLine->RecordsTrackList().Count(), 1);
    EXPECT_EQ(page->ListBoxRecords->count(), 1);
}

TEST_F(MusicWindowTest, CancellingTheFileDialogChangesNothing) {
    dialogs.OpenAnswers.push_back({}); // cancelled
    const int steps = history->Count();
    menuItem(page->ButtonAddMusicBig, "Выбрать файл...")->trigger();
    EXPECT_EQ(form->TimeLine->TrackList().Count(), 0);
    EXPECT_EQ(history->Count(), steps);
    // A cancelled dialog must leave no trace: no track, no undo step, and no question about saving
    // later on.
    EXPECT_FALSE(form->ActionsProject->IsModified());
}

TEST_F(MusicWindowTest, ASoundDroppedOnTheWindowLandsThroughTheSoundtrack) {
    const int steps = history->Count();
    // The middle of the window is not over the voice list, so the sound counts as music. The drop
    // also brings the music tab to the front.
    drop({tone}, QPoint(form->width() / 2, form->height() / 2));
    EXPECT_EQ(form->PageControl->currentIndex(), 3);
    EXPECT_FALSE(page->RecordsPageShown());
    EXPECT_EQ(form->TimeLine->TrackList().Count(), 1);
    EXPECT_EQ(page->ListBoxMusic->count(), 1);
    EXPECT_EQ(history->Count(), steps + 1);
    EXPECT_TRUE(form->ActionsProject->IsModified());
}

TEST_F(MusicWindowTest, ASoundDroppedOnTheShownVoiceListBecomesAVoiceComment) {
    form->PageControl->setCurrentIndex(3);
    // The voice list must really be on screen before the drop, since the place of the drop decides
    // the lane.
    page->LabelMusicPageClick(page->LabelRecordsPage);
    QCoreApplication::processEvents();
    TAudioListBox *voice = page->ListBoxRecords;
    ASSERT_TRUE(voice->isVisible());
    // The list's middle is translated into the form's coordinates, which drop() expects.
    drop({tone}, voice->mapTo(form.get(), voice->rect().center()));
    EXPECT_EQ(form->TimeLine->TrackList().Count(), 0);
    EXPECT_EQ(form->TimeLine->RecordsTrackList().Count(), 1);
    EXPECT_EQ(page->ListBoxRecords->count(), 1);
    EXPECT_TRUE(page->RecordsPageShown());
}

// What the track pop-up shows depends on the lane and the row it opens on: the lane's own add
// items, the moves the row allows, the lane's clear caption; the way to the page only on the strip.
TEST_F(MusicWindowTest, TheTrackPopupShowsTheItemsOfTheRowItOpensOn) {
    threeMusicTracks();
    form->ActionsMusic->AddMusic({tone}, false);
    enum TLook { Hidden, Greyed, Active };
    struct Case {
        const char *what;
        TAudioListBox *list;
        int row;
        std::vector<std::pair<const char *, TLook>> items;
    };
    // Each case names only the items it is about, and others in the menu go unchecked. Of three
    // rows, row 0 cannot move up and row 2 cannot move down; an only row can do neither.
    const Case cases[] = {
        {"the first music track",
         page->ListBoxMusic,
         0,
         {{"Музыка и комментарии проекта", Hidden},
          {"Добавить музыку...", Active},
          {"Записать комментарий...", Hidden},
          {"Переместить выше", Greyed},
          {"Переместить в начало", Greyed},
          {"Дублировать", Active},
          {"Переместить ниже", Active},
          {"Удалить", Active},
          {"Очистить всю музыку", Active}}},
        {"the last music track",
         page->ListBoxMusic,
         2,
         {{"Переместить выше", Active},
          {"Переместить ниже", Greyed},
          {"Переместить в конец", Greyed}}},
        {"the only voice track",
         page->ListBoxRecords,
         0,
         {{"Добавить музыку...", Hidden},
          {"Коллекция музыки...", Hidden},
          {"Записать комментарий...", Active},
          {"Добавить из файла...", Active},
          {"Переместить выше", Greyed},
          {"Переместить ниже", Greyed},
          {"Обрезать", Active},
          {"Очистить комментарии", Active}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QMenu &menu = openTrackMenu(c.list, c.row);
        for (const auto &[text, look] : c.items) {
            QAction *item = itemOf(menu, QString::fromUtf8(text));
            ASSERT_NE(item, nullptr) << text;
            // A hidden item takes no room in the menu.
            const TLook shown = menu.actionGeometry(item).isEmpty() ? Hidden
                                : item->isEnabled()                 ? Active
                                                                    : Greyed;
            EXPECT_EQ(shown, look) << text;
        }
        // All cases use the same menu object. Left open, it would satisfy the next wait for a
        // visible menu before the new row's menu had opened.
        menu.close();
    }
}

// An item picked in the track pop-up acts on the row and the list it opened on, and the list
// shows the result.
TEST_F(MusicWindowTest, TheTrackPopupsItemsActOnTheRowTheyOpenedOn) {
    const std::vector<std::string> files = threeMusicTracks();
    form->ActionsMusic->AddMusic({tone}, false);
    pick(openTrackMenu(page->ListBoxMusic, 0), "Переместить ниже");
    // Row 0 moved down by one swaps the first two files, so the moved track is now in row 1.
    EXPECT_EQ(musicOrder(), (std::vector<std::string>{files[1], files[0], files[2]}));
    EXPECT_EQ(page->ListBoxMusic->ItemIndex(), 1) << "the moved track stays selected";

    // The last selection was in the music list, so this shows that the item follows the list its
    // menu opened on and not the one used before.
    pick(openTrackMenu(page->ListBoxRecords, 0), "Удалить");
    EXPECT_EQ(form->TimeLine->RecordsTrackList().Count(), 0);
    EXPECT_EQ(page->ListBoxRecords->count(), 0);
    EXPECT_EQ(page->ListBoxMusic->count(), 3) << "the music stays";

    // Row 2 still holds the third file, because the move above touched only the first two rows.
    // Its removal leaves the swapped pair.
    pick(openTrackMenu(page->ListBoxMusic, 2), "Удалить");
    EXPECT_EQ(musicOrder(), (std::vector<std::string>{files[1], files[0]}));
    EXPECT_EQ(page->ListBoxMusic->count(), 2);
}

TEST_F(MusicWindowTest, PlayingTheShowPlaysTheSoundtrackAndPausingClosesIt) {
    // The show needs a slide to play; music alone gives it no length of its own here.
    addSlide();
    form->ActionsMusic->AddMusic({tone}, true);
    TBassPlaylist &music = form->ActionsMusic->PlayerForMusic;

    form->ActionsOpenGL->PlayPause(true, false, false);
    ASSERT_TRUE(form->ActionsOpenGL->IsPlaying());
    EXPECT_EQ(music.Count(), 1) << "playing rebuilds the playlists from the project";
    // Checked after the count, as a playlist without entries could not be playing.
    EXPECT_TRUE(music.IsPlaying());

    form->ActionsOpenGL->PlayPause(true, true, false);
    EXPECT_FALSE(music.IsPlaying());
}

TEST_F(MusicWindowTest, TheSlideEditorsPlaybackFollowsItsOwnClock) {
    addSlide();
    form->ActionsMusic->AddMusic({tone}, true);
    TBassPlaylist &music = form->ActionsMusic->PlayerForMusic;
    // Held still: a running clock moves past the quarter second on a loaded machine.
    MyTimers[kSlideEditorContext].Pause();
    // 0.25 s on the editor's clock must come out as 250 ms for the players.
    MyTimers[kSlideEditorContext].SetTime(0.25);
    TMainSlideEditorHost host(*form);
    {
        // While this object lives, the players take their time from the slide editor's clock. The
        // block ends its life, and the check after it shows that the show's clock is in charge
        // again.
        TSlideEditorSound editorOpen(form->MusicHost.get());
        EXPECT_EQ(form->ActionsMusic->OnFixTimeForPlayers(nullptr), 250);
        host.PlayMusic(250);
        EXPECT_TRUE(music.IsPlaying());
        host.PauseMusic();
        EXPECT_FALSE(music.IsPlaying());
    }
    // The show's clock counts seconds and the players milliseconds, hence the factor of 1000 and
    // the rounding.
    EXPECT_EQ(form->ActionsMusic->OnFixTimeForPlayers(nullptr),
              std::lround(form->ActionsOpenGL->Clock.Get() * 1000));
}

TEST_F(MusicWindowTest, ANewProjectEmptiesTheMusicPage) {
    form->ActionsMusic->AddMusic({tone}, true);
    form->ActionsMusic->AddMusic({tone}, false);
    // Set before the action runs: the changed project raises the question inside trigger(), which
    // waits for the answer.
    dialogs.DefaultButton = idNo; // the save question
    form->Action("ItemNewProject")->trigger();
    EXPECT_EQ(page->ListBoxMusic->count(), 0);
    EXPECT_EQ(page->ListBoxRecords->count(), 0);
    EXPECT_FALSE(page->ButtonAddMusicBig->isHidden());
    EXPECT_EQ(page->LabelMusicTime->text(), "Общая длительность музыки: 0:00:00");
}

TEST_F(MusicWindowTest, TheStripsTrackChangesMakeATracksStepAndReachThePage) {
    form->ActionsMusic->AddMusic({tone}, true);
    // Adding the track had already marked the project as changed. Clearing the mark makes the last
    // check speak for the strip's change alone.
    form->ActionsProject->SetModified(false);
    const int steps = history->Count();
    TTimeLine &strip = *form->TimeLine;
    // The strip's two handlers enclose the edit, one before the list changes and one after.
    // Together they must give a single undo step, and the second brings the page up to date.
    strip.OnBeforeChangeTracks(&strip);
    auto copy = std::make_unique<TMusicTrack>(&strip.TrackList());
    copy->Assign(strip.TrackList().GetItem(0));
    // The list takes over the copy, so the pointer is empty after this line.
    strip.TrackList().AddTrack(std::move(copy));
    strip.OnChangeTracks(&strip);

    EXPECT_EQ(history->Count(), steps + 1);
    EXPECT_EQ(history->Record(history->Count() - 1)->RecordType, hssrtOnlyTracks);
    EXPECT_EQ(page->ListBoxMusic->count(), 2);
    EXPECT_TRUE(form->ActionsProject->IsModified());
}

// A level picked in the slide menu's "Громкость музыки" sets the selected slides' volume, which
// the player takes, and the check mark moves to it there and in the strip pop-up's own items.
TEST_F(MusicWindowTest, APickedMusicVolumeReachesThePlayerAndTakesTheCheckMark) {
    addSlide();
    form->ActionsMusic->AddMusic({tone}, true);
    form->TimeLine->SelectFrame(0, false, false); // the added track took the selection
    // Two menus show the same level under different captions, so each pick is checked in both.
    QMenu &volume = *form->Action("ItemMusicVolume1")->menu();
    QMenu &stripVolume = *form->Action("ItemMusicVolume2")->menu();
    const auto open = [&](QMenu &menu) {
        // popup() returns at once, unlike exec(), which would hold the test until the menu closes.
        menu.popup(form->mapToGlobal(QPoint(200, 200)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
    };
    // Collects every checked item and not just the first, so a mark left on the old level fails
    // the comparison with a list of one.
    const auto checked = [](const QMenu &menu) {
        QStringList texts;
        for (const QAction *item : menu.actions())
            if (item->isChecked())
                texts << item->text();
        return texts;
    };
    open(volume);
    EXPECT_EQ(checked(volume), QStringList{"Громкость музыки: максимальная"});
    const int steps = history->Count();
    struct Case {
        const char *item, *stripItem;
        int percent;
    };
    const Case cases[] = {{"Громкость музыки: минимальная", "Минимальная", 10},
                          {"Громкость музыки: средняя", "Средняя", 50},
                          {"Громкость музыки: максимальная", "Максимальная", 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        pick(volume, QString::fromUtf8(c.item));
        // The levels are read from what the host hands to the player, not from the menu. The
        // slide's voice volume takes the same percent.
        const TSlideAudio audio = form->MusicHost->SoundtrackShow().Slides.at(0).Audio;
        EXPECT_EQ(audio.MusicVolume, c.percent);
        EXPECT_EQ(audio.RecordsVolume, c.percent);
        open(stripVolume);
        EXPECT_EQ(checked(stripVolume), QStringList{QString::fromUtf8(c.stripItem)});
        stripVolume.close();
        // The next turn picks from this menu and needs it open, so each turn ends with it shown
        // again and the loop is followed by one close().
        open(volume);
        EXPECT_EQ(checked(volume), QStringList{QString::fromUtf8(c.item)});
    }
    volume.close();
    // One undo step for each of the three picks; opening and closing the menus adds none.
    EXPECT_EQ(history->Count(), steps + 3);
}

TEST_F(MusicWindowTest, ACollectionPieceIsAddedAsMusic) {
    QTimer chooser;
    // trigger() below does not return until the collection dialog closes, so the dialog has to be
    // worked from inside its own event loop. The timer fires there every 20 ms and does nothing
    // until that dialog is the active one and has entries.
    QObject::connect(&chooser, &QTimer::timeout, [] {
        auto *collection = qobject_cast<TFormAudioCollection *>(QApplication::activeModalWidget());
        if (!collection || collection->AudioFiles.empty())
            return;
        // The row is set first, because the add takes the selected entry. It closes the dialog,
        // and with that trigger() returns.
        collection->ListBoxAudio->SetItemIndex(0);
        collection->AddClick();
    });
    chooser.start(20);
    menuItem(page->ButtonAddMusicBig, "Коллекция музыки")->trigger();
    // Stopped right after, so that a later event loop cannot run the chooser again.
    chooser.stop();
    ASSERT_EQ(form->TimeLine->TrackList().Count(), 1);
    EXPECT_NE(form->TimeLine->TrackList().GetItem(0)->FileName.find("/Audio/Music/"),
              std::string::npos);
    EXPECT_EQ(page->ListBoxMusic->count(), 1);
}

TEST_F(MusicWindowTest, TheStripsDeleteKeyRemovesTheSelectedTrackElseTheSelectedSlides) {
    addSlide();
    form->ActionsMusic->AddMusic({tone}, true); // the added track takes the selection
    TTimeLine &strip = *form->TimeLine;
    int steps = history->Count();
    // The selected track goes first: the slide remains even though the same key deletes slides
    // when no track is selected.
    QTest::keyClick(&strip, Qt::Key_Delete);
    EXPECT_EQ(strip.TrackList().Count(), 0);
    EXPECT_EQ(page->ListBoxMusic->count(), 0);
    EXPECT_EQ(strip.FrameList().Count(), 1) << "the slide stays";
    EXPECT_EQ(history->Count(), steps + 1);

    strip.SelectFrame(0, false, false);
    // Counted afresh, so the second part checks only the step of the slide's removal.
    steps = history->Count();
    QTest::keyClick(&strip, Qt::Key_Delete, Qt::ControlModifier); // not the delete command
    EXPECT_EQ(strip.FrameList().Count(), 1);
    QTest::keyClick(&strip, Qt::Key_Delete);
    EXPECT_EQ(strip.FrameList().Count(), 0);
    EXPECT_EQ(history->Count(), steps + 1);
    form->ActionsProject->Undo();
    EXPECT_EQ(strip.FrameList().Count(), 1);
}

namespace {

// "Переместить в начало" and "в конец" of the audio pop-up move the track the strip selects.
TEST_F(MusicWindowTest, TheAudioPopupMovesTheSelectedTrackToEitherEndOfItsLane) {
    const std::vector<std::string> files = threeMusicTracks();
    struct Case {
        QAction *item;
        int selected;
        std::vector<std::string> after;
    };
    // The second case starts from the order the first one left. With c, a, b in place, moving row
    // 0 to the end gives a, b, c, the order the test began with.
    const Case cases[] = {
        {form->Action("ItemMoveAudioBegin"), 2, {files[2], files[0], files[1]}},
        {form->Action("ItemMoveAudioEnd"), 0, {files[0], files[1], files[2]}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item->text().toStdString());
        // Clears what the last turn selected, then sets the track both on the time line and in the
        // page's list, so that the two agree on what the item moves.
        form->TimeLine->DeselectAll(-1);
        form->TimeLine->TrackList().SetLastSelectIndex(c.selected);
        form->ActionsMusic->SelectMusic(c.selected, true);
        // An action that is disabled ignores trigger(), so its state must be brought in line with
        // the new selection first.
        form->UpdateMenuItems(); // as the pop-up does when it opens
        c.item->trigger();
        EXPECT_EQ(musicOrder(), c.after);
    }
    EXPECT_EQ(form->Action("ItemMoveAudioBegin")->shortcut().toString(), "Ctrl+Home");
}

// The cut of a track whose file went away says so and cannot be saved over the track.
TEST_F(MusicWindowTest, TheCutOfATrackWithoutItsFileCannotBeSaved) {
    addSlide();
    form->ActionsMusic->AddMusic({tone}, true);
    ASSERT_EQ(form->TimeLine->TrackList().Count(), 1);
    // The file goes only after the track was added, so the project holds a valid track whose sound
    // can no longer be read.
    std::filesystem::remove(tone);
    form->ActionsMusic->SelectMusic(0, true);
    form->ActionsMusic->ShowCutForm(true);
    TFormCutMusic *cut = form->MusicHost->CutForm();
    ASSERT_TRUE(cut->isVisible());
    // The form still opens and explains itself in the file label; only saving is barred.
    EXPECT_FALSE(cut->ButtonSave->isEnabled());
    EXPECT_NE(cut->LabelFileName->text().toStdString().find("Файл не найден"), std::string::npos);
    cut->close();
}

// The cut pop-up's time fields take what the user types, digit after digit, and the cut saved
// is the typed one.
TEST_F(MusicWindowTest, TheCutPopupsTimeFieldsTakeTypedDigits) {
    addSlide();
    const std::string song = path("song.wav");
    // Twenty seconds leave room for the typed times up to 12 s inside the file.
    writeTone(song, 20);
    form->ActionsMusic->AddMusic({song}, true);
    form->ActionsMusic->SelectMusic(0, true);
    form->ActionsMusic->ShowCutForm(true);
    TFormCutMusic *cut = form->MusicHost->CutForm();
    ASSERT_TRUE(cut->isVisible());
    struct Case {
        QLineEdit *edit;
        int cursor; // the place the user clicked: 3 minutes, 6 seconds
        const char *keys;
        const char *shown;
    } cases[] = {
        {cut->EditBeginTime, 6, "05", " 0:00:05"},
        {cut->EditEndTime, 6, "12", " 0:00:12"},
        {cut->EditBeginTime, 6, "10", " 0:00:10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        c.edit->setFocus();
        c.edit->setCursorPosition(c.cursor);
        QTest::keyClicks(c.edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(c.edit->displayText(), QString::fromLatin1(c.shown));
        // Two digits move the cursor by two, to the end of the field. A field that rewrote its
        // text while typing could throw the cursor elsewhere and misplace the second digit.
        EXPECT_EQ(c.edit->cursorPosition(), c.cursor + 2) << "the cursor stays where typed";
    }
    // The fields show seconds and the bar holds milliseconds: 10 s to 12 s, so 2 s are kept.
    EXPECT_EQ(cut->ProgressBar->CutBegin(), 10000);
    EXPECT_EQ(cut->ProgressBar->CutEnd(), 12000);
    // The pop-up's clock writes the kept length.
    EXPECT_TRUE(QTest::qWaitFor([cut] { return cut->LabelCutTime->text() == "0:00:02"; }))
        << cut->LabelCutTime->text().toStdString();
    cut->ButtonSave->click();
    const TMusicTrack *track = form->TimeLine->TrackList().GetItem(0);
    // Saving copies the cut from the form to the track on the time line, where it is read back.
    EXPECT_EQ(track->CutBegin, 10000);
    EXPECT_EQ(track->CutEnd, 12000);
}

// "Громкость и эффекты" opened from the page is wide enough for its whole title.
TEST_F(MusicWindowTest, TheFadesDialogIsAsWideAsItsTitle) {
    addSlide();
    form->ActionsMusic->AddMusic({tone}, true);
    int width = 0;
    QString title;
    // Queued before the click below, which blocks in the dialog until it is closed. The function
    // runs inside that dialog's loop, copies width and title out and rejects the dialog, so the
    // checks need no dialog any more.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return qobject_cast<TFormFaders *>(QApplication::activeModalWidget()); }));
        if (auto *faders = qobject_cast<TFormFaders *>(QApplication::activeModalWidget())) {
            width = faders->width();
            title = faders->windowTitle();
            faders->reject();
        }
    });
    page->ButtonMusicFaders->click();
    EXPECT_EQ(title, "Громкость и эффекты");
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The title as the window manager draws it, with the program's name; icon and buttons beside.
    const QString shown =
        title + QStringLiteral(" \u2014 ") + QApplication::applicationDisplayName();
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(shown) + 64);
}

// Each volume slider has its own percent label: moving the music's by keys leaves the voice's
// label on the voice's value, and a reopened dialog shows each saved value beside its slider.
TEST_F(MusicWindowTest, EachVolumeSliderShowsItsOwnPercent) {
    addSlide();
    form->ActionsMusic->AddMusic({tone}, true);
    // Queues the work and then opens the dialog, whose own loop runs it. Act has to close the
    // dialog by saving or rejecting, or the click on the button would not return.
    const auto runDialog = [&](const std::function<void(TFormFaders &)> &Act) {
        QTimer::singleShot(0, [&] {
            (void)QTest::qWaitFor(
                [] { return qobject_cast<TFormFaders *>(QApplication::activeModalWidget()); });
            if (auto *faders = qobject_cast<TFormFaders *>(QApplication::activeModalWidget()))
                Act(*faders);
        });
        page->ButtonMusicFaders->click();
    };
    std::pair<QString, QString> moved, reopened;
    runDialog([&](TFormFaders &Faders) {
        // The two sliders get different values, so a label fed by the wrong slider shows. The
        // voice's value is set first and the keys move only the music's slider, which has the
        // focus.
        Faders.TrackBarVolumeRecords->setValue(80);
        Faders.TrackBarVolumeMusic->setValue(50);
        Faders.TrackBarVolumeMusic->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(Faders.TrackBarVolumeMusic, Qt::Key_Left);
        // Read before saving closes the dialog; these are the labels as the keys left them.
        moved = {Faders.LabelVolumeMusic2->text(), Faders.LabelVolumeRecords2->text()};
        Faders.ButtonSave->click();
    });
    // The saved volume is taken as the expected value, so the test need not know how far one key
    // press moves the slider. It only has to differ from the 50 it started at.
    const int music = form->TimeLine->TrackList().Volume;
    runDialog([&](TFormFaders &Faders) {
        reopened = {Faders.LabelVolumeMusic2->text(), Faders.LabelVolumeRecords2->text()};
        Faders.reject();
    });
    EXPECT_EQ(moved.first, QString::number(music) + "%");
    EXPECT_NE(music, 50) << "the keys moved the music's slider";
    EXPECT_EQ(moved.second, "80%");
    EXPECT_EQ(reopened.first, QString::number(music) + "%");
    EXPECT_EQ(reopened.second, "80%");
}

// The sync question in the message box breaks its lines only where a sentence ends; inside a
// sentence the box wraps the words itself, so no line stops short in the middle of one.
TEST_F(MusicWindowTest, TheSyncQuestionBreaksLinesOnlyBetweenSentences) {
    addSlide();
    form->ActionsMusic->AddMusic({tone}, true);
    // The scripted answer is No, so the test gets the wording of the question without the slides
    // being changed.
    dialogs.Buttons.push_back(idNo);
    page->ButtonMusicSync->click();
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    // The script keeps only the text and flags of the message. The real box is built from them
    // here to see how it lays the text out.
    TZelMessageDialog box(QString::fromStdString(dialogs.Messages[0]), dialogs.MessageFlags[0],
                          QStringLiteral("Подтверждение"));
    const auto *label = box.findChild<QLabel *>(QStringLiteral("Message"));
    ASSERT_NE(label, nullptr);
    // Carriage returns are dropped first, so that splitting at line feeds leaves none at the end
    // of a line.
    const QStringList lines = label->text().remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 3) << "the question and, after an empty line, Продолжить?";
    for (const QString &line : lines) {
        const QString text = line.trimmed();
        // The empty line between the two parts is allowed; any other must end with a sentence
        // mark.
        EXPECT_TRUE(text.isEmpty() || QStringLiteral(".?!:").contains(text.back()))
            << text.toStdString();
    }
    // Three lines of text would need three line heights. More than that means that the box wrapped
    // at least one of them.
    EXPECT_GT(label->heightForWidth(label->width()), 3 * QFontMetrics(label->font()).lineSpacing())
        << "the question itself wraps inside the box";
}

} // namespace

namespace {

// A tone of the given seconds encoded as MP3, as phones and shops deliver music.
void writeMp3Tone(const std::string &file, double seconds) {
    // The job holds only a pointer to the tone, so the tone is declared before it and lives until
    // the encoding is done.
    sound_test::ToneSource tone(seconds, 440);
    platform::media::EncodeJob job;
    job.outputFile = file;
    job.options.audioCodec = "libmp3lame";
    job.pcm = &tone;
    platform::media::encodeMedia(job);
}

// The cut pop-up's bar shows where the file plays with its thumb, at the position the cut buttons
// cut at; an MP3 nobody cut offers no "Сброс".
TEST_F(MusicWindowTest, TheCutPopupShowsWhereItPlays) {
    addSlide();
    const std::string song = path("song.mp3");
    writeMp3Tone(song, 20);
    form->ActionsMusic->AddMusic({song}, true);
    ASSERT_EQ(form->TimeLine->TrackList().Count(), 1);
    form->ActionsMusic->SelectMusic(0, true);
    form->ActionsMusic->ShowCutForm(true);
    TFormCutMusic *cut = form->MusicHost->CutForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(cut));
    // Checked before any cut is made; the end of the test waits for the same button to become
    // enabled.
    EXPECT_FALSE(cut->ButtonClear->isEnabled()) << "nothing is cut";

    TPosbar &bar = *cut->ProgressBar;
    const QImage thumb = ControlPictures::PositionThumb();
    for (const double at : {0.25, 0.6}) {
        SCOPED_TRACE(at);
        // A click on the bar moves the playing position there.
        const int offset = thumb.width() / 2 + 9; // the thumb's half and the begin marker
        const int track = bar.width() - thumb.width() - 18;
        QTest::mouseClick(&bar, Qt::LeftButton, {},
                          QPoint(offset + int(at * track), bar.height() / 2));
        // A pixel stands for a stretch of time, so the position may miss the asked share by up to
        // 2 percent.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return std::abs(double(bar.Position()) / double(bar.Max()) - at) < 0.02; }));
        const QImage shown = bar.grab().toImage();
        // The thumb is looked for at the position the bar reports, not where the click fell, since
        // the two may differ by that tolerance.
        const int x = offset + int(std::lround(double(bar.Position()) / double(bar.Max()) * track));
        const auto white = [&](int px) {
            const QColor c = shown.pixelColor(px, bar.height() / 2);
            return c.red() > 230 && c.green() > 230 && c.blue() > 230;
        };
        EXPECT_TRUE(white(x)) << "the thumb's face at the position";
        // Without this a bar that is white all over would pass the check of the thumb.
        EXPECT_FALSE(white(x + 20)) << "the groove beside it";
        cut->ButtonCutLeft->click();
        // The begin of the cut must equal the position exactly, without tolerance. The second
        // round does the same further right, with a begin already set.
        EXPECT_EQ(bar.CutBegin(), bar.Position()) << "\"[◀\" cuts where the thumb stands";
    }
    // The form enables the button some time after the cut, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([cut] { return cut->ButtonClear->isEnabled(); }));
    cut->close();
}

} // namespace

namespace {

// The main window's music dialog and the wizard's offer the same types: every kind the program
// plays, OGG among them, and any other file.
TEST_F(MusicWindowTest, EveryMusicDialogOffersWhatTheProgramPlays) {
    const struct {
        const char *place;
        std::function<void()> open;
    } places[] = {
        {"Добавить музыку", [this] { form->Action("ItemAddMusic")->trigger(); }},
        {"the wizard's music page",
         [this] {
             // For this place only, the wizard is driven as soon as it runs. Any other dialog on
             // the way still runs normally.
             dialogs.OnExec = [](QDialog &dialog) {
                 auto *wizard = dynamic_cast<TFormWizard *>(&dialog);
                 if (!wizard)
                     return dialog.exec();
                 // The wizard is the context of the timer, so the call is dropped if the wizard is
                 // destroyed first. It runs inside the wizard's loop, asks for music once and then
                 // closes the wizard, which lets exec() return.
                 QTimer::singleShot(0, wizard, [wizard] {
                     wizard->AddMusicFiles(wizard->AskMusic());
                     wizard->reject();
                 });
                 return wizard->exec();
             };
             form->Action("ItemWizard")->trigger();
             // Puts the usual way of running dialogs back for whatever follows.
             dialogs.OnExec = [](QDialog &dialog) { return dialog.exec(); };
         }},
    };
    std::vector<std::string> filters;
    for (const auto &place : places) {
        SCOPED_TRACE(place.place);
        // The filters of all places gather in one list, so each place is judged by what it adds:
        // exactly one. The assertion also protects the call of back() below.
        const size_t before = dialogs.OpenFilters.size();
        place.open();
        ASSERT_EQ(dialogs.OpenFilters.size(), before + 1) << "one open dialog";
        const std::string filter = dialogs.OpenFilters.back();
        for (const char *pattern : {"*.mp3", "*.ogg", "*.wav", "*.flac", "*.m4a", "*.wma"})
            EXPECT_NE(filter.find(pattern), std::string::npos) << pattern;
        EXPECT_NE(filter.find("Все файлы (*.*)|*.*"), std::string::npos);
        filters.push_back(filter);
    }
    // Holding the same patterns is not enough; the two texts must be equal, so a type added for
    // one dialog has to appear in the other.
    EXPECT_EQ(filters[0], filters[1]);
}

} // namespace
