// The main window's commands on a show of six photos, a clip and music: each command checked by
// what it does to the show, the strip or the window; the start page's recent projects, the player
// in full screen, the still frame and pictures of the menus for a look by eye.

#include "KalvarisPaths.h"
#include "editor/MainForm.h"
#include "timeline/TimeLineBlock.h"
#include "tests/support/MainWindowStart.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/AppDataManager.h"
#include "core/QtTranslations.h"
#include "core/ZelFormUtils.h"
#include "editor/ActionsOpenGL.h"
#include "editor/EditorRules.h"
#include "editor/FrameStart.h"
#include "editor/MainFormCommands.h"
#include "editor/TransitionEditorLauncher.h"
#include "editor/browser/ActionsBrowser.h"
#include "editor/music/MusicPage.h"
#include "editor/online/OnlineRules.h"
#include "editor/templates/ActionsTitles.h"
#include "editor/templates/FormWizard.h"
#include "engine/RenderThread.h"
#include "engine/base/MyTimer.h"
#include "engine/base/Numbers.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/LayerImage.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/settings/SettingsKey.h"
#include "project/HistorySlideShow.h"
#include "project/LayerRoutines.h"
#include "project/TemplateFolders.h"
#include "slideeditor/FormEditor.h"
#include "sound/BassPlayer.h"
#include "testkit/TestClips.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "timeline/TimeLine.h"
#include "timeline/TimeLineModel.h"
#include "widgets/CommonDialogs.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/PositionControls.h"
#include "widgets/ThumbnailView.h"
#include "widgets/ZelMessageDialog.h"

namespace {

// The photo layer of a slide; nullptr for none.
TZelLayerImage *photoOf(TSlide *slide) {
    // Layers are tried from index 0 upwards and the first image layer wins, so a slide holding
    // several of them reports the lowest one. The pointer still belongs to the slide; don't keep
    // it past a command that may take the slide away.
    for (int i = 0; i < slide->Count(); ++i)
        if (auto *image = dynamic_cast<TZelLayerImage *>(slide->GetItems(i)))
            return image;
    return nullptr;
}

// Fixture for tests of the whole window. SetUp leaves form null, so a test can first write
// templates or settings that the window must find when it starts, and then call start() or
// startWithShow(). Both helpers use ASSERT, which leaves the helper but not the test, so tests
// that need the show check HasFatalFailure() before touching it.
class CommandsTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp(Platform::XServer);
        // As the program starts: the layer kinds draw their pictures.
        RegisterEngineLayerKinds();
        // Whatever is kept under the XDG data folder goes into this test's temporary folder
        // instead of the home of the person running it. The final 1 replaces a value already in
        // the environment. It has to be set before start() builds the window, which may read it
        // while starting.
        setenv("XDG_DATA_HOME", settings.Folder.filePath("data").toStdString().c_str(), 1);
        // A question a test has no scripted answer for is declined, so a command that asks before
        // destroying something leaves the show alone unless the test sets idYes.
        dialogs.DefaultButton = idNo;
        // Progress windows and the slide editor run as in the program.
        dialogs.OnExec = [](QDialog &dialog) {
            // Progress windows and the slide editor run their real event loop. Other dialogs
            // return 0, the value of QDialog::Rejected, so an unexpected one ends as if cancelled
            // instead of blocking the run. Tests needing more, such as the wizard test, wrap this
            // handler and pass on what they don't handle.
            const bool runs =
                dynamic_cast<TFormProgress *>(&dialog) || dynamic_cast<TFormEditor *>(&dialog);
            return runs ? dialog.exec() : 0;
        };
    }
    void TearDown() override {
        // The window is null when a test stopped before start(). Otherwise its modified mark is
        // cleared first, so closing it finds no unsaved work to ask about, and it is destroyed
        // while the scratch folder and the scripted dialogs still exist.
        if (form) {
            form->ActionsProject->SetModified(false);
            form.reset();
        }
        ScratchFolderTest::TearDown();
    }

    // Builds the window and spins the event loop until its main panel is enabled, up to 10
    // seconds. The window keeps a pointer to dialogs. To start a second time, reset form first:
    // the assignment destroys the old window after the new one is built, so two would otherwise be
    // alive together.
    void start() {
        form = std::make_unique<TMainForm>(
            QStringList{},
            TMainFormOptions{.Dialogs = &dialogs, .PlayerWindow = PlayerWindowOfTheDisplay()});
        form->ActionsProject->DeleteBackupProject();
        // The size is fixed because later tests split it by hand: a left page of 760 leaves 1104 -
        // 760 = 344 pixels for the player's side.
        form->resize(1104, 700);
        form->showNormal();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000));
    }

    // Six photos of their own colours, a clip at the end and one music track.
    void startWithShow() {
        // Builds the show that many tests index by number: cells 0 to 5 are the photos, cell 6 is
        // the clip, and track 0 is the song. Adding a file or changing the order here shifts the
        // indexes used further down.
        start();
        std::vector<std::string> files;
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
        for (int i = 0; i < 6; ++i) {
            // File names count from 1 while cells count from 0, so cell 0 holds photo1.png. The
            // browser test looks for that name in the scratch folder.
            files.push_back(path("photo" + std::to_string(i + 1) + ".png"));
            QImage photo(64, 48, QImage::Format_RGB32);
            photo.fill(colours[i]);
            ASSERT_TRUE(photo.save(QString::fromStdString(files.back())));
        }
        files.push_back(path("clip.mp4"));
        // 20 frames at 10 per second make a clip of 2 seconds, the length the slide-length test
        // expects.
        test_clips::makeClip(files.back(), {.width = 64, .height = 48, .frames = 20, .fps = 10});
        // The song is a tiny 3-second video with sound (30 frames at 10 per second); AddTracks
        // takes its sound as music.
        test_clips::makeClip(path("song.mp4"),
                             {.width = 32, .height = 24, .frames = 30, .fps = 10, .sound = true});
        // The start page goes away first so that the player can show: the wait below depends on
        // it, and pictures added before the texture size is known would not load.
        form->FrameStart->HideFrame();
        // Pictures load once the player has its OpenGL context, which it makes when it shows.
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return TextureContainerGroups[0].GetMaxTextureSize() > 0; }, 10000));
        form->ActionsStoryBoard->AddImages(files);
        ASSERT_TRUE(form->ActionsStoryBoard->AddTracks({path("song.mp4")}, true));
        ASSERT_EQ(cells(), 7);
        // Tests that change photos dereference the image layer of the first six cells, so a slide
        // without one stops the setup here rather than crashing a test later.
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(photoOf(form->TimeLine->FrameList().GetItem(i)->DataPointer)) << i;
        ASSERT_EQ(form->TimeLine->TrackList().Count(), 1);
        // Building the show may have left undo steps. Clearing them lets tests count from zero:
        // one command is expected to give a history count of exactly 1.
        form->ActionsProject->HistoryManager->Clear();
    }

    int cells() const { return form->TimeLine->FrameList().Count(); }
    // Drops the earlier selection before picking the cell, so a command that acts on the selected
    // slides works on this one alone.
    void selectOnly(int cell) {
        form->TimeLine->DeselectAll(-1);
        form->TimeLine->SelectFrame(cell, false, false);
    }
    // The transition each cell shows, as (group, index).
    std::vector<std::pair<int, int>> transitions() const {
        // Returns a copy of the values rather than references to the cells, so a list taken before
        // a command can be compared with one taken after it, even if the cells were rebuilt in
        // between.
        std::vector<std::pair<int, int>> list;
        for (int i = 0; i < cells(); ++i) {
            const TFrame *cell = form->TimeLine->FrameList().GetItem(i);
            list.emplace_back(cell->EffectGroup(), cell->EffectIndex());
        }
        return list;
    }
    // Menus are found by object name among the window's children. The result is null when no menu
    // has that name, hence the checks before use.
    QMenu *popup(const char *name) const { return form->findChild<QMenu *>(name); }

    // Members are destroyed in reverse order: the window first, then the dialogs it points to,
    // then the temporary settings. Keep form last in this list.
    TempSettingsFile settings;
    TScriptedUserDialogs dialogs;
    std::unique_ptr<TMainForm> form;
};

