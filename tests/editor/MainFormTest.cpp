// The main window under a display server: the start-up chain, the close question, the shortcuts,
// the player drawing its slide, and pictures of the window for a look by eye.

#include "editor/MainForm.h"
#include "tests/support/MainWindowStart.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCommandLinkButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "core/ZelFormUtils.h"
#include "core/ZelUtils.h"
#include "editor/EditorRules.h"
#include "editor/FrameStart.h"
#include "editor/projectcommands/ProjectDialogs.h"
#include "editor/settings/FormSettings.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/LayerBackground.h"
#include "layers/LayerImage.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/audio/AudioOutput.h"
#include "platform/settings/SettingsKey.h"
#include "project/LayerRoutines.h"
#include "project/ProjectDocument.h"
#include "project/SlideShowSettings.h"
#include "project/TrackList.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/DamagedProjects.h"
#include "tests/support/FakeProjectHost.h"
#include "tests/support/ScriptedProjectFiles.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "timeline/TimeLine.h"
#include "widgets/CommonDialogs.h"
#include "widgets/PanelEngine3D.h"
#include "widgets/TerminationWatch.h"
#include "widgets/ThumbnailView.h"
#include "widgets/ZelMessageDialog.h"

namespace {

// Runs the real main window with scripted dialogs and project files in place of the user. A test
// sets the answers first, gets a window from started(), triggers its commands and then reads what
// the script recorded. The settings folder is declared first and so is removed last, after the
// objects that point into it.
class MainFormTest : public testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        // Backups and the file association go to this test's own data folder.
        setenv("XDG_DATA_HOME", settings.Folder.filePath("data").toStdString().c_str(), 1);
        // This writes through the reference to dialogs.DefaultButton, so a message box without an
        // answer of its own gets "no".
        messageAnswer = idNo;
        // Progress windows run their jobs as in the program; the first-save hint is accepted.
        dialogs.OnExec = [this](QDialog &dialog) {
            // A progress window has to be executed for its job to run; a canned result would leave
            // loads and saves undone.
            if (dynamic_cast<TFormProgress *>(&dialog))
                return dialog.exec();
            if (dynamic_cast<TFormFirstSave *>(&dialog))
                return int(QDialog::Accepted);
            // Without a hook the dialog is never opened and gives 0, which equals
            // QDialog::Rejected, so an unexpected dialog counts as cancelled and cannot hang the
            // test.
            return execDialog ? execDialog(dialog) : 0;
        };
    }
    // A window through its start-up chain.
    std::unique_ptr<TMainForm> started(QStringList arguments = {},
                                       std::function<void(TMainForm &)> beforeShow = {}) {
        // The window gets pointers to the fixture's scripts, so it must be destroyed before the
        // fixture. A window held in a local variable of the test is.
        auto form = std::make_unique<TMainForm>(
            arguments, TMainFormOptions{.Dialogs = &dialogs,
                                        .Files = &files,
                                        .PlayerWindow = PlayerWindowOfTheDisplay()});
        // The backup has to go before showNormal(), since the start-up chain would otherwise offer
        // to restore it. The beforeShow hook runs at the same point, for changes the chain should
        // already see.
        form->ActionsProject->DeleteBackupProject();
        if (beforeShow)
            beforeShow(*form);
        form->resize(1104, 700);
        form->showNormal();
        // Only an expectation, because a function that returns a value cannot use ASSERT. After a
        // timeout the test still gets the window.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000));
        return form;
    }
    TempSettingsFile settings;
    TScriptedUserDialogs dialogs;
    TScriptedProjectFiles files;
    // Short names for two members of dialogs. They are references, so they must stay declared
    // below it, and clearing messages clears the script's own list.
    std::vector<std::string> &messages = dialogs.Messages;
    int &messageAnswer = dialogs.DefaultButton;
    // Modal windows other than progress windows and the first-save hint, in place of the user.
    std::function<int(QDialog &)> execDialog;
};

} // namespace

TEST_F(MainFormTest, StartUpChainShowsTheStartPageAndEnablesTheWindow) {
    // The path does not exist, so the chain reports it once and falls back to the start page with
    // an empty first slide, just as it would without an argument.
    auto form = started({"/no/such/project.qlvp"});
    EXPECT_EQ(messages, std::vector<std::string>{"Файл проекта не найден."});
    EXPECT_TRUE(form->FrameStart->isVisible());
    EXPECT_FALSE(form->PanelMain->isVisible());
    EXPECT_TRUE(form->IsFirstRun);
    EXPECT_TRUE(form->ActionsStoryBoard->FirstSlideEmpty);
}

// With the start page switched off the window opens on the browser with the strip's two mode
// buttons, as after the start page is put away.
TEST_F(MainFormTest, WithoutTheStartPageTheStripModeButtonsShow) {
    {
        // The inner scope closes the key before the window is made and reads the setting.
        platform::settings::TSettingsKey key;
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        key.WriteBool("FormStart", false);
    }
    auto form = started();
    EXPECT_FALSE(form->FrameStart->isVisible());
    ASSERT_TRUE(form->PanelMain->isVisible());
    EXPECT_TRUE(form->ButtonModeStoryboard->isVisible());
    EXPECT_TRUE(form->ButtonModeTimeLine->isVisible());
    EXPECT_TRUE(form->ButtonModeStoryboard->isChecked()) << "the story board is the mode shown";
}

// "Настройки проекта" opened from the window shows every caption of its pages whole.
TEST_F(MainFormTest, ProjectSettingsShowEveryCaptionWhole) {
    auto form = started();
    std::vector<std::string> cut;
    bool shown = false;
    // Called in place of the user when the command opens a dialog. Dialogs of another class are
    // refused with 0, and then shown stays false and the test fails.
    execDialog = [&](QDialog &dialog) {
        auto *settings = dynamic_cast<TFormSettings *>(&dialog);
        if (!settings)
            return 0;
        // exec() blocks, so the measuring is queued first and runs in the dialog's event loop. The
        // dialog is the timer's context object: if it is destroyed early, the lambda is not
        // called. The pointer is captured by value, the test's variables by reference.
        QTimer::singleShot(0, settings, [&, settings] {
            shown = true;
            for (int page = 0; page < 3; ++page) {
                settings->ShowPage(page);
                // Lets the layout of the page just chosen settle, so that the widths measured
                // below are the final ones. Labels of the other pages are not visible and are
                // passed over.
                QCoreApplication::processEvents();
                for (QLabel *label : settings->findChildren<QLabel *>())
                    if (label->isVisible() && !label->wordWrap() &&
                        label->fontMetrics().horizontalAdvance(label->text()) >
                            label->contentsRect().width())
                        cut.push_back(label->text().toStdString());
            }
            // Ends exec() below, which lets the triggered command return.
            settings->reject();
        });
        return settings->exec();
    };
    form->Action("ItemSettings2")->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(cut, std::vector<std::string>{});
}

TEST_F(MainFormTest, ProjectOnTheCommandLineOpensWithoutTheStartPage) {
    const std::string path = settings.Folder.filePath("show.qlvp").toStdString();
    // The content does not matter, since OnLoad answers in place of the reader. The file only has
    // to exist, or the chain would report it as not found.
    std::ofstream(path) << "x";
    files.OnLoad = [](const std::string &, TSlideContainer *, const TShowReadOptions &) {
        return TDocumentResult{true, {}};
    };
    auto form = started({QString::fromStdString(path)});
    EXPECT_EQ(files.Loaded, std::vector<std::string>{path});
    EXPECT_FALSE(form->FrameStart->isVisible());
    EXPECT_TRUE(form->PanelMain->isVisible());
    EXPECT_FALSE(form->ActionsProject->IsModified());
}