TEST_F(CommandsTest, EachCommandChangesTheShowAsItSays) {
    startWithShow();
    // A failed ASSERT inside startWithShow() ends that function alone. Without this check the test
    // would go on with a half-built show and read cells that aren't there.
    if (HasFatalFailure())
        return;
    // Every photo where the placement routine puts a photo of its size.
    auto everyPhotoPlacedAs = [&](auto place) {
        // The expected place comes from the placement routine itself, run on a blank layer with
        // the photo's pixel size, so the test holds for whatever proportions the show has. The
        // left edge of the first key frame is what gets compared.
        for (int i = 0; i < 6; ++i) {
            TZelLayerImage *photo = photoOf(form->TimeLine->FrameList().GetItem(i)->DataPointer);
            ASSERT_NE(photo, nullptr) << i;
            TZelLayerImage expected;
            expected.mWidth = photo->mWidth;
            expected.mHeight = photo->mHeight;
            place(0, &expected, 1);
            EXPECT_FLOAT_EQ(photo->mKeyFrames.GetItems(0)->NewPosition.Left,
                            expected.mKeyFrames.GetItems(0)->NewPosition.Left);
        }
    };
    // act runs the command and check looks at the result. They are separate lambdas capturing by
    // reference, so act can store something, such as the slide about to go, for check to use.
    struct Case {
        const char *name;
        std::function<void()> act;
        std::function<void()> check;
    };
    // Compared by address and not dereferenced after the delete, since the slide may no longer
    // exist by then.
    TSlide *second = nullptr;
    const Case cases[] = {
        {"Удалить takes the selected slide away",
         [&] {
             second = form->TimeLine->FrameList().GetItem(1)->DataPointer;
             selectOnly(1);
             form->Action("ItemDelete1")->trigger();
         },
         [&] {
             EXPECT_EQ(cells(), 6);
             for (int i = 0; i < SlideContainer->Count(); ++i)
                 EXPECT_NE(SlideContainer->GetItems(i), second);
         }},
        {"Удалить with a music track selected takes the track, not the slide",
         [&] {
             // No cell is selected and track 0 is the last one picked, so the shared delete
             // command has to choose the track. The check wants both sides: no tracks left, and
             // still 7 cells.
             form->TimeLine->DeselectAll(-1);
             form->TimeLine->TrackList().SetLastSelectIndex(0);
             form->Action("ItemDelete1")->trigger();
         },
         [&] {
             EXPECT_EQ(form->TimeLine->TrackList().Count(), 0);
             EXPECT_EQ(cells(), 7);
         }},
        {"Заполнить весь экран of the placement menu fills every photo",
         [&] { popup("PopupPhotoPlacement")->actions().at(0)->trigger(); },
         [&] {
             everyPhotoPlacedAs(FillLayerToScreen);
             // Six photos changed, yet the history holds one step, so a single undo brings them
             // all back.
             EXPECT_EQ(form->ActionsProject->HistoryManager->Count(), 1);
         }},
        {"Уместить по центру of the placement menu fits every photo",
         [&] { popup("PopupPhotoPlacement")->actions().at(1)->trigger(); },
         [&] { everyPhotoPlacedAs(FitLayerToScreen); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same show.
        form->ActionsProject->HistoryManager->Clear();
        c.act();
        c.check();
        // Takes back whatever the case did, so the next case starts from seven cells again. The
        // loop ends when the history is empty or undo is disabled.
        while (form->Action("ItemUndo")->isEnabled() &&
               form->ActionsProject->HistoryManager->Count() > 0) {
            // The undo action's enabled state is brought up to date from the history before it is
            // looked at again; triggering a disabled action does nothing, and the loop would then
            // spin without making progress.
            form->ActionsProject->UpdateHistoryItems();
            if (!form->Action("ItemUndo")->isEnabled())
                break;
            form->Action("ItemUndo")->trigger();
        }
        // Fatal on purpose: if undo did not bring the seven cells back, the following cases would
        // select the wrong slides and fail for misleading reasons.
        ASSERT_EQ(cells(), 7);
    }
}

// "По длительности видео" gives a clip's slide the clip's length, a short clip included; the
// transitions on either side still fit in it.
// The time line's music lane as the user sees it: tracks cleared or added while the line shows
// are drawn at once, and the line never draws or hovers a track that is gone.
TEST_F(CommandsTest, TheTimeLinesMusicLaneFollowsTracksClearedAndAdded) {
    startWithShow();
    if (HasFatalFailure())
        return;
    form->Action("ActionTimeLineMode")->trigger();
    ASSERT_EQ(form->TimeLine->Mode(), tlmTimeLine);
    TTimeLine &line = *form->TimeLine;
    // The band of the music lane (its layer starts 141 pixels down the line).
    const auto lane = [&] {
        // The short wait lets pending repaints run before the line is drawn into a picture. The
        // copy is a band 19 pixels high from y = 145 to 163, right of the fixed panel, so changes
        // elsewhere in the line don't affect the comparison.
        QTest::qWait(50);
        return line.grab().toImage().copy(TimeLinePanelWidth, 141 + 4,
                                          line.width() - TimeLinePanelWidth, 19);
    };
    const QImage withTrack = lane();

    // Clearing the music asks first. With the fixture's default of No the track would stay and the
    // next check would stop the test. The answer stays Yes for the second clearing further down.
    dialogs.DefaultButton = idYes;
    form->Action("ActionClearMusic")->trigger();
    ASSERT_EQ(line.TrackList().Count(), 0);
    const QImage cleared = lane();
    // The pointer passes over where the track was.
    QTest::mouseMove(&line, QPoint(TimeLinePanelWidth + 20, 141 + 13));
    // Both positions are at y = 141 + 13 = 154, inside the copied band. Two different points make
    // the pointer move over the line while its track list is empty, the moment a remembered track
    // would be used after it is gone.
    QTest::mouseMove(&line, QPoint(TimeLinePanelWidth + 40, 141 + 13));
    EXPECT_NE(cleared, withTrack) << "the cleared track is still drawn";

    ASSERT_TRUE(form->ActionsStoryBoard->AddTracks({path("song.mp4")}, true));
    ASSERT_EQ(line.TrackList().Count(), 1);
    // Compared with the cleared lane and not with the first picture: the test asks that the track
    // is drawn, without fixing how it looks.
    EXPECT_NE(lane(), cleared) << "a track added in the time line is not drawn";

    form->Action("ActionClearMusic")->trigger();
    // After an add and a second clear the lane must match the first cleared picture pixel for
    // pixel, so no trace of the track or of the hover may remain.
    EXPECT_EQ(lane(), cleared);
}

TEST_F(CommandsTest, SlideLengthFromAShortClipIsTheClipsLength) {
    startWithShow();
    if (HasFatalFailure())
        return;
    // Slide 6 is the clip, the last one of the show, and slide 5 is the photo whose transition
    // leads into it.
    TSlide *clip = SlideContainer->GetItems(6);
    TSlide *before = SlideContainer->GetItems(5);
    // The clip is 2 seconds long, so its slide must begin with another length; otherwise the
    // command could do nothing and the test would still pass.
    ASSERT_NE(clip->mTimeLength, 2.0);
    selectOnly(6);
    // Enabled states are refreshed after the selection changed. QAction::trigger() on a disabled
    // action has no effect, so the state is asserted before the trigger.
    form->UpdateMenuItems();
    ASSERT_TRUE(form->Action("ItemSlideTimeVideo1")->isEnabled());
    form->Action("ItemSlideTimeVideo1")->trigger();
    // The slide can't be shorter than the transitions on its two sides together. With transitions
    // of 0.5 and 0.5 seconds the clip's 2.0 wins; with 1.5 and 1.5 the slide needs 3.0. The
    // lengths are read after the command, as it left them.
    const double expected = std::max(2.0, before->mAnimationLength + clip->mAnimationLength);
    // The tolerance of 0.15 seconds is one and a half frames of a clip with 10 frames a second.
    EXPECT_NEAR(clip->mTimeLength, expected, 0.15);
    // A fixed upper limit beside the computed one: expected is built from the transitions, so
    // overlong transitions would raise it too and hide a slide that is far too long.
    EXPECT_LT(clip->mTimeLength, 5.0);
    // The strip keeps milliseconds and the slide seconds, so a slide of 2.0 must show as 2000 on
    // the strip, to within one millisecond.
    EXPECT_NEAR(form->TimeLine->FrameList().GetItem(6)->Duration() / 1000.0, clip->mTimeLength,
                0.001);
}

// After slides are pasted the position bar's knob stands where the time label says.
TEST_F(CommandsTest, PastedSlidesLeaveTheKnobAtTheShownTime) {
    startWithShow();
    if (HasFatalFailure())
        return;
    TActionsOpenGL &gl = *form->ActionsOpenGL;
    // Slide 2 is copied and pasted with the last cell selected, giving 7 + 1 = 8 cells.
    selectOnly(2);
    form->Action("ItemCopySlide")->trigger();
    selectOnly(6);
    form->Action("ItemPasteSlide")->trigger();
    ASSERT_EQ(cells(), 8);
    // The player takes the new length on its next tick.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(gl.mAllTime - SlideContainer->mAllTime) < 1e-6; }, 5000));
    TPosbar &bar = *form->TrackBar;
    // Declared outside the wait so that the checks below use the last values sampled, not a fresh
    // clock reading that could have moved on.
    double t = 0;
    int64_t knob = 0;
    // The knob follows on the player's next tick.
    (void)QTest::qWaitFor(
        [&] {
            t = gl.Clock.Get();
            knob = PositionForTime(t, gl.mAllTime, bar.Min(), bar.Max());
            // The knob may be off by a two-hundredth of the bar's range: with a range of 100000
            // that is 500. The wait's own result is dropped because the check below repeats the
            // comparison and prints the time shown.
            return std::abs(double(bar.Position() - knob)) <= double(bar.Max() - bar.Min()) / 200;
        },
        5000);
    // At time zero the knob and the clock would agree without anything having worked, so the
    // player must first be clearly past the start.
    ASSERT_GT(t, 1.0) << "the player stands at the pasted slide";
    EXPECT_NEAR(double(bar.Position()), double(knob), double(bar.Max() - bar.Min()) / 200)
        << "time " << form->LabelTime1->text().toStdString();
}

// A double click on the position bar while the show plays does not run the press again: the show
// goes on from where it is instead of jumping back to the clicked place.
TEST_F(CommandsTest, ADoubleClickOnThePositionBarDoesNotSeekAgain) {
    startWithShow();
    if (HasFatalFailure())
        return;
    TActionsOpenGL &gl = *form->ActionsOpenGL;
    TPosbar &bar = *form->TrackBar;
    // A quarter of the way along the track, measured from where the track begins inside the bar,
    // and half way down its height.
    const QPoint at(bar.TrackOffset() + bar.TrackLength() / 4, bar.height() / 2);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, at);
    // Time and knob position right after the single click are the reference: a second seek would
    // bring both back to about these values.
    const double clicked = gl.Clock.Get();
    const int64_t clickedPosition = bar.Position();
    gl.PlayPause(true, false, false);
    // Playing on for more than 0.6 seconds puts a clear distance between the show and the clicked
    // place. The check after the double click asks for 0.5, so small clock differences don't
    // matter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gl.Clock.Get() > clicked + 0.6; }, 20000));
    // The double-click event is sent by itself, with no press before it, so a jump back could come
    // only from the way the bar handles this event. It points at the same place as the first
    // click.
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, bar.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &twice);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, at);
    EXPECT_GT(gl.Clock.Get(), clicked + 0.5) << "the show went back to the clicked place";
    EXPECT_GT(bar.Position(), clickedPosition);
    gl.PlayPause(true, true, false);
}

TEST_F(CommandsTest, RandomTransitionsAskFirstAndAreOneUndoStep) {
    startWithShow();
    if (HasFatalFailure())
        return;
    QMenu *menu = popup("PopupRandomTransitions");
    ASSERT_NE(menu, nullptr);
    std::vector<int> tags;
    // Each menu item is traced to its command by its object name, and the row found is
    // dereferenced at once, so an item added to this menu needs a command row of that name.
    for (QAction *item : menu->actions())
        tags.push_back(MainCommandRow(item->objectName().toStdString())->Param);
    EXPECT_EQ(tags, (std::vector<int>{-1, 1, 2, 3, 5}));

    const auto before = transitions();
    dialogs.Buttons = {idNo};
    menu->actions().at(0)->trigger();
    ASSERT_EQ(dialogs.Messages.back(), "Заменить текущие переходы на случайные?");
    EXPECT_EQ(transitions(), before) << "Нет keeps the show";
    // Refusing must also leave the history empty: a step recorded before the question was answered
    // would give the user an undo that does nothing.
    EXPECT_EQ(form->ActionsProject->HistoryManager->Count(), 0);

    // A fixed seed makes the draw the same on each run. Without it the random choice could now and
    // then equal the old transitions and fail the next check.
    RandSeed(7);
    dialogs.Buttons = {idYes};
    menu->actions().at(0)->trigger();
    EXPECT_NE(transitions(), before);
    EXPECT_EQ(form->ActionsProject->HistoryManager->Count(), 1);
    form->Action("ItemUndo")->trigger();
    EXPECT_EQ(transitions(), before) << "one undo puts every transition back";
}

TEST_F(CommandsTest, RandomEffectsOfferTheirCategories) {
    start();
    QMenu *menu = popup("PopupRandomEffects");
    ASSERT_NE(menu, nullptr);
    std::vector<std::pair<std::string, int>> items;
    // Caption and parameter are compared together and in menu order, so two captions swapped over
    // their commands are caught as well as a missing entry. The menu is filled without a show, so
    // start() is enough here.
    for (QAction *item : menu->actions())
        items.emplace_back(item->text().toStdString(),
                           MainCommandRow(item->objectName().toStdString())->Param);
    const std::vector<std::pair<std::string, int>> expected = {{"Все эффекты", 0},
                                                               {"Только движения", 1},
                                                               {"3D-эффекты", 2},
                                                               {"Природные эффекты", 3},
                                                               {"Сложные эффекты", 4}};
    EXPECT_EQ(items, expected);
}

TEST_F(CommandsTest, MenuStatesFollowTheSelection) {
    startWithShow();
    if (HasFatalFailure())
        return;
    struct Case {
        int cell;
        bool videoItem;
    };
    // The same command is looked at on a photo (cell 0) and on the clip (cell 6): taking the
    // length from a video makes sense for the clip alone.
    for (const Case c : {Case{0, false}, Case{6, true}}) {
        SCOPED_TRACE(c.cell);
        selectOnly(c.cell);
        form->UpdateMenuItems();
        EXPECT_EQ(form->Action("ItemSlideTimeVideo1")->isEnabled(), c.videoItem);
    }
    // The seven slides are still loaded here. The placement command must be disabled because the
    // start page covers them, not because the show is empty.
    form->FrameStart->ShowFrame();
    form->UpdateMenuItems();
    EXPECT_FALSE(form->Action("ItemFitAllPlacement")->isEnabled()) << "no show behind the start";
}

// The photo page's two delete buttons take the selected slide, or after the question every
// slide, from the strip; with nothing to delete they are disabled.
TEST_F(CommandsTest, PhotoPageDeleteButtonsTakeSlidesFromTheStrip) {
    startWithShow();
    if (HasFatalFailure())
        return;
    TActionsBrowser &browser = *form->ActionsBrowser;
    QToolButton *del = browser.ButtonDel, *delAll = browser.ButtonDelAll;
    // isVisible() is true only when the parents are visible too, so the photo page must be the
    // current one before the buttons are checked.
    form->PageControl->setCurrentIndex(0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(del->isVisible());
    ASSERT_TRUE(delAll->isVisible());
    EXPECT_EQ(del->toolTip().toStdString(), "Удалить фото");
    EXPECT_EQ(delAll->toolTip().toStdString(), "Удалить все фото из проекта");
    EXPECT_FALSE(del->icon().isNull());

    form->TimeLine->DeselectAll(-1);
    form->TimeLine->SelectFrame(1, true, true);
    ASSERT_TRUE(del->isEnabled());
    // Remembered before the delete: once cell 1 is gone, the slide of cell 2 moves up to index 1.
    // Comparing the pointer proves that the right slide left, which the count alone would not.
    TSlide *third = form->TimeLine->FrameList().GetItem(2)->DataPointer;
    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_EQ(cells(), 6);
    EXPECT_EQ(form->TimeLine->FrameList().GetItem(1)->DataPointer, third);

    // Messages from the first part are dropped so that the whole list can be compared: the
    // delete-all button must ask exactly one question.
    dialogs.Messages.clear();
    dialogs.DefaultButton = idNo;
    QTest::mouseClick(delAll, Qt::LeftButton);
    EXPECT_EQ(dialogs.Messages, std::vector<std::string>{"Удалить все слайды из проекта?"});
    EXPECT_EQ(cells(), 6) << "No keeps the slides";
    dialogs.DefaultButton = idYes;
    QTest::mouseClick(delAll, Qt::LeftButton);
    // The refused click before this one kept all six slides, so this delete comes from the second
    // answer. With the strip empty both buttons have nothing to act on and must be disabled.
    EXPECT_EQ(cells(), 0);
    EXPECT_FALSE(del->isEnabled());
    EXPECT_FALSE(delAll->isEnabled());
}

TEST_F(CommandsTest, StartPageListsAndOpensARecentProject) {
    start();
    TActionsProject &project = *form->ActionsProject;
    const std::string file = path("holiday.qlvp");
    // The answer is queued before the save because the scripted dialog hands it out when the
    // command asks for a file name.
    dialogs.SaveAnswers.push_back(file);
    ASSERT_TRUE(project.SaveProject(true, false)) << project.LastError;
    // Leaves the saved project, so that the click on the start page really has to open it. The
    // page is shown after the save, when the project is already among the recent ones.
    project.NewProject();
    form->FrameStart->ShowFrame();
    ASSERT_TRUE(form->FrameStart->isVisible());
    QLabel *first = form->FrameStart->LabelProject[0];
    EXPECT_TRUE(first->isEnabled());
    EXPECT_NE(first->text().toStdString().find("holiday"), std::string::npos);
    // One project was saved, so the second line is the empty entry: it shows a text but can't be
    // clicked.
    EXPECT_EQ(form->FrameStart->LabelProject[1]->text().toStdString(), "Пусто");
    EXPECT_FALSE(form->FrameStart->LabelProject[1]->isEnabled());

    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(project.ProjectFile, file);
    EXPECT_FALSE(form->FrameStart->isVisible());
    EXPECT_TRUE(form->PanelMain->isVisible());
}

TEST_F(CommandsTest, FullScreenBringsTheControlsBackOnAMove) {
    startWithShow();
    if (HasFatalFailure())
        return;
    // Shortens the delay after which the controls hide, so the test can watch it happen without a
    // long wait.
    form->TimerFullscreen->setInterval(50);
    form->Action("ActionFullscreen")->trigger();
    ASSERT_TRUE(form->ActionsOpenGL->mFullscrean);
    EXPECT_FALSE(form->PanelPlayerBottom->isVisible());

    // One event object is sent twice with the same position: the first counts as a movement and
    // shows the controls, the second must not. Platforms may repeat a move event for a pointer
    // that stands still, and the controls would then keep coming back.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), QPointF(40, 30), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form->PanelPlayer, &move);
    EXPECT_TRUE(form->PanelPlayerBottom->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->PanelPlayerBottom->isVisible(); }, 5000))
        << "the controls hide again";

    QApplication::sendEvent(form->PanelPlayer, &move);
    EXPECT_FALSE(form->PanelPlayerBottom->isVisible()) << "the same position is no move";

    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->ActionsOpenGL->mFullscrean);
    EXPECT_TRUE(form->PanelPlayerBottom->isVisible());
}