// A run that made a backup of its modified project and then died: the backup and its registry
// record stay behind. Stored gives the project a file first.
void leaveCrashedRun(const std::string &stored) {
    // The project runs on a fake host without a window, but with the real file class, so that a
    // real backup lands on disk for the next window to find.
    TFakeProjectHost host;
    TScriptedUserDialogs dialogs;
    TProjectDocumentFiles files;
    TActionsProject project(host, dialogs, files);
    project.Initialize();
    project.NewProject();
    if (!stored.empty()) {
        // With the file name already set, SaveProject(false, false) writes to it without asking
        // for a name. The show is saved before the two slides are added, so only the backup holds
        // them.
        project.ProjectFile = stored;
        ASSERT_TRUE(project.SaveProject(false, false)) << project.LastError;
    }
    // Changes to the show are made between beginLock and endLock, and each beginLock needs its
    // endLock.
    SlideContainer->beginLock();
    // Two slides join the one that NewProject made. The restored show therefore has 3, the number
    // the start-up cases expect.
    for (double length : {3.0, 4.0}) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = length;
        SlideContainer->AddSlide(std::move(slide));
    }
    SlideContainer->endLock();
    project.SetModified(true);
    project.CreateBackupProject();
    // The project is destroyed without DeleteBackupProject(), so the file and its record stay as
    // after a crash.
    ASSERT_FALSE(project.BackupFile.empty());
}

namespace {

// Two slides with a background each and a music track, saved as the editor saves them.
void saveTwoSlideProject(const std::string &file, const std::string &music) {
    // The show is a global that a window normally creates. This helper runs before the test's
    // first window, so it makes one when there is none.
    if (!SlideContainer)
        SlideContainer = std::make_unique<TSlideContainer>();
    SlideContainer->beginLock();
    SlideContainer->Clear();
    for (int i = 0; i < 2; ++i) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = 2;
        slide->Add(std::make_unique<TLayerBackground>());
        SlideContainer->AddSlide(std::move(slide));
    }
    SlideContainer->endLock();
    std::ofstream(music) << "x"; // only its name is saved
    TTrackList tracks, voice;
    auto track = std::make_unique<TMusicTrack>(&tracks);
    track->FileName = music;
    track->Duration = track->CutEnd = 4000;
    tracks.AddTrack(std::move(track));
    TSlideShowSettings showSettings;
    TShowWriteOptions options;
    options.MusicTracks = &tracks;
    // The voice list is passed although it is empty.
    options.VoiceTracks = &voice;
    options.Settings = &showSettings;
    // Without embedding, the project refers to the music by its file name. A test can then delete
    // the music file and see the loss noticed on opening.
    options.EmbedFiles = false;
    const TDocumentResult saved = SaveSlideShowToFile(file, options);
    ASSERT_TRUE(saved.Ok) << saved.Error;
    // The show is emptied again, so slides that a test sees later can come only from loading the
    // file.
    SlideContainer->beginLock();
    SlideContainer->Clear();
    SlideContainer->endLock();
}

// Lists each entry as its path and size, with 0 for anything that is not a regular file. Sorting
// is needed because directory_iterator gives no fixed order. Comparing two listings shows added,
// removed and resized files, but not a change that keeps the size.
std::vector<std::string> folderListing(const std::string &folder) {
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().string() + " " +
                        std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// One changed byte or a broken element used to open as an empty show; each damaged copy of a
// good project is refused with the message, and nothing is written beside it.
TEST_F(MainFormTest, DamagedProjectsAreRefusedWhenOpened) {
    const std::string folder = settings.Folder.filePath("damaged").toStdString();
    std::filesystem::create_directories(folder);
    const std::string good = folder + "/good.qlvp", project = folder + "/show.qlvp";
    saveTwoSlideProject(good, folder + "/music.wav");
    for (const TDamagedProject &damaged : DamagedCopiesOf(good)) {
        SCOPED_TRACE(damaged.Name);
        // The temporary stream is closed at the end of this statement, so the damaged bytes are on
        // disk before the listing and the window look at them.
        std::ofstream(project, std::ios::binary | std::ios::trunc) << damaged.Bytes;
        const std::vector<std::string> before = folderListing(folder);
        messages.clear();
        auto form = started({QString::fromStdString(project)});
        EXPECT_EQ(messages, std::vector<std::string>{"Не удалось открыть файл как проект, "
                                                     "возможно он имеет неверный формат или "
                                                     "поврежден."});
        EXPECT_EQ(form->ActionsProject->ProjectFile, "");
        // The one slide is the empty one of a new show. Two would mean that part of the damaged
        // project came through.
        EXPECT_EQ(SlideContainer->Count(), 1);
        form->close();
        // The window is destroyed before the folder is listed again, so files written during
        // closing or teardown are caught as well.
        form.reset();
        EXPECT_EQ(folderListing(folder), before);
    }
}

// The reader leaves out a music track whose file is gone; the editor says which when it opens.
TEST_F(MainFormTest, MusicGoneFromAProjectIsNamedWhenItOpens) {
    const std::string project = settings.Folder.filePath("music.qlvp").toStdString();
    const std::string music = settings.Folder.filePath("song.mp3").toStdString();
    saveTwoSlideProject(project, music);
    // Removed only after saving, so the project still names the track when the window opens it.
    std::filesystem::remove(music);
    auto form = started({QString::fromStdString(project)});
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Эти файлы музыки не найдены, они убраны из проекта:\n" + music});
    EXPECT_EQ(form->ActionsProject->ProjectFile, project);
    EXPECT_EQ(SlideContainer->Count(), 2);
}

TEST_F(MainFormTest, StartUpChainOpensWhatTheRunBeforeLeft) {
    const std::string stored = settings.Folder.filePath("stored.qlvp").toStdString();
    const std::string fresh = GetAppDataFolder() + "LastProject.backup";
    // The first fields set up what the earlier run left and how the user answers. The fields from
    // projectFile on are what the window must show afterwards.
    struct Case {
        const char *what;
        bool crashedStored, crashedUntitled, cancelLoad;
        int answer;
        std::string projectFile;
        bool modified, startPage, backupKept;
        int slides;
    };
    // A stored project answered with yes comes back under its own name, marked as modified, with 3
    // slides, and its backup stays. A load that was stopped leads to the start page with 1 slide
    // but also keeps the backup, so the work can still be restored. Only the answer "no" removes
    // it.
    const Case cases[] = {
        {"nothing left", false, false, false, idYes, "", false, true, false, 1},
        {"stored project, yes", true, false, false, idYes, stored, true, false, true, 3},
        {"untitled project, yes", false, true, false, idYes, "", true, false, true, 3},
        {"untitled project, load stopped", false, true, true, idYes, "", false, true, true, 1},
        {"untitled project, no", false, true, false, idNo, "", false, true, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts without the data folder and the stored project, so no backup from the
        // case before can be found.
        std::filesystem::remove_all(GetAppDataFolder());
        std::filesystem::remove(stored);
        if (c.crashedStored)
            leaveCrashedRun(stored);
        if (c.crashedUntitled)
            leaveCrashedRun("");
        // The backup of a stored project lies beside it as stored.backup, that of an untitled one
        // in the data folder.
        const std::string backup =
            c.crashedStored ? settings.Folder.filePath("stored.backup").toStdString() : fresh;
        messages.clear();
        messageAnswer = c.answer;
        // With no hook set, the files are really read, which the cases that restore a backup
        // depend on.
        files.OnLoad = nullptr;
        if (c.cancelLoad)
            files.OnLoad = [](const std::string &, TSlideContainer *,
                              const TShowReadOptions &options) {
                // Sets the cancel flag from inside the load, as a user stopping it would, and
                // returns an empty result. The window has to take this as stopped and not as a
                // damaged file, so no second message may appear.
                options.Progress->Cancel->store(true);
                return TDocumentResult{};
            };
        // The window is made here and not by started(), which would delete the very backup that
        // the case is about.
        auto form = std::make_unique<TMainForm>(
            QStringList(), TMainFormOptions{.Dialogs = &dialogs,
                                            .Files = &files,
                                            .PlayerWindow = PlayerWindowOfTheDisplay()});
        form->resize(1104, 700);
        form->showNormal();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000));
        EXPECT_EQ(messages.size(), c.crashedStored || c.crashedUntitled ? 1u : 0u);
        EXPECT_EQ(form->ActionsProject->ProjectFile, c.projectFile);
        EXPECT_EQ(form->ActionsProject->IsModified(), c.modified);
        EXPECT_EQ(form->FrameStart->isVisible(), c.startPage);
        EXPECT_EQ(SlideContainer->Count(), c.slides);
        if (c.crashedStored || c.crashedUntitled) {
            EXPECT_EQ(std::filesystem::exists(backup), c.backupKept);
        }
        form->ActionsProject->SetModified(false);
    }
}

TEST_F(MainFormTest, CloseQuestionDecidesAboutTheBackup) {
    // saveSucceeds concerns only the project file. In the cancel and "no" rows nothing is saved,
    // so its value has no effect there.
    struct Case {
        const char *what;
        int answer;
        bool saveSucceeds, closes, backupKept;
    };
    const Case cases[] = {
        {"cancel", idCancel, true, false, true},
        {"no", idNo, true, true, false},
        {"yes, save fails", idYes, false, false, true},
        {"yes, saved", idYes, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto form = started();
        TActionsProject &project = *form->ActionsProject;
        // Writing the backup succeeds in every case, so only the save of the project itself fails
        // when saveSucceeds is false. Nothing is written to disk here; the backup file is placed
        // by hand below.
        files.OnSave = [&](const std::string &path) {
            return TDocumentResult{path == project.BackupFileName() || c.saveSucceeds, {}};
        };
        project.ProjectFile = settings.Folder.filePath("a.qlvp").toStdString();
        const std::string backup = project.BackupFileName();
        std::filesystem::create_directories(std::filesystem::path(backup).parent_path());
        std::ofstream(backup) << "x";
        // Naming the file as the project's current backup makes the closing code responsible for
        // it.
        project.BackupFile = backup;
        project.SetModified(true);
        dialogs.Buttons = {c.answer}; // the save question
        QCloseEvent event;
        // The event is sent directly, so the window's decision can be read from isAccepted(). The
        // backup must be gone exactly in the cases where the window accepts to close with its
        // changes dealt with.
        QApplication::sendEvent(form.get(), &event);
        EXPECT_EQ(event.isAccepted(), c.closes);
        EXPECT_EQ(std::filesystem::exists(backup), c.backupKept);
        // In the cases that refuse to close, the project is still modified and has its backup.
        // Both are cleared so that the next case starts clean.
        project.SetModified(false);
        project.DeleteBackupProject();
    }
}

// SIGTERM (kill, logout, shutdown) ends the editor without waiting for anybody, also after the
// sound output started (its library once caught the signal for a queue nothing read) and with a
// settings file of random bytes: no question and no save dialog for a new project with changes;
// the crash backup keeps them for the next start.
TEST_F(MainFormTest, TerminationSignalEndsWithoutQuestionsAndKeepsTheBackup) {
    std::filesystem::create_directories(std::filesystem::path(settings.FileName).parent_path());
    {
        std::ofstream noise(settings.FileName, std::ios::binary);
        // The fixed seed gives the same 4096 bytes on every run, so a failure can be repeated. The
        // scope closes the file before the window reads it.
        std::mt19937 bytes(7);
        for (int i = 0; i < 4096; ++i)
            noise.put(char(bytes()));
    }
    auto form = started();
    std::string soundError;
    platform::audio::startDeviceOutput(&soundError);
    TActionsProject &project = *form->ActionsProject;
    // Declared after the window that its callback uses, so it is destroyed first and cannot call
    // into a window that is gone.
    const TTerminationWatch watch([&] { form->EndOnTermination(); });
    ASSERT_TRUE(project.ProjectFile.empty());
    project.SetModified(true);
    size_t asked = 0;
    // Counts every message from here on. The fixture would answer a question by itself, so without
    // the count a forbidden question would pass unseen.
    dialogs.OnMessage = [&](const std::string &) { ++asked; };
    // A dialog that is open when the signal comes is cancelled, not waited for.
    bool dialogEnded = false;
    // Two nested timers set the order. The outer one opens a modal dialog once the wait below runs
    // the event loop; the inner one raises the signal when the dialog's own loop is running.
    // exec() returns only if the termination code ends the dialog.
    QTimer::singleShot(0, [&] {
        QDialog open(form.get());
        open.setModal(true);
        QTimer::singleShot(0, [] { ASSERT_EQ(::raise(SIGTERM), 0); });
        open.exec();
        dialogEnded = true;
    });

    // Both parts are needed: the dialog has returned and the window is hidden. Either one alone
    // could be true while the ending is still under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogEnded && !form->isVisible(); }, 10000));
    EXPECT_EQ(asked, 0u);
    EXPECT_TRUE(dialogs.SaveCaptions.empty()) << "a save dialog waited for nobody";
    // The changes count as unsaved still, because a backup is not a save. The backup must exist
    // and load as a show.
    EXPECT_TRUE(project.IsModified());
    ASSERT_EQ(project.BackupFile, project.BackupFileName());
    EXPECT_TRUE(std::filesystem::exists(project.BackupFile));
    TSlideContainer backup;
    EXPECT_TRUE(LoadSlideShowFromFile(project.BackupFile, &backup, {}));
    project.SetModified(false);
    project.DeleteBackupProject();
}

// The window's show becomes slides of these lengths, each with its cell.
void showOf(TMainForm &form, std::initializer_list<double> lengths) {
    // The steps after this one build on each other: the new slides are added first and the old
    // slide 0 is deleted last, so the show is not empty in between. FirstSlideEmpty is cleared
    // before UpdateAttachSlides makes the cells, because the first slide is now a real one. For
    // {3, 4} the result is two slides and two cells.
    form.FrameStart->HideFrame();
    SlideContainer->beginLock();
    for (double length : lengths) {
        auto slide = std::make_unique<TSlide>();
        slide->mTimeLength = length;
        SlideContainer->AddSlide(std::move(slide));
    }
    SlideContainer->DeleteSlide(0);
    SlideContainer->endLock();
    form.ActionsStoryBoard->FirstSlideEmpty = false;
    form.ActionsStoryBoard->UpdateAttachSlides(false);
}

// The lengths stand for the slides' identity and order, so the tests give each slide a different
// length.
std::vector<double> slideLengths() {
    std::vector<double> lengths;
    for (int i = 0; i < SlideContainer->Count(); ++i)
        lengths.push_back(SlideContainer->GetItems(i)->mTimeLength);
    return lengths;
}

TEST_F(MainFormTest, PasteUndoAndRedoThroughTheWindow) {
    auto form = started();
    showOf(*form, {3.0, 4.0});
    // Kept to compare the address after undo: a restored show may not replace slides that did not
    // change.
    TSlide *first = SlideContainer->GetItems(0);
    // Only the second cell is selected, so the copy takes the 4-second slide.
    form->TimeLine->FrameList().GetItem(1)->SetSelectRaw(true);
    form->Action("ItemCopySlide")->trigger();
    // With no selection and no current cell, the paste puts the copy at the end, where redo is
    // later seen to bring back the 4-second slide at index 2.
    form->TimeLine->DeselectAll(-1);
    form->TimeLine->SetFrameIndex(-1);
    form->Action("ItemPasteSlide")->trigger();
    ASSERT_EQ(SlideContainer->Count(), 3);
    EXPECT_EQ(form->TimeLine->FrameList().Count(), 3);
    EXPECT_TRUE(form->Action("ItemUndo")->isEnabled());
    EXPECT_TRUE(form->ButtonTimeLineUndo->isEnabled());
    EXPECT_FALSE(form->ButtonTimeLineRedo->isEnabled());

    form->Action("ItemUndo")->trigger();
    ASSERT_EQ(SlideContainer->Count(), 2);
    EXPECT_EQ(SlideContainer->GetItems(0), first) << "an unchanged slide keeps its object";
    EXPECT_EQ(form->TimeLine->FrameList().Count(), 2);
    // The cell must point to the same slide object as the show. A cell left with an old pointer
    // would refer to a deleted slide.
    EXPECT_EQ(form->TimeLine->FrameList().GetItem(0)->DataPointer, first);
    EXPECT_TRUE(form->ButtonTimeLineRedo->isEnabled());

    form->Action("ItemRedo")->trigger();
    ASSERT_EQ(SlideContainer->Count(), 3);
    EXPECT_DOUBLE_EQ(SlideContainer->GetItems(2)->mTimeLength, 4);
    EXPECT_EQ(form->TimeLine->FrameList().Count(), 3);
    EXPECT_FALSE(form->ButtonTimeLineRedo->isEnabled());
}

TEST_F(MainFormTest, CutTakesTheSelectedSlidesAwayInOneUndoStep) {
    auto form = started();
    showOf(*form, {3.0, 4.0, 5.0});
    form->TimeLine->DeselectAll(-1);
    form->TimeLine->FrameList().GetItem(1)->SetSelectRaw(true);
    form->Action("ItemCutSlide")->trigger();
    // The middle slide of 3, 4 and 5 seconds is gone, and the clipboard holds its own slide of 4
    // seconds.
    EXPECT_EQ(slideLengths(), (std::vector<double>{3.0, 5.0}));
    EXPECT_EQ(form->TimeLine->FrameList().Count(), 2);
    ASSERT_EQ(form->ActionsProject->ClipboardSlides.size(), 1u);
    EXPECT_DOUBLE_EQ(form->ActionsProject->ClipboardSlides[0]->mTimeLength, 4.0);

    form->Action("ItemUndo")->trigger();
    EXPECT_EQ(slideLengths(), (std::vector<double>{3.0, 4.0, 5.0})) << "copy and delete: one step";
    EXPECT_EQ(form->TimeLine->FrameList().Count(), 3);

    // Nothing selected: nothing copied, nothing deleted.
    form->TimeLine->DeselectAll(-1);
    // The clipboard has to keep the 4-second slide from the cut before, so an empty cut must not
    // clear it.
    form->Action("ItemCutSlide")->trigger();
    EXPECT_EQ(SlideContainer->Count(), 3);
    EXPECT_DOUBLE_EQ(form->ActionsProject->ClipboardSlides[0]->mTimeLength, 4.0);
}

TEST_F(MainFormTest, NewSlidesTakeTheProjectsDefaults) {
    auto form = started();
    showOf(*form, {3.0, 4.0});
    // A reference, so the new defaults go into the project itself and not into a copy. Inside this
    // test the name hides the fixture's settings.
    TSlideShowSettings &settings = form->ActionsProject->Settings;
    settings.DefaultTimeLength = 9;
    settings.DefaultAnimationLength = 3;
    // The empty slide goes in after the selected one. With slide 0 selected it lands at index 1
    // and the 4-second slide moves to index 2.
    form->TimeLine->SelectFrame(0, false, false);
    form->Action("ItemInsertEmpty1")->trigger();
    ASSERT_EQ(SlideContainer->Count(), 3);
    EXPECT_DOUBLE_EQ(SlideContainer->GetItems(1)->mTimeLength, 9);
    EXPECT_DOUBLE_EQ(SlideContainer->GetItems(1)->mAnimationLength, 3);
}

// The placing dialog's "Применить ко всем слайдам" refits the photo of every slide, a wide one and
// a tall one, as its mode says, in one undo step.
TEST_F(MainFormTest, PlacingModeAppliedToAllSlidesRefitsEveryPhoto) {
    // Mode 1 fits both photos, mode 2 fills the screen with both, and mode 3 fills it with the
    // wide one but fits the tall one.
    struct Case {
        int radio; // 1..3
        bool fillWide, fillTall;
    };
    auto form = started();
    TActionsProject &project = *form->ActionsProject;
    for (const Case c : {Case{1, false, false}, Case{2, true, true}, Case{3, true, false}}) {
        SCOPED_TRACE(c.radio);
        // The player draws the show meanwhile: it is emptied by the window, never replaced.
        project.NewProject();
        // Only the first two of the three slides get a photo, so the command also meets a slide
        // without one.
        showOf(*form, {5.0, 5.0, 5.0});
        const std::pair<uint32_t, uint32_t> sizes[] = {{800, 200}, {200, 800}};
        std::vector<TLayer *> photos;
        for (int i = 0; i < 2; ++i) {
            auto layer = std::make_unique<TZelLayerImage>();
            layer->mWidth = sizes[i].first;
            layer->mHeight = sizes[i].second;
            // The plain pointer is taken before the layer is moved into its slide. It stays usable
            // as long as the slide keeps the layer.
            photos.push_back(layer.get());
            // The render thread reads the show too, so the layer is added under the lock, which is
            // held only for this one change.
            SlideContainer->beginLock();
            SlideContainer->GetItems(i)->Add(std::move(layer));
            SlideContainer->endLock();
        }
        // Building the slides must not count; after this the history may hold just the step made
        // by the command.
        project.HistoryManager->Clear();
        // The dialog is neither shown nor executed: its controls are set and OK is clicked, which
        // leaves the result in result(). Casting to a reference throws for a dialog of any other
        // class, so a wrong dialog fails the test.
        execDialog = [&](QDialog &dialog) {
            auto &fit = dynamic_cast<TFormFitSettings &>(dialog);
            QRadioButton *radios[] = {fit.RadioButtonMode1, fit.RadioButtonMode2,
                                      fit.RadioButtonMode3};
            radios[c.radio - 1]->setChecked(true);
            fit.CheckBoxAllSlides->setChecked(true);
            fit.ButtonOK->click();
            return dialog.result();
        };
        form->Action("ItemPhotoPlacementSettings")->trigger();
        // The radio buttons count from 1 and the modes from 0, so radio 3 stands for mode value 2.
        EXPECT_EQ(project.FitPhotosMode, TFitPhotosMode(c.radio - 1));
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            // The expected rectangle comes from the same placing functions, applied to a layer of
            // the same size that is in no slide, so the player cannot touch it.
            TZelLayerImage expected;
            expected.mWidth = sizes[i].first;
            expected.mHeight = sizes[i].second;
            (i == 0 ? c.fillWide : c.fillTall) ? FillLayerToScreen(0, &expected, 1)
                                               : FitLayerToScreen(0, &expected, 1);
            const TKeyFrame *placed = photos[size_t(i)]->mKeyFrames.GetItems(0);
            const TKeyFrame *wanted = expected.mKeyFrames.GetItems(0);
            // The player may draw the slide meanwhile and apply the placement, which clears the
            // flag; the placed rectangle stays.
            ASSERT_TRUE(wanted->IsFoundNewPosition);
            EXPECT_FLOAT_EQ(placed->NewPosition.Left, wanted->NewPosition.Left);
            EXPECT_FLOAT_EQ(placed->NewPosition.Top, wanted->NewPosition.Top);
            EXPECT_FLOAT_EQ(placed->NewPosition.Right, wanted->NewPosition.Right);
            EXPECT_FLOAT_EQ(placed->NewPosition.Bottom, wanted->NewPosition.Bottom);
        }
        // One step for all slides, so a single undo takes the whole command back.
        EXPECT_EQ(project.HistoryManager->Count(), 1);
    }
    project.NewProject();
}