// In full screen the player fills the screen's panel, centred, and draws at its own size (a view
// of another size would put the picture off-centre and cut it); the controls come back along the
// bottom edge.
TEST_F(CommandsTest, FullScreenDrawsThePictureCentredAtThePlayersSize) {
    startWithShow();
    if (HasFatalFailure())
        return;
    form->Action("ActionFullscreen")->trigger();
    // Paused, so that playback doesn't go on changing the picture while sizes are compared.
    form->ActionsOpenGL->PauseIfPlaying();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isFullScreen(); }, 5000));
    // The panels take the screen's size, then the player its place in them.
    (void)QTest::qWaitFor(
        [&] {
            // The resize is done in steps driven by a timer, so the wait asks for an idle timer, a
            // centred player and one side filled. Its result is dropped; the checks below repeat
            // the conditions and show the actual numbers when one fails.
            const QRect area = form->PanelRight->rect(), player = form->PanelPlayer->geometry();
            return !form->TimerResize->isActive() &&
                   std::abs(player.center().x() - area.center().x()) <= 2 &&
                   std::abs(player.center().y() - area.center().y()) <= 2 &&
                   (player.width() >= area.width() - 4 || player.height() >= area.height() - 4);
        },
        10000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->TimerResize->isActive(); }, 5000));
    const QRect area = form->PanelRight->rect();
    const QRect player = form->PanelPlayer->geometry();
    SCOPED_TRACE(testing::PrintToString(
        std::vector{player.x(), player.y(), player.width(), player.height()}));
    EXPECT_NEAR(player.center().x(), area.center().x(), 2);
    EXPECT_NEAR(player.center().y(), area.center().y(), 2);
    // One side is enough, because the show's proportions rarely match the screen's. A 16:9 show on
    // a 1920 x 1200 screen gets 1920 x 1080: the full width, with 120 lines left over.
    EXPECT_TRUE(player.width() >= area.width() - 4 || player.height() >= area.height() - 4)
        << "the picture fills the screen one way";
    const TRenderThread &render = *form->ActionsOpenGL->RenderThread;
    // The render thread keeps a size of its own. If it lagged behind the panel, the picture would
    // be drawn for the old size inside the new one.
    EXPECT_NEAR(render.windowWidth(), player.width(), 1);
    EXPECT_NEAR(render.windowHeight(), player.height(), 1);

    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), QPointF(40, 30), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form->PanelPlayer, &move);
    ASSERT_TRUE(form->PanelPlayerBottom->isVisible());
    const QRect bar = form->PanelPlayerBottom->geometry();
    // The controls sit on the last row of the panel and take its full width. The player's geometry
    // must be unchanged, since they lie over the picture and don't push it up.
    EXPECT_EQ(bar.bottom(), area.bottom());
    EXPECT_EQ(bar.width(), area.width());
    EXPECT_EQ(form->PanelPlayer->geometry(), player) << "the picture stays where it was";
    QTest::keyClick(form.get(), Qt::Key_Escape);
}

// What the user sees in full screen: the picture over the whole player, drawn after the window
// took the screen's size; back from full screen the player has its old place again.
TEST_F(CommandsTest, FullScreenPictureFillsThePlayerAndItsPlaceComesBack) {
    startWithShow();
    if (HasFatalFailure())
        return;
    // The window may still be laying itself out after the start. The geometry recorded too early
    // would not be the one the player returns to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->TimerResize->isActive(); }, 5000));
    const QRect windowed = form->PanelPlayer->geometry();
    form->Action("ActionFullscreen")->trigger();
    form->ActionsOpenGL->PauseIfPlaying();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The right panel having the size of the whole window shows that the other panels have
            // made way, which an idle timer by itself would not prove.
            const QRect area = form->PanelRight->rect(), player = form->PanelPlayer->geometry();
            return form->isFullScreen() && area.size() == form->size() &&
                   !form->TimerResize->isActive() &&
                   (player.width() >= area.width() - 4 || player.height() >= area.height() - 4);
        },
        10000));
    const QRect player = form->PanelPlayer->geometry();

    // The player has the show's proportions; the photos fill the picture's middle column, and
    // what no frame reached stays black.
    const QPoint origin = form->PanelPlayer->mapToGlobal(QPoint(0, 0));
    // Points in the player's own coordinates: top middle, centre, and right of the middle near the
    // bottom. For a player of 1920 x 1080 they are (960, 6), (960, 540) and (1200, 1074). A 4:3
    // photo fitted by height there spans x from 240 to 1680, so they all lie on the photo.
    const std::vector<QPoint> spots = {
        {player.width() / 2, 6},
        {player.width() / 2, player.height() / 2},
        {player.width() * 5 / 8, player.height() - 6},
    };
    auto covered = [&] {
        // The picture is taken from the whole screen as displayed, so the points are moved by the
        // player's global origin. A grab of the widget would not tell whether the frame reached
        // the screen.
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return std::all_of(spots.begin(), spots.end(), [&](QPoint p) {
            // qGray weighs red by 11, green by 16 and blue by 5, over 32. The first photo's red
            // gives 255 * 11 / 32 = 87 and passes, while black gives 0. Pure blue gives 39 and
            // would not count, so this limit suits the photo shown here, not every photo of the
            // show.
            return qGray(screen.pixel(origin + p)) > 40;
        });
    };
    EXPECT_TRUE(QTest::qWaitFor(covered, 5000)) << "the picture covers the whole player";
    EXPECT_EQ(form->PanelPlayer->geometry(), player);

    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The geometry must come back exactly, and only once the window has left full screen
            // and the resize timer is idle; a passing match half way through does not count.
            return !form->isFullScreen() && !form->TimerResize->isActive() &&
                   form->PanelPlayer->geometry() == windowed;
        },
        5000))
        << "the player is back at its place in the window";
    EXPECT_NEAR(form->ActionsOpenGL->RenderThread->windowWidth(), windowed.width(), 1);
}

TEST_F(CommandsTest, SavedFrameGetsTheExtensionOfItsTypeAndAFailedWriteIsReported) {
    startWithShow();
    if (HasFatalFailure())
        return;
    struct Case {
        std::string chosen, written;
        bool reported;
    };
    // A name without an extension gets .jpg, a known extension is kept, and a folder that doesn't
    // exist makes the write fail. In that last case no file is expected, so written is empty and
    // the existence check is skipped.
    const Case cases[] = {
        {path("frame"), path("frame.jpg"), false},
        {path("frame.png"), path("frame.png"), false},
        {path("no-such-folder/frame.jpg"), "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen);
        dialogs.Messages.clear();
        // Assigned and not appended, so an answer left unused by an earlier case can't be taken by
        // this one.
        dialogs.SaveAnswers = {c.chosen};
        form->Action("ActionSaveFrame")->trigger();
        if (!c.written.empty()) {
            EXPECT_TRUE(std::filesystem::exists(c.written));
        }
        EXPECT_EQ(dialogs.Messages.size(), c.reported ? 1u : 0u);
    }
    // The extension is recognised whatever its case and stays as typed; b.BMP must not become
    // b.BMP.jpg.
    EXPECT_EQ(FrameFileWithExtension("a/b.BMP"), "a/b.BMP");
}

TEST_F(CommandsTest, SavePageOffersTheThreeWaysToMakeTheVideo) {
    start();
    form->FrameStart->HideFrame();
    // Pages of the main control are addressed by index; 4 is the page with the three buttons that
    // make the video. It must be current for isVisible() to hold.
    form->PageControl->setCurrentIndex(4);
    for (const char *name : {"ButtonSaveVideo", "ButtonSaveDvd", "ButtonSaveWeb"}) {
        auto *button = form->PageControl->findChild<QPushButton *>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_LE(button->width(), 530);
    }
}

TEST_F(CommandsTest, APageChangeHidesThePicturePreview) {
    startWithShow();
    if (HasFatalFailure())
        return;
    // Starting from page 0 makes the later switch to page 2 a real change: a Qt tab widget reports
    // a page change only when the index differs. The preview is shown by hand in between, so the
    // switch has something to hide.
    form->PageControl->setCurrentIndex(0);
    form->Image32Preview->show();
    form->PageControl->setCurrentIndex(2);
    EXPECT_FALSE(form->Image32Preview->isVisible());
}

// ---- pictures of the window for a look by eye

// The window with the player's frame where its panel is, the player's controls over it (as in
// full screen), and a menu popped up over it.
void saveGalleryPicture(TMainForm &form, const QString &name, QMenu *menu = nullptr,
                        QPoint at = {}) {
    // The grab paints the widgets but not the OpenGL picture, so the frame is painted in first,
    // then the controls, then the menu. The order matters: a later layer covers an earlier one.
    QImage picture = form.grab().toImage();
    QPainter painter(&picture);
    if (form.PanelPlayer->isVisible()) {
        const TBitmap32 frame = form.ActionsOpenGL->GrabFrame();
        if (frame.Width() > 0) {
            // This QImage uses the frame's pixels in place without copying them, so frame has to
            // live until the drawing below is done.
            const QImage image(reinterpret_cast<const uchar *>(frame.Bits()), frame.Width(),
                               frame.Height(), QImage::Format_RGB32);
            painter.drawImage(
                QRect(form.PanelPlayer->mapTo(&form, QPoint(0, 0)), form.PanelPlayer->size()),
                image);
        }
        // The frame just painted has covered the controls, so they are drawn a second time on top
        // of it.
        if (QWidget *bar = form.PanelPlayerBottom; bar->isVisible())
            painter.drawPixmap(bar->mapTo(&form, QPoint(0, 0)), bar->grab());
    }
    // A popup is a window of its own and is not part of the form's grab. It is opened at its real
    // place, grabbed once it is exposed, and painted at the same point in window coordinates.
    if (menu) {
        menu->popup(form.mapToGlobal(at));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        painter.drawImage(at, menu->grab().toImage());
        menu->hide();
    }
    // The painter is ended before the image is saved, so that nothing is still drawing on it. The
    // file goes to a gallery folder under the current working directory.
    painter.end();
    QDir().mkpath("gallery");
    EXPECT_TRUE(picture.save("gallery/commands-gallery-" + name + ".png"));
}

TEST_F(CommandsTest, GalleryOfTheCommands) {
    startWithShow();
    if (HasFatalFailure())
        return;
    selectOnly(2);
    // The player shows the selected slide.
    (void)QTest::qWaitFor(
        [&] {
            // True while the clock is inside the third slide, with a hundredth of a second allowed
            // before its start. If it times out the test goes on: these pictures are for the eye,
            // and a late player is no failure here.
            const double t = form->ActionsOpenGL->Clock.Get();
            const TSlide *third = SlideContainer->GetItems(2);
            return t >= third->mBeginTime - 0.01 && t <= third->mBeginTime + third->mTimeLength;
        },
        5000);
    const QPoint placement = form->ButtonPhotoPlacement->mapTo(
        form.get(), form->ButtonPhotoPlacement->rect().bottomLeft());
    saveGalleryPicture(*form, "placement-menu", popup("PopupPhotoPlacement"), placement);
    QMenu *slideMenu = nullptr;
    // The menu is found by its title in the menu bar, so renaming it ends this test at the check
    // below.
    for (QAction *action : form->menuBar()->actions())
        if (action->text() == "Слайд")
            slideMenu = action->menu();
    ASSERT_NE(slideMenu, nullptr);
    form->UpdateMenuItems();
    saveGalleryPicture(*form, "slide-menu", slideMenu, QPoint(180, 20));
    form->PageControl->setCurrentIndex(4);
    saveGalleryPicture(*form, "save-page");

    form->Action("ActionFullscreen")->trigger();
    (void)QTest::qWaitFor([&] { return form->isFullScreen() && !form->TimerResize->isActive(); },
                          5000);
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), QPointF(40, 30), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form->PanelPlayer, &move);
    form->ActionsOpenGL->PlayPause(true, true, true);
    // Waiting for the clock to pass this value means the show has really moved on, so the picture
    // shows a frame in play with the controls still over it.
    const double started = form->ActionsOpenGL->Clock.Get();
    (void)QTest::qWaitFor(
        [&] {
            return form->PanelPlayerBottom->isVisible() &&
                   form->ActionsOpenGL->Clock.Get() > started;
        },
        5000);
    saveGalleryPicture(*form, "fullscreen-controls");
    form->ActionsOpenGL->SetFullscreenMode(false, false);

    TActionsProject &project = *form->ActionsProject;
    // Two saved projects give the start page two recent entries to show. The new project after
    // them closes the last one before the page is drawn.
    for (const char *name : {"Отпуск 2024.qlvp", "День рождения.qlvp"}) {
        dialogs.SaveAnswers.push_back(path(name));
        ASSERT_TRUE(project.SaveProject(true, false)) << project.LastError;
    }
    project.NewProject();
    form->FrameStart->ShowFrame();
    (void)QTest::qWaitFor([&] { return form->FrameStart->LabelProject[0]->isVisible(); }, 5000);
    saveGalleryPicture(*form, "start-page-recent");
}

} // namespace
namespace {

// The window as the display server shows it. The tests share one display, so another test's
// window may stand over this one for a moment: the window is raised and taken again until the
// picture shows what the check looks for.
QImage grabShown(QWidget &window, const std::function<bool(const QImage &)> &shows) {
    // Keeps the last picture taken even when the condition was not met within 10 seconds. Callers
    // check the returned picture again, so a failure reports the pixels that were really on the
    // screen.
    QImage shot;
    (void)QTest::qWaitFor(
        [&] {
            window.raise();
            // Reads the window from the display server, not from Qt's own painting, so what covers
            // it is seen too. That is why the window is raised before each try.
            shot = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
            return shows(shot);
        },
        10000);
    return shot;
}

// The player's bars as the display server shows them: each button paints its light face, and the
// position bar its groove. The picture preview covers the player's area, never a corner of it.
TEST_F(CommandsTest, PlayerBarsPaintTheirControlsInTheLightLook) {
    start();
    form->FrameStart->HideFrame();
    const QToolButton *buttons[] = {form->ButtonPhotoPlacement, form->ButtonProportions,
                                    form->ButtonProjectSettings, form->ButtonStop};
    // The middle of the position bar, where the groove runs. It is compared with a point near the
    // bottom edge: for a bar 20 high these are rows 10 and 10 + 9 = 19.
    const QPoint groove = form->TrackBar->mapTo(
        form.get(), QPoint(form->TrackBar->width() / 2, form->TrackBar->height() / 2));
    // The condition asks for the same pixels as the checks below: each button's face three pixels
    // inside its left edge and half way down, clear of the border, and a groove unlike the bar's
    // edge.
    const QImage shot = grabShown(*form, [&](const QImage &seen) {
        for (const QToolButton *button : buttons)
            if (qGray(seen.pixel(button->mapTo(form.get(), QPoint(3, button->height() / 2)))) <=
                128)
                return false;
        return seen.pixel(groove) !=
               seen.pixel(groove + QPoint(0, form->TrackBar->height() / 2 - 1));
    });
    for (const QToolButton *button : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        const QPoint at = button->mapTo(form.get(), QPoint(3, button->height() / 2));
        EXPECT_GT(qGray(shot.pixel(at)), 128) << "a light face, not a black box";
    }
    EXPECT_NE(shot.pixel(groove), shot.pixel(groove + QPoint(0, form->TrackBar->height() / 2 - 1)))
        << "the groove is drawn across the bar";
    // The preview is not required to be visible at this point; its size is checked only when it
    // is.
    if (form->Image32Preview->isVisible()) {
        EXPECT_EQ(form->Image32Preview->width(), form->PanelRight->width());
        EXPECT_GT(form->Image32Preview->height(), form->PanelPlayer->height() / 2);
    }
}

} // namespace