// The captions of a shown window that its controls cut: a one-line caption narrower than it
// needs, or a command-link note lower than its wrapped lines.
std::vector<std::string> cutCaptions(const QWidget &Window) {
    // Both loops pass over controls that are hidden or have no text. Labels with word wrap are
    // left out, because their text may take more lines instead of more width.
    std::vector<std::string> cut;
    for (const QAbstractButton *button : Window.findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        // An ordinary button is whole when it is at least as wide as its size hint. A command link
        // wraps its note, so its width says nothing; its height is compared with the height that
        // its text needs at the present width.
        const bool whole = qobject_cast<const QCommandLinkButton *>(button)
                               ? button->height() >= button->heightForWidth(button->width())
                               : button->width() >= button->sizeHint().width();
        if (!whole)
            cut.push_back(button->text().toStdString());
    }
    for (const QLabel *label : Window.findChildren<QLabel *>())
        if (label->isVisible() && !label->wordWrap() && !label->text().isEmpty() &&
            label->width() < label->sizeHint().width())
            cut.push_back(label->text().toStdString());
    return cut;
}

TEST_F(MainFormTest, ProjectDialogsOwnedByTheWindowShowEveryCaptionWhole) {
    auto form = started();
    for (const char *command : {"ActionProportions", "ItemPhotoPlacement"}) {
        SCOPED_TRACE(command);
        // The starting entry makes the comparison below fail when the command opens no dialog or
        // the dialog is never exposed.
        std::vector<std::string> cut{"(not shown)"};
        int width = 0;
        execDialog = [&](QDialog &dialog) {
            // The dialog is shown without exec(), so it is measured and closed here without a
            // nested modal loop. The command then sees it as rejected and changes nothing.
            dialog.show();
            if (QTest::qWaitForWindowExposed(&dialog))
                cut = cutCaptions(dialog);
            width = dialog.width();
            dialog.close();
            return int(QDialog::Rejected);
        };
        form->Action(command)->trigger();
        EXPECT_EQ(cut, std::vector<std::string>{}) << "dialog width " << width;
    }
    // The first-save hint, owned by the window as the save command owns it.
    TFormFirstSave hint(form.get());
    hint.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hint));
    EXPECT_EQ(cutCaptions(hint), std::vector<std::string>{}) << "hint width " << hint.width();
}

namespace {

// What the user sees of a ratio button's picture: how many pixels of the area left of the
// caption are drawn in the button's text colour, and how far that colour stands from the
// button's ground just outside the picture, in grey levels.
struct PictureSeen {
    int strokes = 0;
    int contrast = 0;
};

// Works on a picture of the whole dialog, in three steps: find the icon's area in dialog
// coordinates, count the pixels near the text colour, and take one corner pixel as the ground. The
// dialog has to be exposed before the call.
PictureSeen ratioPictureSeen(QCommandLinkButton &button) {
    // The dialog as shown: a button that is not pressed paints no ground of its own.
    QWidget &dialog = *button.window();
    const QImage shot = dialog.grab().toImage();
    const QColor text = button.palette().color(QPalette::ButtonText);
    // The picture stands at the button's left margin, above and left of nothing but its ground.
    const QRect area = QRect(button.mapTo(&dialog, QPoint(5, 8)),
                             QSize(button.iconSize().width() + 6, button.iconSize().height() + 6))
                           .intersected(shot.rect());
    PictureSeen seen;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The distance is the largest difference in one channel, and below 60 a pixel counts
            // as a stroke. For black text, (50, 50, 50) has distance 50 and counts, (70, 0, 0) has
            // 70 and does not. This also takes in edge pixels that smoothing made a little paler.
            const int off =
                std::max({std::abs(c.red() - text.red()), std::abs(c.green() - text.green()),
                          std::abs(c.blue() - text.blue())});
            seen.strokes += off < 60 ? 1 : 0;
        }
    const QRgb ground = shot.pixel(area.topLeft()); // two pixels above and left of the picture
    // qGray weighs the channels by brightness, so the result lies between 0, where text and ground
    // look equally bright, and 255 for black on white.
    seen.contrast = std::abs(qGray(ground) - qGray(text.rgb()));
    return seen;
}

} // namespace

// The 16:9 and 4:3 pictures of the proportions dialog are drawn in the buttons' text colour, so
// they stand out from the button in the light and the dark look alike.
TEST_F(MainFormTest, ProportionPicturesStandOutInEitherLook) {
    auto form = started();
    for (const char *look : {"ItemSkinBlack", "ItemSkinBlue"}) {
        SCOPED_TRACE(look);
        // The look is switched in the open window before the dialog is made, so the second round
        // also shows that the pictures follow a change of look.
        form->Action(look)->trigger();
        std::vector<PictureSeen> seen;
        execDialog = [&](QDialog &dialog) {
            auto *ratio = dynamic_cast<TFormRatio *>(&dialog);
            // Another dialog leaves seen empty, and the size check below then fails.
            if (!ratio)
                return int(QDialog::Rejected);
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            for (QCommandLinkButton *button : {ratio->ButtonRatio1, ratio->ButtonRatio2})
                seen.push_back(ratioPictureSeen(*button));
            dialog.close();
            return int(QDialog::Rejected);
        };
        form->Action("ActionProportions")->trigger();
        // The hook refers to the seen list of this round and is removed before that list goes out
        // of scope.
        execDialog = nullptr;
        ASSERT_EQ(seen.size(), 2u);
        for (const PictureSeen &s : seen) {
            // A 44-pixel-wide frame drawn with a 2-pixel pen: well over a hundred pixels.
            EXPECT_GT(s.strokes, 150);
            // Enough strokes alone could still be text-coloured pixels on a ground of nearly the
            // same brightness, so the contrast is checked separately.
            EXPECT_GT(s.contrast, 100);
        }
    }
}

TEST_F(MainFormTest, TheFileMenuKeepsThePlainTemplateSaveUnshown) {
    auto form = started();
    form->FrameStart->HideFrame();
    QMenu *fileMenu = nullptr;
    for (QAction *action : form->menuBar()->actions())
        if (action->text() == "Файл")
            fileMenu = action->menu();
    ASSERT_NE(fileMenu, nullptr);
    // popup() returns at once, while exec() would wait for the user to choose an item.
    fileMenu->popup(form->mapToGlobal(QPoint(10, 30)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fileMenu));
    std::vector<std::string> shown;
    // Only visible items are gathered, so an action that sits in the menu but is hidden counts as
    // not shown.
    for (const QAction *item : fileMenu->actions())
        if (item->isVisible() && !item->isSeparator())
            shown.push_back(item->text().toStdString());
    fileMenu->close();
    const auto has = [&](const std::string &caption) {
        return std::find(shown.begin(), shown.end(), caption) != shown.end();
    };
    EXPECT_TRUE(has("Сохранить проект как шаблон слайд-шоу..."));
    EXPECT_TRUE(has("Сохранить проект для переноса на другой ПК"));
    EXPECT_FALSE(has("Сохранить проект как шаблон"));
    // Unshown, the command is still the window's.
    EXPECT_NE(form->Action("ItemSaveAsTemplate"), nullptr);
}

TEST_F(MainFormTest, ANewProjectIsNoShowTemplate) {
    auto form = started();
    form->FrameStart->HideFrame();
    ASSERT_EQ(form->TimeLine->FrameList().Count(), 0); // only the cell that adds photos
    bool dialogShown = false;
    execDialog = [&](QDialog &) {
        dialogShown = true;
        return int(QDialog::Rejected);
    };
    // Messages from the start-up chain are dropped, so the list holds only what the command says.
    messages.clear();
    // The check for enough slides comes before any dialog: the hook must not be called and the
    // message must be the only one.
    form->Action("ItemSaveAsShowTemplate")->trigger();
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(messages, std::vector<std::string>{"Недостаточно слайдов для сохранения шаблона."});
}