namespace {

// "Новый проект" starts on the photo browser with the play-head at the start; the video maker's
// export of an untitled project takes the untitled name.
TEST_F(CommandsTest, ANewProjectStartsOnThePhotoBrowserAtTimeZero) {
    startWithShow();
    if (HasFatalFailure())
        return;
    // Page and knob are moved away from their starting values first, so the new project has to
    // reset both and can't pass by having left them alone.
    form->PageControl->setCurrentIndex(2);
    form->TrackBar->SetPosition(50000);
    form->Action("ItemNewProject")->trigger();
    EXPECT_EQ(form->PageControl->currentIndex(), 0);
    EXPECT_EQ(form->TrackBar->Position(), 0);
    EXPECT_EQ(form->ActionsProject->GetProjectName(), "Проект 1");
}

// Qt's own texts of the standard dialogs speak Russian once loaded.
TEST_F(CommandsTest, NewTransitionBadgesShowForThreeWeeksFromTheFirstStartOfTheVersion) {
    const std::string key = "ShowNewTransIcon11.0";
    struct Case {
        std::optional<double> daysAgo; // of the stored first start; none: never started
        bool shown;
    };
    // The limit of 21 days is tested from both sides: 20.9 days still shows the badges and 21.5 no
    // longer does. With no stored date the start counts as the first one.
    for (const Case c : {Case{std::nullopt, true}, Case{20.9, true}, Case{21.5, false}}) {
        SCOPED_TRACE(c.daysAgo ? *c.daysAgo : -1);
        {
            platform::settings::TSettingsKey settingsKey;
            ASSERT_TRUE(OpenProgramSettingsKey(&settingsKey));
            // The start in the previous case left a date behind. It is removed each time so that
            // the case without a date really begins with none. The inner block closes the key
            // before the window opens the settings itself.
            settingsKey.DeleteValue(key);
            if (c.daysAgo)
                WriteStoredDate(settingsKey, key, DateTimeNow() - *c.daysAgo);
        }
        // The old window goes before the new one is built; the date is read at the start, so each
        // case needs a window of its own.
        form.reset();
        start();
        TActionsTransitions &tr = *form->ActionsTransitions;
        EXPECT_EQ(tr.ShowNewTransitionIcon, c.shown);
        platform::settings::TSettingsKey settingsKey;
        ASSERT_TRUE(OpenProgramSettingsKey(&settingsKey));
        const std::optional<double> first = ReadStoredDate(settingsKey, key);
        ASSERT_TRUE(first) << "the first start is remembered";
        // A first start must have stored the present moment, and a later start must have left the
        // old date untouched: 20.9 days ago stays 20.9. The tolerance of 0.01 day is about 14
        // minutes.
        EXPECT_NEAR(DateTimeNow() - *first, c.daysAgo.value_or(0), 0.01);
    }

    // The gradient sheet draws the badge on a flagged entry only, and only while badges show.
    TActionsTransitions &tr = *form->ActionsTransitions;
    form->PageControl->setCurrentIndex(2);
    // ShowPage counts groups from 1 while the vectors count from 0, so group 3 is
    // BrowserTransitions[2] and TransitionGroups[2].
    tr.ShowPage(3, -1, nullptr);
    TThumbnailView *view = tr.BrowserTransitions[2];
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    ASSERT_GT(view->Count(), 2);
    tr.TransitionGroups[2].IsShowNewIcon[1] = true;
    std::map<int, QRect> pictures;
    // The view's own drawing function is kept and wrapped: the wrapper notes where each picture
    // lands and then draws as before. The badge can then be looked for without repeating the
    // layout arithmetic of the view.
    const auto draw = view->OnDrawItem;
    view->OnDrawItem = [&](QPainter &painter, int index, const QRect &picture) {
        pictures[index] = picture;
        draw(painter, index, picture);
    };
    const auto badgeAt = [&](int index) {
        // Rectangles from the previous grab are dropped, so an entry that was not drawn this time
        // is reported as having no badge instead of being looked up at an old place.
        pictures.clear();
        const QImage shot = view->viewport()->grab().toImage();
        if (!pictures.count(index))
            return false;
        const QRect picture = pictures.at(index);
        // The badge stands 28 left of the picture's right edge and 18 above its bottom; its left
        // end is red, beside the white star.
        const QColor c = shot.pixelColor(picture.right() + 1 - 25, picture.bottom() + 1 - 11);
        // QRect::right() is the last pixel inside, hence the + 1. The sample lies 25 left of the
        // edge, 3 pixels into a badge that starts at 28, and 11 above the bottom, within its
        // height of 18.
        return c.red() > 180 && c.green() < 90 && c.blue() < 90;
    };
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        tr.ShowNewTransitionIcon = shown;
        EXPECT_EQ(badgeAt(1), shown);
        EXPECT_FALSE(badgeAt(0)) << "an entry not marked new";
    }
    // The wrapper refers to local variables by reference, and the view lives on until TearDown.
    // Without putting the old function back, a repaint after this test would use variables that
    // are gone.
    view->OnDrawItem = draw;
}