TEST_F(MainFormTest, SavedProjectsAreListedInTheFileMenu) {
    auto form = started();
    TActionsProject &project = *form->ActionsProject;
    EXPECT_FALSE(form->ItemRecentProjects->isEnabled());
    for (const char *name : {"one.qlvp", "two.qlvp"}) {
        const std::string file = settings.Folder.filePath(name).toStdString();
        // SaveProject(true, false) asks for a name, and each queued answer is used by one save.
        dialogs.SaveAnswers.push_back(file);
        ASSERT_TRUE(project.SaveProject(true, false)) << project.LastError;
    }
    EXPECT_EQ(form->windowTitle().toStdString(), "two - Калварис PRO");
    EXPECT_TRUE(form->ItemRecentProjects->isEnabled());
    // The nine items exist from the start. Those without a project are hidden rather than missing,
    // so index 2 can be read with only two projects saved.
    ASSERT_EQ(form->ItemRecentProject.size(), 9u);
    // The newest project comes first, so the second save moved "one" down to number 2.
    EXPECT_EQ(form->ItemRecentProject[0]->text().toStdString(), "1. two.qlvp");
    EXPECT_EQ(form->ItemRecentProject[1]->text().toStdString(), "2. one.qlvp");
    EXPECT_TRUE(form->ItemRecentProject[1]->isVisible());
    EXPECT_FALSE(form->ItemRecentProject[2]->isVisible());

    // "Сохранить проект как..." of the saved project proposes its own folder.
    dialogs.SaveProposals.clear();
    dialogs.SaveAnswers.push_back({}); // cancelled
    form->Action("ItemSaveProjectAs")->trigger();
    ASSERT_EQ(dialogs.SaveProposals.size(), 1u);
    // The proposal has the folder and the name without its extension.
    EXPECT_EQ(dialogs.SaveProposals[0], settings.Folder.filePath("two").toStdString());

    // The second item opens "one" again.
    form->ItemRecentProject[1]->trigger();
    EXPECT_EQ(project.ProjectFile, settings.Folder.filePath("one.qlvp").toStdString());
    EXPECT_EQ(form->ItemRecentProject[0]->text().toStdString(), "1. one.qlvp");
}

TEST_F(MainFormTest, PlayerButtonsNeverCutTheirCaptions) {
    auto form = started();
    form->FrameStart->HideFrame();
    struct Case {
        int panelWidth;
        bool captions;
    };
    // The widest player the test screen allows shows both captions, whatever the look's spacing.
    form->resize(1280, form->height());
    QCoreApplication::processEvents();
    // The narrow case is the smallest panel the rules allow. The wide case leaves 120 pixels of
    // the window to the left side. The window's width is read after the resize, because the screen
    // may have limited it.
    for (const Case c : {Case{MinRightPanelWidth, false}, Case{form->width() - 120, true}}) {
        SCOPED_TRACE(c.panelWidth);
        // The splitter is given the left and right widths in pixels. Events are processed
        // afterwards because the buttons choose their style when the new size reaches them.
        form->SplitterLeft->setSizes({form->width() - c.panelWidth, c.panelWidth});
        QCoreApplication::processEvents();
        const std::pair<QToolButton *, const char *> buttons[] = {
            {form->ButtonSaveFrame, "Сохранить стоп-кадр"},
            {form->ButtonFullscreen, "Полноэкранный просмотр"}};
        for (const auto &[button, caption] : buttons) {
            SCOPED_TRACE(caption);
            const bool iconOnly = button->toolButtonStyle() == Qt::ToolButtonIconOnly;
            EXPECT_EQ(!iconOnly, c.captions);
            // A button without its caption must have an icon, or nothing would be left to see.
            // With the caption, it must be at least as wide as its size hint. A tooltip is wanted
            // in both cases.
            if (iconOnly) {
                EXPECT_FALSE(button->icon().isNull());
            } else {
                EXPECT_EQ(button->text().toStdString(), caption);
                EXPECT_GE(button->width(), button->sizeHint().width()) << "the caption is cut";
            }
            EXPECT_FALSE(button->toolTip().isEmpty());
            // The button must also end inside the panel; one pushed past the edge would be cut
            // even with enough width of its own.
            EXPECT_LE(button->geometry().right(), form->PanelPlayerBottom->width());
        }
    }
}

TEST_F(MainFormTest, EveryShortcutIsOnItsItem) {
    struct Case {
        const char *caption, *keys;
    };
    const Case cases[] = {
        {"Новый проект", "Ctrl+N"},
        {"Открыть проект", "Ctrl+O"},
        {"Сохранить проект", "Ctrl+S"},
        {"Создать видео слайд-шоу", "F9"},
        {"Создать DVD слайд-шоу", "F10"},
        {"Создать видео для публикации в Интернет", "F11"},
        {"Выход", "Alt+F4"},
        {"Отменить", "Ctrl+Z"},
        {"Повторить", "Ctrl+Y"},
        {"Вырезать слайд", "Ctrl+X"},
        {"Копировать слайд", "Ctrl+C"},
        {"Вставить слайд", "Ctrl+V"},
        {"Очистить список слайдов", "Ctrl+Del"},
        {"Дублировать слайд", "Ctrl+D"},
        {"Просмотр", "F5"},
        {"Просмотр с выделенного слайда", "Ctrl+F5"},
        {"Заполнить все фото на экран", "Ctrl+H"},
        {"Уместить все фото по центру", "Ctrl+J"},
        {"Музыка проекта", "Ctrl+M"},
        {"Настройки проекта", "Ctrl+P"},
        {"Добавить фотографии", "Ins"},
        {"Добавить видео", "Shift+Ins"},
        {"Вставить пустой слайд", "Ctrl+Ins"},
        {"Переместить в начало", "Ctrl+Home"},
        {"Переместить в конец слайд-шоу", "Ctrl+End"},
        {"Выделить все", "Ctrl+A"},
    };
    // The window is never shown: the shortcuts are set when it is constructed.
    TMainForm form;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        int found = 0;
        // Captions are compared whole, so "Вставить слайд" does not match "Вставить пустой слайд".
        // Every action with the caption is checked, not just the first, so a copy with other keys
        // fails.
        for (QAction *a : form.findChildren<QAction *>()) {
            if (a->text() != QString::fromUtf8(c.caption))
                continue;
            ++found;
            EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(c.keys)));
        }
        // Copies of an item in a pop-up (the audio menu's moves) show the same keys.
        EXPECT_GE(found, 1);
    }
}

TEST_F(MainFormTest, PicturesAndVideosChosenGoToTheStoryBoard) {
    struct Case {
        const char *item;
        bool video;
    };
    for (const Case c : {Case{"ItemAddPhotos1", false}, Case{"ItemAddVideo1", true}}) {
        SCOPED_TRACE(c.item);
        // A new window for each case keeps one command's outcome from affecting the next. It is
        // not shown, as the commands work without the start-up chain.
        TMainForm form(QStringList{},
                       {.Dialogs = &dialogs, .PlayerWindow = PlayerWindowOfTheDisplay()});
        // The chosen files do not exist: the story board names both, in their order, as files
        // it could not add.
        dialogs.OpenAnswers = {{"/a/b.MP4", "/a/c.jpg"}};
        dialogs.OpenFilters.clear();
        messages.clear();
        form.Action(c.item)->trigger();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("/a/b.MP4\r\n/a/c.jpg"), std::string::npos) << messages[0];
        ASSERT_EQ(dialogs.OpenFilters.size(), 1u);
        // The pattern *.MKV must appear in the filter of the video command and be absent from that
        // of the photo command.
        EXPECT_EQ(dialogs.OpenFilters[0].find("*.MKV") != std::string::npos, c.video);

        messages.clear();
        form.Action(c.item)->trigger(); // the dialog is cancelled
        EXPECT_TRUE(messages.empty()) << "a cancelled dialog adds nothing";
    }
}

// Every source the window previews: each preview marks the play-template button with it.
class PreviewWatcher : public QObject {
public:
    // The filter sits on the button itself. Qt sends DynamicPropertyChange when a dynamic property
    // gets a different value, so previewing the same source twice in a row would be recorded once.
    // The watcher must not outlive its use of the button, and is destroyed before the window in
    // the test below.
    explicit PreviewWatcher(QObject &marked) { marked.installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "source")
            previewed.push_back(watched->property("source").toInt());
        // False lets the event go on to the button, so watching changes nothing in its behaviour.
        return false;
    }
    std::vector<int> previewed;
};

TEST_F(MainFormTest, FiveQuickPicksPreviewOnlyTheLast) {
    auto form = started();
    form->ButtonPlayTemplate->setProperty("source", -1); // no source: every preview changes it
    PreviewWatcher watcher(*form->ButtonPlayTemplate);
    const std::vector<int> &previewed = watcher.previewed;
    // The five picks follow each other without the event loop running, so no timer can fire
    // between them. Each pick only puts the preview off, and the list must still be empty
    // afterwards.
    for (int source : {4, 3, 2, 1, 0})
        form->BrowserImagesImageSelect(source);
    EXPECT_TRUE(previewed.empty()) << "nothing before the picks stop";
    // Waiting runs the event loop, which lets TimerUpdatePreview fire. The result is the single
    // source 0, the last pick, and the timer must then be stopped, so no second preview follows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !previewed.empty(); }, 5000));
    EXPECT_EQ(previewed, std::vector<int>{0});
    EXPECT_FALSE(form->TimerUpdatePreview->isActive());
    EXPECT_FALSE(form->PanelButtonEdit->isVisible());
}

// The keys that add photos and videos work while the browser's file list has the focus.
TEST_F(MainFormTest, AddKeysWorkFromTheFileList) {
    auto form = started();
    form->FrameStart->HideFrame();
    // A reference to the script's list, which gains one entry for each dialog asked for, cancelled
    // or not. Its size therefore counts the dialogs.
    const std::vector<std::string> &asked = dialogs.OpenFilters; // every dialog cancelled
    dialogs.OpenFilters.clear();
    QWidget *files = form->ActionsBrowser->ImageBrowser;
    // A widget gets the keyboard focus only in the active window, so the window is activated
    // before setFocus() and the focus is waited for.
    ASSERT_TRUE(activateWindowNow(*form));
    files->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->hasFocus(); }, 5000));
    QTest::keyClick(files, Qt::Key_Insert);
    ASSERT_EQ(asked.size(), 1u) << "Insert asks for photos";
    QTest::keyClick(files, Qt::Key_Insert, Qt::ShiftModifier);
    ASSERT_EQ(asked.size(), 2u) << "Shift+Insert asks for videos";
    // Different filters show that the two keys led to different commands and not twice to the same
    // one.
    EXPECT_NE(asked[1], asked[0]);
}

// Ctrl+A in the browser's file list selects every picture and video of the folder, not its
// sub-folders; elsewhere in the window the key is left to the control that has the focus.
TEST_F(MainFormTest, SelectAllKeyWorksFromTheFileList) {
    const QString folder = settings.Folder.filePath("photos");
    // The sub-folder gives the list an entry that select-all must leave out.
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    for (const char *name : {"a.jpg", "b.jpg", "c.png"}) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(folder + "/" + name));
    }
    {
        // The folder is stored before the window is made, so the browser opens on it. The scope
        // closes the key first.
        platform::settings::TSettingsKey key;
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        key.WriteString("MainForm_ShellPath", folder.toStdString());
    }
    auto form = started();
    form->FrameStart->HideFrame();
    TThumbnailView *files = form->ActionsBrowser->ImageBrowser;
    // The list is filled after the window is up, so its full length is waited for. It has five
    // entries but only three pictures, which is why a selection of exactly three shows that the
    // others were passed over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->Count() == 5; }, 5000)) << files->Count();
    // The captions are sorted, so the comparison does not depend on the order in which the list
    // reports its selection.
    const auto selectedCaptions = [files] {
        std::vector<std::string> captions;
        for (int i : files->MultiSelectedIndexes())
            captions.push_back(files->Caption(i).toStdString());
        std::sort(captions.begin(), captions.end());
        return captions;
    };
    ASSERT_TRUE(activateWindowNow(*form));
    QWidget *elsewhere = form->ActionsBrowser->ButtonFavorites;
    elsewhere->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere->hasFocus(); }, 5000));
    // The list may already have a selection, so the key pressed elsewhere is checked against the
    // state before it and not against an empty list.
    const std::vector<std::string> before = selectedCaptions();
    QTest::keyClick(elsewhere, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedCaptions(), before) << "outside the list the key selects nothing";
    files->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->hasFocus(); }, 5000));
    QTest::keyClick(files, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedCaptions(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.png"}));
}

// Without a stored folder and without a pictures folder the browser opens the home folder, and
// the status bar names it.
TEST_F(MainFormTest, BrowserStartsAtHomeWhenThereIsNoPicturesFolder) {
    const QString home = settings.Folder.filePath("home");
    ASSERT_TRUE(QDir().mkpath(home));
    // The old values are kept because the environment belongs to the whole process and later tests
    // use it too.
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.toUtf8());
    // Qt looks up the pictures folder in the user-dirs.dirs file of the configuration folder. With
    // only HOME changed, a set XDG_CONFIG_HOME could still lead to the real user's pictures.
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    auto form = started();
    const bool opened =
        QTest::qWaitFor([&] { return !form->ActionsBrowser->CurrentFolder.empty(); }, 5000);
    // Restored before the assertion, so a timeout does not leave the following tests with the
    // temporary home. For the same reason the wait's result is kept in a variable first.
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    ASSERT_TRUE(opened);
    const QString shown = QString::fromStdString(form->ActionsBrowser->CurrentFolder);
    // Canonical paths are compared, so a symbolic link in the temporary folder's path makes no
    // difference.
    EXPECT_EQ(QDir(shown).canonicalPath(), QDir(home).canonicalPath());
    EXPECT_TRUE(form->StatusText2->text().startsWith(home))
        << form->StatusText2->text().toStdString();
}

TEST_F(MainFormTest, WebCommandsWithoutAddressAreHidden) {
    TMainForm form;
    EXPECT_FALSE(form.Action("ItemHelpSite")->isVisible());
}

TEST_F(MainFormTest, WebCommandsOpenTheirAddressesThroughTheDesktop) {
    {
        // The addresses are stored before the window is made, since a command without an address
        // is hidden.
        platform::settings::TSettingsKey key;
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        key.WriteString("WebLinks_Site", "https://example.org/");
        key.WriteString("WebLinks_Idea", "https://example.org/idea");
    }
    auto form = started();
    for (const char *item : {"ItemHelpSite", "ItemHelpIdea"}) {
        ASSERT_TRUE(form->Action(item)->isVisible()) << item;
        form->Action(item)->trigger();
    }
    // The script records the addresses in the order of the triggers, so no browser is started.
    EXPECT_EQ(dialogs.Addresses,
              (std::vector<std::string>{"https://example.org/", "https://example.org/idea"}));
    form->ActionsProject->SetModified(false);
}