TEST_F(CommandsTest, UserTransitionsAreListedEditedAndDeletedFromTheirSheet) {
    // Two transitions of the user's own, each a folder with its template and preview.
    const std::string user = EnsureAppDataManager().AppDirectory + "Templates/Transitions/User/";
    // The folders are written before start(), so that the window finds them when it collects its
    // transitions.
    for (const char *name : {"Мой переход", "Второй"}) {
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(user + name)));
        QImage preview(100, 75, QImage::Format_RGB32);
        preview.fill(Qt::darkGreen);
        ASSERT_TRUE(preview.save(QString::fromStdString(user + name + "/Preview.jpg")));
        std::ofstream(user + name + "/Template.tmpfs") << "<Slide/>";
    }
    start();
    TActionsTransitions &tr = *form->ActionsTransitions;
    // The transition editor is a script that writes each argument on its own line.
    const QString program = QString::fromStdString(path("program"));
    QDir().mkpath(program);
    const QString exe = QDir(program).filePath("Pelmara");
    std::ofstream(exe.toStdString())
        << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" << path("args.txt") << "\"\n";
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The launcher made by the window is replaced by one that looks in the scratch folder. The old
    // one is deleted first, and the pointer is overwritten at once, so the window has no stale
    // launcher to call.
    delete form->TransitionEditor;
    form->TransitionEditor =
        new TTransitionEditorLauncher(program, QString::fromStdString(user), form.get());

    // The user group's index counts from 0 and ShowPage counts from 1, hence the + 1; the last
    // check of the test takes the 1 off again to reach the vector.
    const int group = tr.GetUserGroupIndex() + 1;
    ASSERT_GE(group, 5) << "the user's folder is a group of its own";
    tr.ShowPage(group, -1, nullptr);
    TThumbnailView *view = tr.BrowserTransitions[4];
    ASSERT_EQ(tr.ActiveBrowser(), view);
    ASSERT_EQ(view->Count(), 2);
    EXPECT_EQ(view->Caption(0).toStdString(), "Второй") << "natural order, captions on";
    EXPECT_EQ(view->Caption(1).toStdString(), "Мой переход");

    QMenu *menu = popup("PopupTransitions");
    ASSERT_NE(menu, nullptr);
    // Sending the signal by hand runs the menu's refresh of its items without opening the popup,
    // which would wait for input.
    emit menu->aboutToShow();
    EXPECT_FALSE(form->Action("ItemEditTransition")->isEnabled()) << "nothing selected";
    view->SetSelectedIndex(1);
    emit menu->aboutToShow();
    ASSERT_TRUE(form->Action("ItemEditTransition")->isEnabled());
    ASSERT_TRUE(form->Action("ItemDelTransition")->isEnabled());

    form->Action("ItemEditTransition")->trigger();
    QFile args(QString::fromStdString(path("args.txt")));
    // The file exists as soon as the script opens it and may be half written, so the test also
    // waits for the launcher to report the end of the script before reading the lines.
    ASSERT_TRUE(QTest::qWaitFor([&] { return args.exists() && args.size() > 0; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->TransitionEditor->Running(); }, 10000));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList written = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
    // Three arguments are expected: the edit switch, a second one that is not compared, and the
    // full path of the template. A path split at the space in the folder name would change the
    // count.
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[0], "/edit");
    EXPECT_EQ(written[2].toStdString(), user + "Мой переход/Template.tmpfs");

    // "Удалить": nothing after "Нет"; after "Да" the folder and its thumbnail go.
    dialogs.Buttons = {idNo};
    // Refusing must leave both the folder on disk and its thumbnail. After the second try, with
    // Yes, the folder, the thumbnail and the entry of the group must all be gone, so the three
    // stay in step.
    form->Action("ItemDelTransition")->trigger();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(user + "Мой переход")));
    EXPECT_EQ(view->Count(), 2);
    dialogs.Buttons = {idYes};
    form->Action("ItemDelTransition")->trigger();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(user + "Мой переход")));
    ASSERT_EQ(view->Count(), 1);
    EXPECT_EQ(view->Caption(0).toStdString(), "Второй");
    EXPECT_EQ(tr.TransitionGroups[size_t(group - 1)].Count(), 1);
}

TEST_F(CommandsTest, APastedSlideTemplateIsSelectedWithThePlayerAtItsStart) {
    startWithShow();
    if (HasFatalFailure())
        return;
    // A slide template whose transition is a mask of its own, which no catalogue entry lists:
    // written from a slide of the show that uses that mask.
    const std::string folder =
        EnsureAppDataManager().AppDirectory + "Templates/Slides/Static/Ours/";
    // A ramp from left to right: column x gets the grey 4 * x, from 0 to 4 * 63 = 252, the same in
    // each row.
    QImage mask(64, 48, QImage::Format_Grayscale8);
    for (int x = 0; x < mask.width(); ++x)
        for (int y = 0; y < mask.height(); ++y)
            mask.setPixel(x, y, qRgb(x * 4, x * 4, x * 4));
    ASSERT_TRUE(mask.save(QString::fromStdString(path("Foreign.jpg"))));
    {
        // The first slide serves as the model: it gets the mask and is written out as a template.
        // It also keeps the mask in the show, which doesn't matter since the checks look at slides
        // 6 and 7.
        TSlide *source = SlideContainer->GetItems(0);
        SlideContainer->GetItems(0)->mAnimation = saGradientMask;
        SlideContainer->loadGradientMask(0, path("Foreign.jpg"));
        TBitmap32 preview(16, 9, 0xFF804020);
        ASSERT_TRUE(SaveSlideTemplate(0, source, folder, &preview, "", "").Ok);
    }

    const TTemplateViews &views = form->ActionsTitles->Views();
    form->ActionsTitles->ShowSlides(0);
    TThumbnailView *templates = views.BrowserSlides;
    int ours = -1;
    // The template is recognised by its folder and not by its position, because the sheet may list
    // other templates beside it.
    for (int i = 0; i < templates->Count(); ++i)
        if (templates->FileName(i).contains("/Ours/"))
            ours = i;
    ASSERT_GE(ours, 0);
    templates->SetSelectedIndex(ours);
    // Cell 2 and time 1 are chosen to be wrong on purpose. The paste has to move both the
    // selection and the player to the new slide, and these values would show if it did not.
    selectOnly(2);
    form->ActionsOpenGL->Clock.SetTime(1);
    ASSERT_TRUE(views.ButtonSlideAdd->isEnabled());
    views.ButtonSlideAdd->click();

    ASSERT_EQ(cells(), 8) << testing::PrintToString(dialogs.Messages)
                          << templates->Caption(ours).toStdString();
    // The new slide is expected at the end, index 7 after 0 to 6, although cell 2 was selected.
    TSlide *pasted = SlideContainer->GetItems(7);
    EXPECT_EQ(form->TimeLine->FrameIndex(), 7) << "the new slide's cell is selected";
    EXPECT_TRUE(form->TimeLine->FrameList().GetItem(7)->Select());
    EXPECT_FALSE(form->TimeLine->FrameList().GetItem(2)->Select());
    EXPECT_EQ(SlideContainer->GetSelectedSlide(), 7);
    // The player should stand just past the transition from slide 6, where the new slide is seen
    // by itself. If the slide begins at 20 and that transition takes 1.5 seconds, this is 21.5001.
    const double start =
        pasted->mBeginTime + SlideContainer->GetItems(6)->mAnimationLength + 0.0001;
    EXPECT_NEAR(form->ActionsOpenGL->Clock.Get(), start, 0.05) << "the player stands at it";
    // The foreign mask became one of the catalogue's gradients.
    EXPECT_EQ(pasted->mAnimation, saGradientMask);
    // Group 3 is the gradient group, counted from 1. An index of 0 or more means the cell points
    // at an entry of that group.
    EXPECT_EQ(form->TimeLine->FrameList().GetItem(7)->EffectGroup(), 3);
    EXPECT_GE(form->TimeLine->FrameList().GetItem(7)->EffectIndex(), 0);

    // "Изменить" opens the template in the slide editor on a slide of its own; once the editor
    // is closed that slide is gone and the player is back where it stood.
    form->ActionsOpenGL->Clock.SetTime(3.5);
    bool editorShown = false;
    // Queued before the click, because the click blocks inside the editor's modal loop; this
    // function then runs within that loop. It counts the slides while the editor is up, 8 + 1 = 9,
    // and closes it so that the click can return.
    QTimer::singleShot(0, form.get(), [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget(); }, 10000));
        editorShown = SlideContainer->Count() == 9;
        QApplication::activeModalWidget()->close();
    });
    views.ButtonSlideEdit->click();
    EXPECT_TRUE(editorShown);
    EXPECT_EQ(SlideContainer->Count(), 8);
    EXPECT_NEAR(form->ActionsOpenGL->Clock.Get(), 3.5, 0.05);
}