TEST_F(MainFormTest, PlayerDrawsItsSlideAndStops) {
    auto form = started();
    {
        // The slide is changed under the lock because the render thread is already running. A
        // plain red background gives a colour that is easy to recognise in the grabbed frame.
        SlideContainer->beginLock();
        TSlide *slide = SlideContainer->GetItems(0);
        auto background = std::make_unique<TLayerBackground>();
        background->setColor({1.0f, 0.0f, 0.0f});
        background->createGeometry(true);
        slide->Add(std::move(background));
        slide->mTimeLength = 2;
        SlideContainer->endLock();
    }
    // The slide was changed directly in the show, so the window is brought into line by hand: a
    // cell for it, the empty mark cleared, then the player's slides and size updated.
    form->TimeLine->AddEmptyFrame();
    form->ActionsStoryBoard->FirstSlideEmpty = false;
    form->ActionsOpenGL->UpdateSlides();
    form->ActionsOpenGL->FormOnResize();
    // The player's window gets its size once the start page gives way to the main panel.
    form->FrameStart->HideFrame();
    QCoreApplication::processEvents();
    // Waits until the render thread has drawn a frame, so GrabFrame below gets the red slide and
    // not an earlier picture.
    ASSERT_TRUE(form->ActionsOpenGL->RenderThread->renderOneFrameAndWait());
    const TBitmap32 frame = form->ActionsOpenGL->GrabFrame();
    ASSERT_GT(frame.Width(), 0);
    // Red is in bits 16 to 23 and green in bits 8 to 15. For 0xFFFF0000 the shifts give 255, above
    // 200, and 0, below 40. The limits leave room for small differences between drivers.
    const TColor32 centre = frame.Pixel(frame.Width() / 2, frame.Height() / 2);
    EXPECT_GT((centre >> 16) & 0xFF, 200u);
    EXPECT_LT((centre >> 8) & 0xFF, 40u);

    TActionsOpenGL &gl = *form->ActionsOpenGL;
    gl.PlayPause(true, false, false);
    EXPECT_TRUE(gl.IsPlaying());
    // The button may follow the player only after events are processed, so the wait is tried when
    // it is not yet checked.
    EXPECT_TRUE(form->ButtonPlay->isChecked() ||
                QTest::qWaitFor([&] { return form->ButtonPlay->isChecked(); }));
    // The pressed play button shows the pause face.
    const QIcon face = form->ButtonPlay->icon();
    // One icon holds both faces, and the checked state picks between them. Equal pictures would
    // leave the user without a sign that the show plays.
    EXPECT_NE(face.pixmap(16, QIcon::Normal, QIcon::On).toImage(),
              face.pixmap(16, QIcon::Normal, QIcon::Off).toImage());
    gl.Stop(false);
    EXPECT_FALSE(gl.IsPlaying());
    // Stop also goes back to the first slide, unlike a pause.
    EXPECT_EQ(form->TimeLine->FrameIndex(), 0);

    // Full screen plays and hides everything but the player; leaving it pauses and restores.
    const QRect before = form->geometry();
    form->Action("ItemFullscreen1")->trigger();
    EXPECT_TRUE(gl.mFullscrean);
    EXPECT_TRUE(gl.IsPlaying());
    EXPECT_TRUE(form->isFullScreen());
    EXPECT_FALSE(form->StripPanel->isVisible());
    EXPECT_FALSE(form->PageControl->isVisible());
    EXPECT_FALSE(form->menuBar()->isVisible());
    // Escape is sent to the window itself, which must handle it in full-screen mode. It pauses the
    // player and brings back the panels hidden above.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(gl.mFullscrean);
    EXPECT_FALSE(gl.IsPlaying());
    EXPECT_FALSE(form->isFullScreen());
    EXPECT_TRUE(form->StripPanel->isVisible());
    EXPECT_TRUE(form->menuBar()->isVisible());
    // The window manager restores the size some time later, so it is waited for. The position is
    // not compared, as the window manager may choose it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->geometry().size() == before.size(); }, 5000));
}

namespace {

// The window as the user sees it: the player's frame drawn where its panel is.
void saveWindowPicture(TMainForm &form, const QString &name) {
    // grab() takes what the widgets paint. The player draws into a native window of its own, so
    // its frame is fetched separately and painted over the panel's place.
    QImage picture = form.grab().toImage();
    if (form.PanelPlayer->isVisible()) {
        const TBitmap32 frame = form.ActionsOpenGL->GrabFrame();
        if (frame.Width() > 0) {
            // The image uses the frame's pixels without copying them, so the frame must live until
            // drawImage is done. At 4 bytes a pixel the rows need no padding, which is why no line
            // length is given.
            const QImage image(reinterpret_cast<const uchar *>(frame.Bits()), frame.Width(),
                               frame.Height(), QImage::Format_RGB32);
            QPainter painter(&picture);
            const QRect target(form.PanelPlayer->mapTo(&form, QPoint(0, 0)),
                               form.PanelPlayer->size());
            painter.drawImage(target, image);
        }
    }
    // The folder is relative to the working directory. mkpath also succeeds when it already
    // exists, so each picture can call it.
    QDir().mkpath("gallery");
    EXPECT_TRUE(picture.save("gallery/editor-gallery-" + name + ".png"));
}

} // namespace

TEST_F(MainFormTest, GalleryOfTheWindow) {
    auto form = started();
    saveWindowPicture(*form, "start-page");
    // Two photos added as the user adds them, so that their cells show them; the layer kinds
    // draw their pictures as in the program.
    RegisterEngineLayerKinds();
    form->FrameStart->HideFrame();
    // The photos are added only when the render side has reported its largest texture size; until
    // then it is 0.
    ASSERT_TRUE(
        QTest::qWaitFor([] { return TextureContainerGroups[0].GetMaxTextureSize() > 0; }, 10000));
    std::vector<std::string> photos;
    // The list's size is read before the new name is added, so the files are photo0.png and
    // photo1.png.
    for (const QColor colour : {QColor(51, 102, 204), QColor(230, 140, 40)}) {
        photos.push_back(
            settings.Folder.filePath(QString("photo%1.png").arg(photos.size())).toStdString());
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(colour);
        ASSERT_TRUE(photo.save(QString::fromStdString(photos.back())));
    }
    form->ActionsStoryBoard->AddImages(photos);
    ASSERT_EQ(form->TimeLine->FrameList().Count(), 2);
    // The cells' pictures come from the load thread.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Every cell needs a picture that is both present and not empty. One cell without it
            // keeps the wait going.
            for (int i = 0; i < form->TimeLine->FrameList().Count(); ++i)
                if (const TBitmap32 *picture = form->TimeLine->FrameList().GetItem(i)->PreviewData;
                    !picture || picture->Empty())
                    return false;
            return true;
        },
        10000));
    form->ActionsOpenGL->FormOnResize();
    ASSERT_TRUE(form->ActionsOpenGL->RenderThread->renderOneFrameAndWait());

    struct Mode {
        QToolButton *button;
        int height;
        const char *name;
    };
    // The heights are the ones the strip rules give for the story board and the time line, 216 and
    // 228. Here they are checked on the real widget after the button is clicked.
    for (const Mode &m : {Mode{form->ButtonModeStoryboard, 216, "storyboard"},
                          Mode{form->ButtonModeTimeLine, 228, "timeline"}}) {
        m.button->click();
        EXPECT_EQ(form->TimeLine->height(), m.height);
        saveWindowPicture(*form, m.name);
    }
    form->ButtonModeStoryboard->click();
    // Page indexes count from 0 and the file names from 1, so the pictures are page1 to page5.
    for (int page = 0; page < 5; ++page) {
        form->PageControl->setCurrentIndex(page);
        saveWindowPicture(*form, QString("page%1").arg(page + 1));
    }
    form->ActionsOpenGL->SetFullscreenMode(true, false);
    // Full screen can start the show, so it is paused to have the picture taken from a player that
    // stands still. The resize below then fits the player to the new size.
    form->ActionsOpenGL->PauseIfPlaying();
    QCoreApplication::processEvents();
    form->ActionsOpenGL->FormOnResize();
    saveWindowPicture(*form, "fullscreen");
    form->ActionsOpenGL->SetFullscreenMode(false, false);
    for (const char *name :
         {"start-page", "storyboard", "timeline", "page1", "page5", "fullscreen"})
        EXPECT_TRUE(QFile::exists(QString("gallery/editor-gallery-%1.png").arg(name)));
}

namespace {

// Threads of the process, without the workers of Qt's own thread pool: Qt starts them on its
// own schedule and lets them expire 30 s after their last job, so they come and go between two
// counts whatever the window does.
int threadCount() {
    // The folder /proc/self/task has one entry for each thread, and comm holds its name. A thread
    // that ends before its name is read gives an empty name and is still counted, so counts are
    // taken when nothing is starting or ending.
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == "Thread (pooled)" ? 0 : 1;
    }
    return count;
}

} // namespace

TEST_F(MainFormTest, TeardownLeavesNoThread) {
    // Threads Qt keeps for the process come with the first window.
    started().reset();
    // Handles what the first window left in the event queue, so the count below is the settled
    // state to compare with.
    QCoreApplication::processEvents();
    const int before = threadCount();
    {
        auto form = started();
        EXPECT_GE(threadCount(), before + 2) << "the render and load threads run";
        // The window is destroyed while the show plays, the case in which the render thread is
        // busy and has to be stopped and joined.
        form->ActionsOpenGL->PlayPause(true, false, false);
    }
    // An exact comparison: each window must end the threads it started before its destructor
    // returns, as nothing waits here for stragglers.
    EXPECT_EQ(threadCount(), before);
}