TEST_F(CommandsTest, SlideTemplateButtonsShowTheirCaptionsOnlyWhereTheyFit) {
    start();
    form->FrameStart->HideFrame();
    const TTemplateViews &v = form->ActionsTitles->Views();
    auto *add = form->PageControl->findChild<QTabWidget *>("PageControlAdd");
    ASSERT_NE(add, nullptr);
    form->PageControl->setCurrentIndex(0);
    add->setCurrentIndex(3);
    QWidget *panel = v.ButtonSlideAdd->parentWidget();
    struct Case {
        int pageWidth;
        std::vector<std::string> captions; // "Создать", "Изменить", "Удалить", the add button
    };
    const Case cases[] = {
        {760, {"Создать", "Изменить", "Удалить", "Добавить в слайд-шоу"}},
        // As narrow as the other pages let the page control get: 440 to 499 for the buttons.
        {300, {"Создать", "Изменить", "", "Добавить в слайд-шоу"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pageWidth);
        // The width is a request: the splitter keeps the pages' minimum widths, so asking for 300
        // gives the narrowest page possible, not 300 pixels.
        form->SplitterLeft->setSizes({c.pageWidth, form->width() - c.pageWidth});
        // One layout change can post another, so the events are processed several times before
        // sizes are read.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        SCOPED_TRACE(panel->width());
        if (c.pageWidth < 500) {
            // Checks that the narrow case really lands in the range its captions were written for.
            // If another page changes the minimum width, this stops here instead of blaming the
            // captions.
            ASSERT_TRUE(panel->width() >= 440 && panel->width() < 500);
        }
        const std::vector<QAbstractButton *> buttons = {v.ButtonSlideCreate, v.ButtonSlideEdit,
                                                        v.ButtonSlideDelete, v.ButtonSlideAdd};
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->text().toStdString(), c.captions[i]) << i;
            EXPECT_FALSE(buttons[i]->toolTip().isEmpty()) << "the caption stays as the hint";
            // An empty caption stands for a button reduced to its picture: 40 pixels wide, with an
            // icon to show and the caption kept as its hint.
            if (c.captions[i].empty()) {
                EXPECT_EQ(buttons[i]->width(), 40);
                EXPECT_FALSE(buttons[i]->icon().isNull());
            }
        }
    }
}

TEST_F(CommandsTest, EveryBuiltInTransitionThumbnailShowsAPicture) {
    start();
    form->FrameStart->HideFrame();
    form->PageControl->setCurrentIndex(2);
    TActionsTransitions &tr = *form->ActionsTransitions;
    for (int group = 1; group <= int(tr.TransitionGroups.size()); ++group) {
        // Groups read from a folder are passed over, since their pictures depend on what lies
        // there and not on the program.
        if (tr.TransitionGroups[size_t(group - 1)].GroupType == tgtFromPath)
            continue;
        SCOPED_TRACE(tr.TransitionGroups[size_t(group - 1)].UserName);
        tr.ShowPage(group, -1, nullptr);
        TThumbnailView *view = tr.ActiveBrowser();
        ASSERT_GT(view->Count(), 0);
        // Thumbnails are finished while the event loop runs, so their number must reach the number
        // of entries before the pictures are read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->FinishedCount() == view->Count(); }, 20000));
        for (int i = 0; i < view->Count(); ++i) {
            const QImage thumbnail = view->Thumbnail(i);
            ASSERT_FALSE(thumbnail.isNull()) << i;
            // Counts pixels brighter than a very dark grey and wants more than 35 in 100 of them:
            // for a thumbnail of 100 x 75 that is more than 2625 of 7500.
            int lit = 0;
            for (int y = 0; y < thumbnail.height(); ++y)
                for (int x = 0; x < thumbnail.width(); ++x)
                    lit += qGray(thumbnail.pixel(x, y)) > 24;
            EXPECT_GT(lit, thumbnail.width() * thumbnail.height() * 35 / 100)
                << "thumbnail " << i + 1 << " is mostly black";
        }
    }
}

TEST_F(CommandsTest, WizardPhotoMenuActsOnThePhotosAndTheMusicPreviewStopsOnLeavingTheList) {
    // The shipped show templates, where the wizard lists them.
    const std::string shows = EnsureAppDataManager().AppDirectory + "Templates/Shows";
    // The templates must be in the data folder before the wizard lists them. skip_existing lets
    // the copy go on over files that are already there instead of failing.
    std::filesystem::create_directories(shows);
    std::filesystem::copy(std::string(KALVARIS_BIN_DIR) + "/resources/Templates/Shows", shows,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::skip_existing);
    std::vector<std::string> photos;
    for (int i = 0; i < 3; ++i) {
        photos.push_back(path("photo" + std::to_string(i) + ".png"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 90, 200, 200));
        ASSERT_TRUE(image.save(QString::fromStdString(photos.back())));
    }
    test_clips::makeClip(path("song.mp4"),
                         {.width = 32, .height = 24, .frames = 40, .fps = 10, .sound = true});
    start();

    // The window's wizard, checked while it is up.
    bool checked = false;
    // Runs in place of the wizard's own event loop, called from the dialog handler below, so the
    // steps happen in order with the wizard on screen. An ASSERT in here ends this lambda alone;
    // the checked flag tells the test whether the end was reached.
    const auto check = [&](TFormWizard *wizard) {
        wizard->show();
        // The category is chosen by its caption, so the test doesn't depend on the order of the
        // rows.
        for (int row = 0; row < wizard->ListBoxFolders->count(); ++row)
            if (wizard->ListBoxFolders->item(row)->text() == "Универсальные")
                wizard->ListBoxFolders->setCurrentRow(row);
        wizard->Next();
        wizard->AddPhotoFiles(photos);

        QMenu *menu = wizard->PopupBrowserPhotos;
        ASSERT_NE(menu, nullptr);
        // A separator is an action with an empty text, which is the empty string in the middle of
        // the expected list.
        std::vector<std::string> captions;
        for (QAction *item : menu->actions())
            captions.push_back(item->text().toStdString());
        const std::vector<std::string> expected = {"Добавить фото...", "Добавить папку с фото...",
                                                   "", "Удалить", "Очистить..."};
        EXPECT_EQ(captions, expected);
        // Gives null for a caption that is not in the menu. The uses below dereference it
        // directly, relying on the comparison of the captions just made.
        const auto item = [menu](const char *caption) {
            for (QAction *action : menu->actions())
                if (action->text() == QString::fromUtf8(caption))
                    return action;
            return static_cast<QAction *>(nullptr);
        };
        wizard->BrowserPhotos->DeselectAll();
        wizard->UpdateComponents();
        emit menu->aboutToShow();
        EXPECT_FALSE(item("Удалить")->isEnabled()) << "nothing selected";
        wizard->BrowserPhotos->SetSelectedIndex(1);
        wizard->UpdateComponents();
        emit menu->aboutToShow();
        ASSERT_TRUE(item("Удалить")->isEnabled());
        item("Удалить")->trigger();
        ASSERT_EQ(wizard->BrowserPhotos->Count(), 2);
        // The photos were 0, 1 and 2. With the middle one removed, the third moves to index 1, so
        // this shows which photo left. It is then added again through the menu, bringing the count
        // back to 3.
        EXPECT_EQ(wizard->BrowserPhotos->FileName(1).toStdString(), photos[2]);
        dialogs.OpenAnswers.push_back({photos[1]});
        item("Добавить фото...")->trigger();
        EXPECT_EQ(wizard->BrowserPhotos->Count(), 3);

        wizard->Next();
        wizard->AddMusicFiles({path("song.mp4")});
        const int row = wizard->ListBoxMusic->count() - 1;
        ASSERT_GE(row, 0);
        // The 10 is the horizontal position of the click within the row, where the play mark is;
        // the row is the last one, just added.
        wizard->MusicRowClick(row, 10);
        ASSERT_EQ(wizard->PreviewPlayer()->Mode(), bsmPlay) << "the play mark starts the preview";
        // The real pointer was not over the list, so the leave event is sent by hand to the
        // viewport, the part of a list widget that receives mouse events.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(wizard->ListBoxMusic->viewport(), &leave);
        EXPECT_NE(wizard->PreviewPlayer()->Mode(), bsmPlay) << "leaving the list stops it";
        checked = true;
    };
    // The fixture's handler is copied before it is replaced. Dialogs other than the wizard still
    // go through it, so progress windows keep running as usual.
    const auto exec = dialogs.OnExec;
    dialogs.OnExec = [&](QDialog &dialog) {
        if (auto *wizard = dynamic_cast<TFormWizard *>(&dialog)) {
            check(wizard);
            // Ending as cancelled means the window doesn't go on to make a show from the photos
            // added here.
            return int(QDialog::Rejected);
        }
        return exec(dialog);
    };
    form->Action("ItemWizard")->trigger();
    EXPECT_TRUE(checked);
}

TEST_F(CommandsTest, APhotoPickedInTheBrowserCoversThePlayerToItsEdges) {
    startWithShow();
    if (HasFatalFailure())
        return;
    form->PageControl->setCurrentIndex(0);
    TActionsBrowser &browser = *form->ActionsBrowser;
    browser.OpenBrowserFolder(folder.string() + "/", false);
    TThumbnailView *view = browser.ImageBrowser;
    // The folder is read while events run, and holds the clip and the song as well as the photos,
    // so the wait asks for at least six entries and not for an exact number.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->Count() >= 6; }, 10000));
    int photo = -1;
    for (int i = 0; i < view->Count(); ++i)
        if (view->Caption(i) == "photo1.png")
            photo = i;
    ASSERT_GE(photo, 0);
    // The rectangle is in the coordinates of the whole scrolled content. Taking off the scroll
    // offset turns it into the viewport coordinates that the click needs.
    const QRect cell = view->ThumbnailRect(photo).translated(0, -view->ViewTop());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Image32Preview->isVisible(); }, 10000));
    // The margins beside the letterboxed photo are the preview's own background.
    const QColor background = form->Image32Preview->palette().color(QPalette::Window);
    const QRect preview(form->Image32Preview->mapTo(form.get(), QPoint(0, 0)),
                        form->Image32Preview->size());
    // Points three pixels inside the corners of the preview. A photo of 64 x 48 leaves margins at
    // the sides of a wider preview, so these places must show its plain background and nothing of
    // the player behind it.
    const QPoint corners[] = {preview.topLeft() + QPoint(3, 3), preview.topRight() + QPoint(-3, 3),
                              preview.bottomLeft() + QPoint(3, -3)};
    const QImage shot = grabShown(*form, [&](const QImage &seen) {
        return std::all_of(std::begin(corners), std::end(corners), [&](QPoint at) {
            return seen.pixelColor(at).rgb() == background.rgb();
        });
    });
    QDir().mkpath("gallery");
    // Saved before the corners are checked, so the picture is there to look at when a check fails.
    shot.save("gallery/commands-gallery-browser-preview.png");
    for (const QPoint at : corners) {
        SCOPED_TRACE(at.x());
        SCOPED_TRACE(at.y());
        EXPECT_EQ(shot.pixelColor(at).rgb(), background.rgb());
    }
}

TEST_F(CommandsTest, MusicPageHeadersShareTheWidthAndAClickShowsTheirList) {
    start();
    form->FrameStart->HideFrame();
    form->PageControl->setCurrentIndex(3);
    TMusicPage &page = *form->MusicPage;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.LabelRecordsPage));
    EXPECT_EQ(page.LabelMusicPage->text().toStdString(), "МУЗЫКА СЛАЙД-ШОУ");
    EXPECT_EQ(page.LabelRecordsPage->text().toStdString(), "ГОЛОСОВЫЕ КОММЕНТАРИИ");
    for (const int pageWidth : {760, 500}) {
        SCOPED_TRACE(pageWidth);
        form->SplitterLeft->setSizes({pageWidth, form->width() - pageWidth});
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const int both = page.LabelMusicPage->width() + page.LabelRecordsPage->width();
        // The two labels may leave up to 30 pixels of the page's width unused but must not exceed
        // it, and they share it equally.
        EXPECT_GT(both, form->PageControl->width() - 30) << "the two fill the header";
        EXPECT_LE(both, form->PageControl->width());
        EXPECT_EQ(page.LabelMusicPage->width(), page.LabelRecordsPage->width());
    }
    struct Case {
        QLabel *label;
        QWidget *list;
    };
    // The records come first and the music second, so the second click has to change the list
    // shown.
    for (const Case c : {Case{page.LabelRecordsPage, page.ListBoxRecords},
                         Case{page.LabelMusicPage, page.ListBoxMusic}}) {
        SCOPED_TRACE(c.label->text().toStdString());
        QTest::mouseClick(c.label, Qt::LeftButton);
        EXPECT_TRUE(c.list->isVisible());
        EXPECT_TRUE(c.label->styleSheet().contains("#E8E8E8")) << "the active header is lit";
    }
}

// The add page's sheets are chosen by four header labels instead of tabs: they share the page's
// width as the page narrows, keep their captions whole, and a click brings their sheet forward.
TEST_F(CommandsTest, AddPageHeadersShareTheWidthAndAClickShowsTheirSheet) {
    start();
    form->FrameStart->HideFrame();
    form->PageControl->setCurrentIndex(0);
    auto *sheets = form->PageControl->findChild<QTabWidget *>("PageControlAdd");
    auto *panel = form->PageControl->findChild<QWidget *>("PanelSubPageControl");
    ASSERT_NE(sheets, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_FALSE(sheets->tabBar()->isVisible()) << "the labels stand in for the tabs";
    QList<QLabel *> labels;
    // The outer loop goes through the captions in the order of the sheets, so labels[i] belongs to
    // sheet i, whatever order the child widgets have.
    for (const char *caption : {"ФОТО И ВИДЕО", "КОЛЛАЖИ", "ТИТРЫ", "ЗАСТАВКИ"})
        for (QLabel *label : panel->findChildren<QLabel *>())
            if (label->text() == QString::fromUtf8(caption))
                labels.push_back(label);
    ASSERT_EQ(labels.size(), 4);
    auto *selection = panel->findChild<QWidget *>("ImageSelectPage");
    auto *hover = panel->findChild<QWidget *>("ImageMovePage");
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(hover, nullptr);

    // As wide as the window allows and as narrow as the other pages let the page control get.
    for (const int pageWidth : {760, 200}) {
        SCOPED_TRACE(pageWidth);
        form->SplitterLeft->setSizes({pageWidth, form->width() - pageWidth});
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const int w = form->PageControl->width() - 4;
        SCOPED_TRACE(w);
        EXPECT_EQ(panel->width(), w);
        // Whole-number quarters, with the two middle labels one pixel narrower. For a page control
        // 604 wide, w is 600 and the labels are 150, 149, 149 and 150.
        const int widths[] = {w / 4, w / 4 - 1, w / 4 - 1, w / 4};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(labels[i]->text().toStdString());
            EXPECT_EQ(labels[i]->width(), widths[i]);
            EXPECT_LE(labels[i]->fontMetrics().horizontalAdvance(labels[i]->text()),
                      labels[i]->width())
                << "the caption is cut";
            QWidget *page = form->PageControl->widget(0);
            const QPoint right = labels[i]->mapTo(page, labels[i]->rect().topRight());
            EXPECT_LT(right.x(), page->width()) << "the label runs off the page";
        }
    }

    // Each click goes to a sheet other than the current one, and the list ends on sheet 0, so the
    // way back is covered too.
    for (const int sheet : {2, 3, 1, 0}) {
        SCOPED_TRACE(sheet);
        QTest::mouseClick(labels[sheet], Qt::LeftButton);
        EXPECT_EQ(sheets->currentIndex(), sheet);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(labels[i]->styleSheet().contains("#E8E8E8"), i == sheet) << i;
        // The bar starts one pixel left of its label and is a quarter plus 3 wide: 153 when w is
        // 600.
        EXPECT_EQ(selection->x(), labels[sheet]->x() - 1) << "the bar stands under the label";
        EXPECT_EQ(selection->width(), (form->PageControl->width() - 4) / 4 + 3);
    }
    // A sheet brought forward by the program lights its label too.
    sheets->setCurrentIndex(3);
    EXPECT_TRUE(labels[3]->styleSheet().contains("#E8E8E8"));

    // Enter and leave are sent by hand, so the result doesn't depend on where the real pointer is.
    // The hover mark takes exactly the label's place and goes away with the pointer.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(labels[1], &enter);
    EXPECT_TRUE(hover->isVisible());
    EXPECT_EQ(hover->geometry(), labels[1]->geometry());
    QApplication::sendEvent(labels[1], &leave);
    EXPECT_FALSE(hover->isVisible());

    form->PageControl->setCurrentIndex(2);
    EXPECT_FALSE(panel->isVisible()) << "the headers belong to the add page";
}

// What of a button lies outside one of its parents up to root, or a caption wider than the button;
// empty when the button shows whole.
std::string cutOf(QAbstractButton *button, QWidget *root) {
    // A tool button without a picture shows its caption whatever its style.
    const auto *tool = qobject_cast<QToolButton *>(button);
    const bool pictureOnly =
        tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !button->icon().isNull();
    // A caption can have several lines; the widest one decides whether the button is wide enough,
    // and their number decides the height.
    int caption = 0;
    for (const QString &line : button->text().split('\n'))
        caption = std::max(caption, button->fontMetrics().horizontalAdvance(line));
    if (!pictureOnly && button->width() < caption)
        return "caption wider than the button";
    const int lines = int(button->text().count('\n')) + 1;
    if (!pictureOnly && button->height() < lines * button->fontMetrics().height())
        return "caption taller than the button";
    // Walks from the button up to root and places the button's rectangle in each parent on the
    // way. Checking the direct parent alone would miss a button that fits its panel while the
    // panel itself is cut further up. The first parent that cuts it is named.
    for (QWidget *w = button; w != root && w->parentWidget(); w = w->parentWidget()) {
        const QRect inParent(button->mapTo(w->parentWidget(), QPoint(0, 0)), button->size());
        if (!w->parentWidget()->rect().contains(inParent))
            return "runs off " + w->parentWidget()->objectName().toStdString();
    }
    return "";
}

// At the smallest window every button of the pages and of the player shows whole: its caption
// where it fits, else its picture.
TEST_F(CommandsTest, NoButtonIsCutAtTheSmallestWindow) {
    start();
    form->FrameStart->HideFrame();
    form->resize(form->minimumSize());
    auto *sheets = form->PageControl->findChild<QTabWidget *>("PageControlAdd");
    ASSERT_NE(sheets, nullptr);
    // Processes the posted layout changes and then waits for the resize timer, because buttons may
    // switch between caption and picture only after their page has its final size.
    const auto settle = [&] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->TimerResize->isActive(); }, 5000));
    };
    const auto expectWhole = [&](QWidget *root, const std::string &where) {
        for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
            // Buttons on other pages and sheets are hidden and may not have been laid out yet;
            // they are checked when their page is current.
            if (!button->isVisible())
                continue;
            // A button without a caption is reported by its hint, so that a failure still says
            // which one it is.
            const std::string name = button->text().isEmpty() ? button->toolTip().toStdString()
                                                              : button->text().toStdString();
            EXPECT_EQ(cutOf(button, root), "") << where << ": " << name;
        }
    };
    settle();
    SCOPED_TRACE(std::to_string(form->width()) + "x" + std::to_string(form->height()));
    for (int sheet = 0; sheet < sheets->count(); ++sheet) {
        form->PageControl->setCurrentIndex(0);
        sheets->setCurrentIndex(sheet);
        settle();
        expectWhole(form->PageControl, "add sheet " + std::to_string(sheet));
    }
    // Starts at page 1 because page 0 was covered sheet by sheet above.
    for (int page = 1; page < form->PageControl->count(); ++page) {
        form->PageControl->setCurrentIndex(page);
        settle();
        expectWhole(form->PageControl, "page " + std::to_string(page));
    }
    expectWhole(form->PanelRight, "player");
}

TEST(QtTranslations, StandardDialogsSpeakRussian) {
    WidgetTestApp(Platform::XServer);
    // The missing folder is tried first, while nothing has been loaded by this test: it must
    // report failure and must not stop the proper load that follows.
    EXPECT_FALSE(LoadQtTranslations("/no/such/folder"));
    ASSERT_TRUE(LoadQtTranslations());
    // Asks Qt for the caption of the standard Cancel button under the context Qt itself uses, so
    // this checks the installed translation and not a text of the program.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Отмена");
}

} // namespace
