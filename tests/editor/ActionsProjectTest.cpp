// The project commands on temporary folders: new, open, save as, the messages of missing,
// damaged and unwritable files, proportions, paste and clear animation, with the real project
// document routines and a story board of cells.

#include "editor/ActionsProject.h"
#include "KalvarisPaths.h"

#include <QAbstractButton>
#include <QCommandLinkButton>
#include <QCryptographicHash>
#include <QImage>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "core/ProjectFile.h"
#include "core/TempManager.h"
#include "core/ZelFormUtils.h"
#include "core/ZelUtils.h"
#include "editor/ActionsStoryBoard.h"
#include "editor/projectcommands/ProjectDialogs.h"
#include "editor/projectcommands/ProjectIcon.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/settings/SettingsKey.h"
#include "project/ProjectDocument.h"
#include "testkit/SharedCopyProject.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/FakeProjectHost.h"
#include "tests/support/FakeStoryBoardHost.h"
#include "tests/support/FakeStripOwner.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedProjectFiles.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/Unprivileged.h"
#include "tests/support/WidgetTestApp.h"
#include "timeline/TimeLine.h"
#include "widgets/CommonDialogs.h"
#include "widgets/ZelMessageDialog.h"

namespace {

// Compared in full with the messages of failed opens in
// MissingAndDamagedFilesSayWhyUnlessTheUserStopped. The other tests search a message for a
// fragment, because a file name or a cause is mixed into it.
const char *const NotFound = "Файл проекта не найден.";
const char *const Damaged =
    "Не удалось открыть файл как проект, возможно он имеет неверный формат или поврежден.";

// Reads in binary, so line ends and zero bytes come back as stored. A missing file yields an empty
// string just as an empty file does, so a test that must tell the two apart asks
// std::filesystem::exists first.
std::string fileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The processed copy that tests/data/processed-copy.qlvp stores: an 80-byte PNG right after its
// counted name "processed.png".
std::string storedProcessedCopy() {
    // The picture starts at byte 38: 4, then 2 * 13 = 26 for the 13 characters of "processed.png"
    // at two bytes each, then 8. If the data file is missing or shorter than 38 bytes, substr
    // throws std::out_of_range and the test stops here instead of comparing empty strings.
    return fileBytes(std::string(KALVARIS_TEST_DATA_DIR) + "/processed-copy.qlvp")
        .substr(4 + 2 * 13 + 8, 80);
}

// Scripted dialogs whose save dialog a test answers by the proposed name, keeping the names.
class TProjectTestDialogs : public TScriptedUserDialogs {
public:
    std::vector<std::string> Proposed;
    // Answers the save dialog from the proposed name when set. While it is empty, the answers
    // queued in the base class are used.
    std::function<std::string(const std::string &Proposed)> OnSaveFileName;

    std::string SaveFileName(const std::string &Caption, const std::string &Filter,
                             const std::string &ProposedName) override {
        Proposed.push_back(ProposedName);
        // The base class is called even when OnSaveFileName decides the answer, so its own record
        // of the call, such as SaveCaptions, is kept in both cases.
        const std::string answer =
            TScriptedUserDialogs::SaveFileName(Caption, Filter, ProposedName);
        return OnSaveFileName ? OnSaveFileName(ProposedName) : answer;
    }
};

// Puts the real project and story board commands on top of scripted dialogs, files and hosts. The
// show itself is the global SlideContainer, created in SetUp and dropped in TearDown, so it is not
// a member and the order of members does not protect it.
class ActionsProjectTest : public ScratchFolderTest {
protected:
    // The order matters: the scratch folder comes first because path() is used below it, and the
    // show, the host's story board and the dialog hooks must be in place before Initialize and
    // NewProject run. Each test then begins with an untitled project holding one empty start
    // slide.
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp(Platform::XServer);
        // Moves the user's data folder into the scratch folder, so the desktop entry that
        // RegistryExt writes can be read back under path("data") and the real one of the account
        // stays untouched.
        setenv("XDG_DATA_HOME", path("data").c_str(), 1);
        for (auto &cache : TextureContainerGroups)
            cache.Init(true);
        SlideContainer = std::make_unique<TSlideContainer>();
        // Linked here and not in a constructor, because storyBoard is itself built from project,
        // which is built from projectHost.
        projectHost.StoryBoard = &storyBoard;
        dialogs.DefaultButton = idYes;
        // The load job runs at once: the window's own timing is the progress window's affair.
        dialogs.OnExec = [this](QDialog &dialog) {
            if (auto *progress = dynamic_cast<TFormProgress *>(&dialog)) {
                progress->OnProgressEvent(progress);
                return progress->result();
            }
            // 0 equals QDialog::Rejected, so a window for which a test set no execDialog counts as
            // cancelled.
            return execDialog ? execDialog(dialog) : 0;
        };
        // Rebuilds the cells from the show. FirstSlideEmpty is read at the time of the call, so
        // code that changes the flag has to do so before it asks for the update; with the flag
        // set, the one slide of a new project has no cell.
        projectHost.OnUpdateAttachSlides = [this](bool) {
            SyncCellsWithShow(*timeLine, storyBoard.FirstSlideEmpty);
        };
        project.Initialize();
        project.NewProject();
    }
    void TearDown() override {
        // The backup goes while the show and the scratch folder still exist. The fixture's members
        // are destroyed only after TearDown, so project and storyBoard outlive the show that is
        // reset next.
        project.DeleteBackupProject();
        SlideContainer.reset();
        ScratchFolderTest::TearDown();
    }
    // Count slides of lengths 3, 4, ... with a cell each.
    void addSlides(int count) {
        // The empty start slide is removed only after the first new slide is in, so the show does
        // not pass through a state without slides. On a new project addSlides(2) gives lengths 3,
        // 4; a call on a filled show appends, so addSlides(1) followed by addSlides(2) gives 3, 3,
        // 4. The cells are synchronised after the lock is released.
        SlideContainer->beginLock();
        for (int i = 0; i < count; ++i) {
            auto slide = std::make_unique<TSlide>();
            slide->mTimeLength = 3 + i;
            SlideContainer->AddSlide(std::move(slide));
            if (storyBoard.FirstSlideEmpty)
                SlideContainer->DeleteSlide(0);
            storyBoard.FirstSlideEmpty = false;
        }
        SlideContainer->endLock();
        projectHost.UpdateAttachSlides(false);
    }
    // Lengths in seconds, in show order. Cells hold the same time in milliseconds, so a slide of 4
    // has a cell of 4000.
    std::vector<double> lengths() const {
        std::vector<double> result;
        for (int i = 0; i < SlideContainer->Count(); ++i)
            result.push_back(SlideContainer->GetItems(i)->mTimeLength);
        return result;
    }

    QApplication &app = WidgetTestApp(Platform::XServer); // before the widgets below
    TempSettingsFile settings;
    // Called from the initializer of project below, so timeLine, proportions and timerBackup must
    // be declared above project. Controls not set here keep their default values.
    TProjectControls projectControls() {
        TProjectControls controls;
        controls.TimeLine = timeLine.get();
        controls.ButtonProportions = &proportions;
        controls.TimerBackup = &timerBackup;
        return controls;
    }
    TStoryBoardControls boardControls() const {
        TStoryBoardControls controls;
        controls.TimeLine = timeLine.get();
        return controls;
    }

    TFakeStripOwner stripOwner; // outlives the strip
    std::unique_ptr<TTimeLine> timeLine = std::make_unique<TTimeLine>(stripOwner);
    TProjectTestDialogs dialogs;
    TFakeStoryBoardHost storyBoardHost;
    TFakeProjectHost projectHost;
    QToolButton proportions;
    QTimer timerBackup;
    TScriptedProjectFiles files;
    // Members are built in the order of declaration and destroyed in reverse. The hosts, dialogs,
    // files and widgets handed to project therefore stand above it, and storyBoard, which takes
    // project, stands below.
    TActionsProject project{projectHost, dialogs, files, projectControls()};
    TActionsStoryBoard storyBoard{storyBoardHost, dialogs, project, boardControls()};
    // Modal windows other than progress windows, in place of the user.
    std::function<int(QDialog &)> execDialog;
    // Short names for fields of dialogs, not copies: clearing messages clears the dialogs' own
    // list, and setting answer changes the reply to the questions that follow.
    std::vector<std::string> &messages = dialogs.Messages;
    int &answer = dialogs.DefaultButton;
};

} // namespace

TEST_F(ActionsProjectTest, NewSaveAsAndOpenOnATemporaryFolder) {
    addSlides(2);
    const std::string file = path("show.qlvp");
    dialogs.SaveAnswers.push_back(file);
    project.SetModified(true);
    ASSERT_TRUE(project.SaveProject(true, true)) << project.LastError;
    // An untitled project has no file name to propose, so its numbered title is offered instead.
    EXPECT_EQ(dialogs.Proposed, std::vector<std::string>{"Проект 1"});
    EXPECT_FALSE(project.IsModified());
    EXPECT_EQ(project.ProjectFile, file);
    EXPECT_EQ(project.GetProjectName(), "show");
    ASSERT_EQ(project.RecentProjects.Count(), 1);
    EXPECT_EQ(project.RecentProjects.Caption(0), "1. show.qlvp");

    project.NewProject();
    // The new show keeps one slide but the time line has no cell for it, because SyncCellsWithShow
    // is told that the first slide is the empty start slide.
    EXPECT_EQ(SlideContainer->Count(), 1);
    EXPECT_EQ(timeLine->FrameList().Count(), 0);
    EXPECT_TRUE(project.ProjectFile.empty());
    EXPECT_TRUE(storyBoard.FirstSlideEmpty);

    ASSERT_TRUE(project.LoadProject(file, false, false)) << project.LastError;
    EXPECT_EQ(project.ProjectFile, file);
    EXPECT_FALSE(project.IsModified());
    EXPECT_FALSE(storyBoard.FirstSlideEmpty);
    EXPECT_EQ(lengths(), (std::vector<double>{3, 4}));
    EXPECT_EQ(timeLine->FrameList().Count(), 2) << "every slide has its cell";
    EXPECT_EQ(timeLine->FrameList().GetItem(1)->Duration(), 4000);
    EXPECT_TRUE(messages.empty());

    // Saving again writes the same file without asking; a cancelled first-save hint saves
    // nothing.
    project.SetModified(true);
    // Counted before the save, so the comparison below proves that no further save dialog was
    // opened, whatever the earlier steps asked.
    const size_t saveDialogs = dialogs.SaveCaptions.size();
    EXPECT_TRUE(project.SaveProject(false, true));
    EXPECT_EQ(dialogs.SaveCaptions.size(), saveDialogs) << "a stored project is saved where it is";
    // The host now declines the hint shown at a first save. The save must report false and leave
    // the modified flag set, or the edits would look stored.
    projectHost.FirstSave = false;
    project.SetModified(true);
    EXPECT_FALSE(project.SaveProject(true, true));
    EXPECT_TRUE(project.IsModified());
}

TEST_F(ActionsProjectTest, MissingAndDamagedFilesSayWhyUnlessTheUserStopped) {
    struct Case {
        const char *what;
        std::string file;
        bool stop;
        std::vector<std::string> messages;
    };
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a load reads it.
    std::ofstream(path("broken.qlvp")) << "not a project";
    const Case cases[] = {
        {"missing", path("gone.qlvp"), false, {NotFound}},
        {"no folder part", "gone.qlvp", false, {NotFound}},
        {"damaged", path("broken.qlvp"), false, {Damaged}},
        {"damaged, stopped", path("broken.qlvp"), true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        // A marker that no load uses. A missing file must be noticed before the open project is
        // touched, so both "gone" cases expect this name to survive.
        project.ProjectFile = path("kept.qlvp");
        files.OnLoad = [&](const std::string &file, TSlideContainer *show,
                           const TShowReadOptions &options) {
            // Sets the cancel flag before the real loader starts, as if the user had pressed Stop
            // at once. The same damaged file then gives no message, since the user already knows
            // why nothing opened.
            if (c.stop)
                options.Progress->Cancel->store(true);
            return LoadSlideShowFromFile(file, show, options);
        };
        EXPECT_FALSE(project.LoadProject(c.file, false, false));
        EXPECT_EQ(messages, c.messages);
        if (c.file.find("gone") != std::string::npos) {
            EXPECT_EQ(project.ProjectFile, path("kept.qlvp")) << "nothing changes";
        }
        // After a failed load the show must still have a slide, either the old ones or the empty
        // start slide, because the editor's code reads slide 0 without asking.
        EXPECT_GE(SlideContainer->Count(), 1);
    }
}

TEST_F(ActionsProjectTest, FailedSaveKeepsTheFileAndTheFlags) {
    addSlides(1);
    const std::filesystem::path locked = folder / "locked";
    std::filesystem::create_directories(locked);
    const std::string target = (locked / "show.qlvp").string();
    std::ofstream(target, std::ios::binary) << "the old project";
    project.ProjectFile = target;
    project.SetModified(true);
    bool saved = true;
    if (::geteuid() != 0) {
        // A folder the user may not write to.
        using std::filesystem::perms;
        // Without write permission on the folder no file can be created in it or renamed into it,
        // while the project in it can still be read for the comparison below.
        std::filesystem::permissions(locked, perms::owner_read | perms::owner_exec);
        saved = project.SaveProject(false, false);
        // Restored before the checks, so a failing check cannot leave a folder that the clean-up
        // of the scratch folder is unable to empty.
        std::filesystem::permissions(locked, perms::owner_all);
    } else {
        // Root writes into any folder: a full disk stands in for it.
        const FileSizeLimit limit(16);
        saved = project.SaveProject(false, false);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(fileBytes(target), "the old project");
    EXPECT_TRUE(project.IsModified());
    EXPECT_EQ(project.ProjectFile, target);
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 tests the beginning only. The text after it gives the cause, which
    // differs between a locked folder and a limited file size, so it is left open here.
    EXPECT_EQ(messages[0].rfind("Не удалось сохранить файл проекта.", 0), 0u);
}

// The crafted projects open in the editor with what the editor itself could have set, and each
// is saved again as it was read: nothing the reader takes is refused by the writer.
TEST_F(ActionsProjectTest, CraftedProjectsOpenWithinTheEditorsRangesAndSaveAgain) {
    struct Case {
        const char *file;
        std::vector<double> lengths, transitions;
        const char *sound; // the first slide's, as it is named
        size_t text = 0;   // the first layer's animated text, kept whole
    };
    // Slides are listed in file order. In the first file 1E308 is cut to 99999 for the length and
    // 999 for the transition, a negative value is raised to 0.5 and 0.3, not-a-number becomes 5
    // and 2, and zero becomes a length of 0.5 but stays 0 as a transition.
    const std::vector<Case> cases = {
        // 1E308, negative, not a number, zero (a transition of 0 is none, as saves write it)
        {"slide-lengths.qlvp", {99999, 0.5, 5, 0.5}, {999, 0.3, 2, 0}, ""},
        {"negative-lengths.qlvp", {0.5, 0.5}, {0.3, 0.3}, ""},
        // a name ending in "*" before a line break inside the stored value
        {"sound-name-star.qlvp", {5}, {2}, "song.mp3"},
        // an animated text of 60000 characters: the document keeps it, the player animates a
        // bounded start of it
        {"animated-text-60000.qlvp", {1}, {0}, "", 60000},
    };
    // Returns 0 when the first slide has no layer or its first layer is of another type, which is
    // what the cases without a text expect through the default of Case::text.
    auto animatedText = [] {
        const TSlide *slide = SlideContainer->GetItems(0);
        const auto *layer = slide->Count() > 0
                                ? dynamic_cast<const TZelLayerAnimText *>(slide->GetItems(0))
                                : nullptr;
        return layer ? layer->mText.size() : size_t(0);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = path(c.file);
        // The test saves over the file it opened, so it works on a copy; saving in the data folder
        // would change the input of later runs.
        std::filesystem::copy_file(std::string(KALVARIS_TEST_DATA_DIR) + "/" + c.file, file,
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(project.LoadProject(file, false, false)) << project.LastError;
        EXPECT_EQ(lengths(), c.lengths);
        for (int i = 0; i < SlideContainer->Count(); ++i) {
            EXPECT_EQ(SlideContainer->GetItems(i)->mAnimationLength, c.transitions[size_t(i)]);
            // The cells' clock (whole milliseconds) holds every length the editor can set.
            if (const auto *cell = timeLine->FrameList().GetItem(i)) {
                // The longest length, 99999 seconds, is 99,999,000 milliseconds, well inside a
                // 32-bit int; 0.5 becomes 500.
                EXPECT_EQ(cell->Duration(), int(c.lengths[size_t(i)] * 1000));
            }
        }
        // Copied by value, because the second load below replaces the slides and a reference into
        // the first show would be left dangling.
        const std::string sound = SlideContainer->GetItems(0)->AudioParams.SlideTrack.FileName;
        EXPECT_EQ(sound, c.sound); // a name the reader could not find stays as written
        EXPECT_EQ(animatedText(), c.text);
        // Saved as read, and read back the same.
        project.SetModified(true);
        ASSERT_TRUE(project.SaveProject(false, false)) << project.LastError;
        // The streamed part is evaluated only when the check fails, so back() is not called on an
        // empty list.
        EXPECT_TRUE(messages.empty()) << messages.back();
        // This load reads what the writer just produced, not the crafted input. Equal values show
        // that the corrected ranges are stable and do not shift with another round of saving.
        ASSERT_TRUE(project.LoadProject(file, false, false)) << project.LastError;
        EXPECT_EQ(lengths(), c.lengths);
        EXPECT_EQ(SlideContainer->GetItems(0)->AudioParams.SlideTrack.FileName, sound);
        EXPECT_EQ(animatedText(), c.text);
    }
}

TEST_F(ActionsProjectTest, ShowTheWriterRefusesIsToldWithItsCause) {
    addSlides(1);
    // A name no setter accepts, as the reader once let one in.
    SlideContainer->GetItems(0)->AudioParams.SlideTrack.FileName = path("song.mp3*");
    const std::string file = path("show.qlvp");
    dialogs.OnSaveFileName = [&](const std::string &) { return file; };
    // The writer refuses the show because of its content. The message has to name the offending
    // file name and must not speak of access rights ("права"), which would send the user after the
    // wrong cause; a refused save also leaves no file at the chosen path.
    EXPECT_FALSE(project.SaveProject(true, false));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("невозможно записать"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("song.mp3*"), std::string::npos) << messages[0];
    EXPECT_EQ(messages[0].find("права"), std::string::npos) << messages[0];
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ActionsProjectTest, WriteProtectedProjectIsToldReadOnly) {
    addSlides(1);
    const std::string target = path("show.qlvp");
    std::ofstream(target, std::ios::binary) << "the old project";
    // Ownership is handed over before the permissions are set, so that the read-only bit for the
    // owner applies to the user the save will run as.
    HandToUnprivileged(folder);
    std::filesystem::permissions(target, std::filesystem::perms::owner_read);
    project.ProjectFile = target;
    project.SetModified(true);
    // Root may write any file: the save runs as a user the protection holds.
    const std::optional<int> told = RunUnprivileged([&] {
        const bool saved = project.SaveProject(false, false);
        return !saved && messages.size() == 1 &&
                       messages[0].find("только для чтения") != std::string::npos &&
                       messages[0].find("права") == std::string::npos
                   ? 1
                   : 0;
    });
    ASSERT_TRUE(told.has_value()) << "cannot run as a user without privileges";
    EXPECT_EQ(*told, 1);
    EXPECT_EQ(fileBytes(target), "the old project");
}

TEST_F(ActionsProjectTest, ProportionsChangeOnlyBetweenWideAndOld) {
    struct Case {
        int aspect;
        bool pressWide;
        int after;
        const char *caption;
    };
    // Aspect 0 is 4:3, 2 is 16:9, 3 is 16:10 and 5 is 15:10. The first two cases switch between
    // old and wide, the third presses the ratio already in use, and the rest show that a press
    // leaves a ratio other than these two as it is.
    const Case cases[] = {
        {2, false, 0, "4:3"},   {0, true, 2, "16:9"},  {2, true, 2, "16:9"},
        {3, false, 3, "16:10"}, {3, true, 3, "16:10"}, {5, false, 5, "15:10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.aspect);
        // Starts over for each case. Otherwise the undo step of the first change would still be
        // there in the cases that expect UndoActive to be false.
        project.NewProject();
        addSlides(1);
        SlideContainer->SetAspect(c.aspect);
        // Brings the button's caption in line with the aspect set directly above. The modified
        // flag is cleared afterwards, so that only the dialog's answer can set it again.
        project.UpdateProportions();
        project.SetModified(false);
        execDialog = [&](QDialog &dialog) {
            // A cast to a reference throws std::bad_cast if another window is run, so a wrong
            // dialog cannot pass unnoticed.
            auto &form = dynamic_cast<TFormRatio &>(dialog);
            // One ratio at a time, whichever is clicked.
            (c.pressWide ? form.ButtonRatio1 : form.ButtonRatio2)->click();
            EXPECT_NE(form.ButtonRatio1->isChecked(), form.ButtonRatio2->isChecked());
            return int(QDialog::Accepted);
        };
        project.ShowSelectProportions();
        EXPECT_EQ(SlideContainer->GetAspectType(), c.after);
        EXPECT_EQ(project.IsModified(), c.after != c.aspect);
        EXPECT_EQ(project.HistoryManager->UndoActive(), c.after != c.aspect);
        EXPECT_EQ(proportions.text().toStdString(), c.caption);
    }
}

// The ratio and the placing of photos take their answers as values, without their windows: a
// cancel changes nothing, an answer is applied.
TEST_F(ActionsProjectTest, RatioAndPlacingTakeTheirAnswersAsValues) {
    addSlides(1);
    SlideContainer->SetAspect(2);
    project.UpdateProportions();
    project.SetModified(false);
    // A fallback that fails the test: with answers queued by type, neither command may reach the
    // point where a window is executed.
    execDialog = [](QDialog &) {
        ADD_FAILURE() << "a window ran";
        return 0;
    };
    // The answers are taken in the order they are queued: the first call is cancelled and the
    // second gets false, the 4:3 ratio, which turns aspect 2 into 0.
    dialogs.AnswerDialog<TFormRatio>(std::nullopt);
    dialogs.AnswerDialog<TFormRatio>(false);
    project.ShowSelectProportions();
    EXPECT_EQ(SlideContainer->GetAspectType(), 2) << "cancelled";
    EXPECT_FALSE(project.IsModified());
    project.ShowSelectProportions();
    EXPECT_EQ(SlideContainer->GetAspectType(), 0);
    EXPECT_EQ(proportions.text().toStdString(), "4:3");

    project.FitPhotosMode = fpmFit;
    dialogs.AnswerDialog<TFormFitSettings>(std::nullopt);
    // The second field says whether the choice is meant for all slides. The stretch answer has
    // false and must not reach the host; the last one has true, so FitModes ends with that single
    // entry.
    dialogs.AnswerDialog<TFormFitSettings>(TFormFitSettings::TChoice{fmpStretch, false});
    dialogs.AnswerDialog<TFormFitSettings>(TFormFitSettings::TChoice{fmpStretchOnlyHorz, true});
    for (int i = 0; i < 3; ++i)
        project.ShowFormFitPhotosMode();
    EXPECT_EQ(project.FitPhotosMode, fmpStretchOnlyHorz);
    EXPECT_EQ(projectHost.FitModes, std::vector<TFitPhotosMode>{fmpStretchOnlyHorz})
        << "only the answer for all slides reaches them";
    // Two questions about the ratio and three about the placing: each call asked once, the
    // cancelled ones included.
    EXPECT_EQ(dialogs.AskedCount<TFormRatio>() + dialogs.AskedCount<TFormFitSettings>(), 5);
}

TEST_F(ActionsProjectTest, PasteWithoutSelectionAppendsAndSelectsTheFirstCell) {
    addSlides(2);
    timeLine->FrameList().GetItem(1)->SetSelectRaw(true);
    project.CopySlideToClipboard();
    ASSERT_EQ(project.ClipboardSlides.size(), 1u);
    // With no cell selected and no current frame there is no position to insert at, so the paste
    // has to go to the end. The clipboard already holds the second slide, of length 4, and
    // clearing the selection must not affect it.
    timeLine->DeselectAll(-1);
    timeLine->SetFrameIndex(-1);
    const int32_t firstId = SlideContainer->GetItems(0)->ID;

    project.PasteClipboardSlide();
    EXPECT_EQ(lengths(), (std::vector<double>{3, 4, 4}));
    ASSERT_EQ(timeLine->FrameList().Count(), 3);
    // The new cell points at the slide object in the show, not at the copy in the clipboard.
    EXPECT_EQ(timeLine->FrameList().GetItem(2)->DataPointer, SlideContainer->GetItems(2));
    EXPECT_TRUE(timeLine->FrameList().GetItem(0)->Select());
    EXPECT_FALSE(timeLine->FrameList().GetItem(2)->Select());
    // The pasted slide needs an ID of its own; with the copied one, two slides of the show would
    // be indistinguishable by ID.
    EXPECT_NE(SlideContainer->GetItems(2)->ID, SlideContainer->GetItems(1)->ID);
    EXPECT_EQ(SlideContainer->GetItems(0)->ID, firstId);
    EXPECT_TRUE(project.IsModified());
}

TEST_F(ActionsProjectTest, ClearingAnEffectOfOnePhotoLeavesThePhotoOnTheDefaultBackground) {
    addSlides(1);
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString(path("photo.png"))));
    TSlide *slide = SlideContainer->GetItems(0);
    slide->mIsEffectApply = true;
    auto background = std::make_unique<TZelLayerBackground>();
    background->BackgroundData.Clear();
    slide->Add(std::move(background));
    auto photo = std::make_unique<TZelLayerImage>();
    // The slide takes ownership of the layer below. The plain pointer is kept to prove later that
    // this very layer survives, not a new one with the same photo.
    TZelLayerImage *kept = photo.get();
    kept->EffectsAndCropData.FileName = path("photo.png");
    kept->EffectsAndCropData.EffectsData = "Sepia=1";
    // Two key frames, so that the reduction to one by ClearAnimation can be seen.
    for (double t : {0.5, 1.0}) {
        auto frame = std::make_unique<TKeyFrame>();
        frame->time = t;
        kept->mKeyFrames.Add(std::move(frame));
    }
    slide->Add(std::move(photo));
    // A second layer of the same photo and a frame made by the effect both go.
    auto twin = std::make_unique<TZelLayerImage>();
    twin->EffectsAndCropData.FileName = path("photo.png");
    slide->Add(std::move(twin));
    slide->Add(std::make_unique<TZelLayerShape>());
    project.Settings.DefaultBackgroundData.Clear();
    timeLine->FrameList().GetItem(0)->SetSelectRaw(true);

    // The slide now has four layers: background, photo, its twin and a shape. Answering No must
    // leave all four and record no undo step, so the question has to come before the history is
    // written.
    answer = idNo;
    project.ClearAnimation();
    EXPECT_EQ(slide->Count(), 4) << "No changes nothing";
    EXPECT_FALSE(project.HistoryManager->UndoActive());

    answer = idYes;
    project.ClearAnimation();
    EXPECT_EQ(messages.back(),
              "Вся анимация слоев на выделенном слайде будет очищена. Продолжить?");
    // From four layers two remain: the background at 0 and the first photo layer at 1, now with a
    // single key frame and no effect. The twin and the shape are gone.
    ASSERT_EQ(slide->Count(), 2);
    EXPECT_NE(dynamic_cast<TZelLayerBackground *>(slide->GetItems(0)), nullptr);
    EXPECT_EQ(slide->GetItems(1), kept);
    EXPECT_EQ(kept->mKeyFrames.Count(), 1);
    EXPECT_TRUE(kept->EffectsAndCropData.EffectsData.empty());
    EXPECT_TRUE(project.IsModified());
    EXPECT_TRUE(project.HistoryManager->UndoActive());
}

TEST_F(ActionsProjectTest, FoundBackupOffersTheCandidateAndNoDeletesOnlyWhatIsLost) {
    // The backup of a stored project has the same folder and name with the extension replaced, so
    // show.qlvp belongs to show.backup. An untitled project uses LastProject.backup in the
    // application's data folder.
    const std::string stored = path("show.qlvp"), beside = path("show.backup");
    const std::string other = path("other.qlvp"), otherBackup = path("other.backup");
    const std::string fresh = GetAppDataFolder() + "LastProject.backup";
    enum Kind { None, Beside, Fresh, Registered };
    struct Case {
        const char *what;
        Kind kind;
        std::string name; // handed to FoundBackup
        bool projectOpen; // an untitled project is open, or a stored one
        int answer;
        std::string text; // the question, empty when none
        std::string result;
        std::string candidate;
        bool candidateKept;
    };
    const std::string besideText =
        "Для данного проекта была создана резервная копия. Загрузить ее?";
    const std::string freshText =
        "Предыдущий новый проект не был сохранен, загрузить его резервную копию?";
    const std::string registryText =
        "Предыдущий проект не был сохранен, загрузить его резервную копию?";
    // Yes returns the backup to load, except for a backup found through the settings, where the
    // project other.qlvp is returned and the backup goes to BackupFile. No returns the name that
    // was passed in. It deletes the backup of a new project, and the one beside a stored project
    // that is open; the one beside it while an untitled project is open and the one from the
    // settings are kept.
    const Case cases[] = {
        {"nothing to offer", None, stored, false, idYes, "", stored, "", false},
        {"beside, yes", Beside, stored, false, idYes, besideText, beside, beside, true},
        {"beside, no, untitled open", Beside, stored, false, idNo, besideText, stored, beside,
         true},
        {"beside, no, stored open", Beside, stored, true, idNo, besideText, stored, beside, false},
        {"new project, yes", Fresh, "", false, idYes, freshText, fresh, fresh, true},
        {"new project, no", Fresh, "", false, idNo, freshText, "", fresh, false},
        {"registry, yes: its project", Registered, "", false, idYes, registryText, other,
         otherBackup, true},
        {"registry, no", Registered, "", false, idNo, registryText, "", otherBackup, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set up anew in each round, because the backups are removed at the end of the round and
        // an answer may already have deleted one.
        std::filesystem::create_directories(GetAppDataFolder());
        std::ofstream(stored) << "p";
        std::ofstream(other) << "o";
        if (c.kind == Beside)
            std::ofstream(beside) << "b";
        if (c.kind == Fresh)
            std::ofstream(fresh) << "f";
        if (c.kind == Registered)
            std::ofstream(otherBackup) << "r";
        {
            // Written for each kind, not just Registered, so in the other cases the settings name
            // a backup that does not exist and must not be offered. The inner block closes the key
            // before FoundBackup opens it.
            platform::settings::TSettingsKey registry;
            ASSERT_TRUE(OpenProgramSettingsKey(&registry));
            registry.WriteString("LastBackupFile", otherBackup);
        }
        project.BackupFile.clear();
        project.ProjectFile = c.projectOpen ? stored : std::string();
        messages.clear();
        answer = c.answer;

        EXPECT_EQ(project.FoundBackup(c.name), c.result);
        EXPECT_EQ(messages,
                  c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.text});
        // The first case finds nothing and has no candidate, so the checks on the file, BackupFile
        // and the settings value are skipped for it.
        if (!c.candidate.empty()) {
            EXPECT_EQ(std::filesystem::exists(c.candidate), c.candidateKept);
            // BackupFile takes over the candidate only after Yes. It is then the backup that
            // belongs to the open project and is deleted with the next save or new project.
            EXPECT_EQ(project.BackupFile, c.answer == idYes ? c.candidate : std::string());
            platform::settings::TSettingsKey registry;
            ASSERT_TRUE(OpenProgramSettingsKey(&registry));
            EXPECT_FALSE(registry.ValueExists("LastBackupFile")) << "offered once";
        }
        // Removes what the answers kept, so that no backup carries over into the next case.
        // Removing a file that is already gone is not an error.
        for (const std::string &file : {beside, fresh, otherBackup})
            std::filesystem::remove(file);
    }
}

TEST_F(ActionsProjectTest, BusyBackupsComeBackAfterFifteenSeconds) {
    addSlides(1);
    project.SetModified(true);
    // A busy host puts the backup off: no file is written and the timer is started again with the
    // short interval of 15 seconds.
    projectHost.Busy = true;
    const std::string backup = GetAppDataFolder() + "LastProject.backup";
    project.CreateBackupProject();
    EXPECT_FALSE(std::filesystem::exists(backup));
    EXPECT_EQ(timerBackup.interval(), 15000);
    EXPECT_TRUE(timerBackup.isActive());

    // The show lock held elsewhere is a busy moment too.
    projectHost.Busy = false;
    // The two flags fix the order: the holder reports the lock as taken, this thread tries its
    // backup, and only then is the holder told to let go. CreateBackupProject must therefore give
    // up at once when the lock is taken; if it waited for the lock, neither thread could go on.
    std::atomic<bool> held{false}, tried{false};
    std::thread holder([&] {
        SlideContainer->beginLock();
        held = true;
        while (!tried)
            std::this_thread::yield();
        SlideContainer->endLock();
    });
    while (!held)
        std::this_thread::yield();
    project.CreateBackupProject();
    tried = true;
    holder.join();
    EXPECT_FALSE(std::filesystem::exists(backup));
    EXPECT_EQ(timerBackup.interval(), 15000);

    // With nothing in the way the backup is written and the timer returns to its normal 240000 ms,
    // which is four minutes.
    project.CreateBackupProject();
    EXPECT_TRUE(std::filesystem::exists(backup));
    EXPECT_EQ(project.BackupFile, backup);
    EXPECT_EQ(timerBackup.interval(), 240000);
    {
        platform::settings::TSettingsKey registry;
        ASSERT_TRUE(OpenProgramSettingsKey(&registry));
        // The path is also kept in the settings, where FoundBackup looks for it when the program
        // starts after a crash.
        EXPECT_EQ(registry.ReadString("LastBackupFile").value_or(""), backup);
    }

    // A stored project keeps its backup beside it; saving it deletes the backup.
    const std::string file = path("show.qlvp");
    dialogs.OnSaveFileName = [&](const std::string &) { return file; };
    // The project gets its own name here, so the backup in the data folder is out of date and must
    // go; the next backup is made beside the new file.
    ASSERT_TRUE(project.SaveProject(true, false));
    EXPECT_FALSE(std::filesystem::exists(backup));
    project.SetModified(true);
    project.CreateBackupProject();
    EXPECT_TRUE(std::filesystem::exists(path("show.backup")));
    project.NewProject();
    EXPECT_FALSE(std::filesystem::exists(path("show.backup")));
    EXPECT_TRUE(project.BackupFile.empty());
}

TEST_F(ActionsProjectTest, ProjectNamedLikeABackupSurvivesItsBackup) {
    addSlides(1);
    // Replacing the extension of this name by ".backup" gives the project's own path. Without a
    // special case the backup would overwrite the project, and cleaning up would delete it.
    const std::string file = path("show.backup");
    dialogs.OnSaveFileName = [&](const std::string &) { return file; };
    ASSERT_TRUE(project.SaveProject(true, false));
    const std::string saved = fileBytes(file);
    // The show grows from one slide to three, so a backup written over the project would change
    // its bytes and be noticed below.
    addSlides(2); // unsaved edits
    project.SetModified(true);
    project.CreateBackupProject();
    EXPECT_NE(project.BackupFile, file);
    EXPECT_TRUE(std::filesystem::exists(project.BackupFile));
    EXPECT_EQ(fileBytes(file), saved) << "the backup went over the project";
    // Starting a new project deletes the current backup, which is the second way in which the
    // project file could be lost.
    project.NewProject();
    // Checked before the bytes are read, since fileBytes gives the same empty string for a missing
    // file as for an empty one.
    ASSERT_TRUE(std::filesystem::exists(file)) << "deleting the backup deleted the project";
    EXPECT_EQ(fileBytes(file), saved);
}

TEST_F(ActionsProjectTest, SavingOnAFullDiskSaysTheDiskIsFull) {
    // The small file system stays mounted as long as this object lives, so it is declared before
    // anything that uses a path on it. Where mounting is not permitted the test is skipped, not
    // failed.
    const FullDisk disk(path("full"));
    if (!disk.Ready())
        GTEST_SKIP() << "no right to mount a small file system here";
    addSlides(2);
    dialogs.OnSaveFileName = [&](const std::string &) { return disk.Path("show.qlvp"); };
    EXPECT_FALSE(project.SaveProject(true, false));
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("недостаточно свободного места"), std::string::npos)
        << messages.back();
    EXPECT_EQ(messages.back().find("права"), std::string::npos) << messages.back();
}

// The processed copies of photos travel in the project: every save keeps a photo's stored crop,
// byte for byte.
TEST_F(ActionsProjectTest, SavesKeepTheProcessedCopyOfAPhoto) {
    const std::string file = path("processed-copy.qlvp");
    std::filesystem::copy_file(std::string(KALVARIS_TEST_DATA_DIR) + "/processed-copy.qlvp", file);
    QImage photo(8, 8, QImage::Format_RGB32);
    photo.fill(Qt::green);
    ASSERT_TRUE(photo.save(QString::fromStdString(path("photo.png"))));
    const std::string stored = storedProcessedCopy();
    // A PNG file has the letters PNG at bytes 1 to 3 of its signature, so this confirms that
    // storedProcessedCopy cut at the right offset before its result is used as the expected value.
    ASSERT_EQ(stored.substr(1, 3), "PNG");
    ASSERT_TRUE(project.LoadProject(file, false, false)) << project.LastError;
    ASSERT_EQ(SlideContainer->Count(), 1);
    const auto *loaded =
        dynamic_cast<const TZelLayerImage *>(SlideContainer->GetItems(0)->GetItems(0));
    ASSERT_NE(loaded, nullptr);
    // On loading, the stored copy is extracted to a file of its own, and CropFileName holds the
    // path of that file.
    EXPECT_EQ(fileBytes(loaded->EffectsAndCropData.CropFileName), stored);
    project.SetModified(true);
    ASSERT_TRUE(project.SaveProject(false, false)) << project.LastError;
    // The saved project stores the copy again, where its photo's element says.
    TProjectFile saved;
    // Reads the saved file with the project file class instead of LoadProject, so the check does
    // not depend on the loader: from the root to Slide0, its Layer0 and the EffectsCropData
    // element. ReadFile then extracts the entry named there and returns a path, whose bytes are
    // compared.
    TElementDocXML *root = OpenDocumentRoot(saved, file, "MontaryPRO", false);
    TElementDocXML *layer = saved.GetElementXML("Layer0", saved.GetElementXML("Slide0", root));
    TElementDocXML *data = saved.GetElementXML("EffectsCropData", layer);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(fileBytes(saved.ReadFile(data, "CFN", "")), stored);
}

// One stored file named by many photos is extracted once, and every photo shows that copy.
TEST_F(ActionsProjectTest, FileStoredOnceForManyPhotosIsExtractedOnce) {
    constexpr int photos = 300;
    const std::string copy = storedProcessedCopy();
    const std::string file = path("shared-copy.qlvp");
    std::ofstream(file, std::ios::binary)
        << testkit::SharedCopyProject(photos, "processed.png", copy);

    const auto copiesInTemp = [] {
        int count = 0;
        for (const auto &entry : std::filesystem::directory_iterator(TempManager().TempPath()))
            count += entry.path().extension() == ".png";
        return count;
    };
    // The folder may already hold pictures from earlier steps, so only the difference is checked.
    // Extracting once per photo would add 300 files instead of one.
    const int before = copiesInTemp();
    ASSERT_TRUE(project.LoadProject(file, false, false)) << project.LastError;
    EXPECT_EQ(copiesInTemp() - before, 1);
    const TSlide *slide = SlideContainer->GetItems(0);
    ASSERT_EQ(slide->Count(), photos);
    std::set<std::string> crops;
    for (int i = 0; i < slide->Count(); ++i)
        if (const auto *photo = dynamic_cast<const TZelLayerImage *>(slide->GetItems(i)))
            crops.insert(photo->EffectsAndCropData.CropFileName);
    // The set merges equal names, so one entry means that the photos share one path. A photo left
    // with an empty name would add a second entry.
    ASSERT_EQ(crops.size(), 1u);
    EXPECT_EQ(fileBytes(*crops.begin()), copy);
}

// A save the disk has no room for leaves the old project whole under every name; one of
// several names tells the user that it is unchanged and where the new version was kept.
TEST_F(ActionsProjectTest, SaveOnAFullDiskLeavesTheOldProjectWholeUnderEveryName) {
    addSlides(12);
    const std::string measured = path("measured.qlvp");
    dialogs.OnSaveFileName = [&](const std::string &) { return measured; };
    ASSERT_TRUE(project.SaveProject(true, false)) << project.LastError;
    // Rounded up to full pages of 4096 bytes, as the file takes up space on the disk: 5000 bytes
    // become (5000 + 4095) / 4096 = 2 pages, or 8192 bytes. Twelve slides are used so that the
    // result exceeds the single page of the old project.
    const std::uintmax_t newVersion = (std::filesystem::file_size(measured) + 4095) / 4096 * 4096;
    ASSERT_GT(newVersion, 4096u) << "the new version must outgrow the old one";
    const auto md5 = [](const std::string &file) {
        return QCryptographicHash::hash(QByteArray::fromStdString(fileBytes(file)),
                                        QCryptographicHash::Md5);
    };
    struct Case {
        const char *what;
        bool linked;
        std::uintmax_t room; // left on the disk besides the old project's one page
        bool keptBeside;
    };
    const Case cases[] = {
        {"plain, no room for the new version", false, 0, false},
        {"linked, no room for the new version", true, 0, false},
        // Room for the new version beside the project, not for copying it into the project.
        {"linked, room beside it only", true, newVersion, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // One page for the old project of 1000 bytes plus the room of the case. With a room of 0
        // the disk is full once the old project is written. Each case mounts its own disk in a
        // folder named after it.
        const FullDisk disk(path(c.what), 4096 + c.room);
        if (!disk.Ready())
            GTEST_SKIP() << "no right to mount a small file system here";
        const std::string target = disk.Path("show.qlvp"), other = disk.Path("other name.qlvp");
        std::ofstream(target, std::ios::binary) << std::string(1000, 'o');
        // A hard link is a second name for the same file. Renaming a new version over one name
        // would leave the other on the old contents, so such a project has to be written in place,
        // and that is where a lack of space could destroy it.
        if (c.linked)
            std::filesystem::create_hard_link(target, other);
        const QByteArray before = md5(target);
        project.ProjectFile = target;
        project.SetModified(true);
        messages.clear();
        EXPECT_FALSE(project.SaveProject(false, false));
        EXPECT_EQ(md5(target), before);
        if (c.linked) {
            EXPECT_EQ(md5(other), before);
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("недостаточно свободного места"), std::string::npos)
            << messages[0];
        const std::string kept = disk.Path("show (new version).qlvp");
        // The old project is intact, so the message must not call it damaged.
        EXPECT_EQ(messages[0].find("поврежден"), std::string::npos) << messages[0];
        if (!c.keptBeside)
            continue;
        EXPECT_NE(messages[0].find("Файл проекта остался прежним."), std::string::npos)
            << messages[0];
        EXPECT_NE(messages[0].find("Новая версия проекта сохранена в файле \"" + kept + "\""),
                  std::string::npos)
            << messages[0];
        TSlideContainer saved;
        // Loaded into a container of its own, so the global show is left alone. Twelve slides
        // prove that the file the message names is a complete project and not a cut-off one.
        ASSERT_TRUE(LoadSlideShowFromFile(kept, &saved, {}));
        EXPECT_EQ(saved.Count(), 12);
    }
}

// Files named as a save's temporaries that this run did not make are the user's: neither a save
// nor an open takes them.
TEST_F(ActionsProjectTest, SaveAndOpenLeaveTheUsersFilesNamedAsTemporaries) {
    addSlides(2);
    const std::string target = path("show1.qlvp");
    const std::vector<std::string> users = {"show1.qlvp.tmp", "show1_0.qlvp.tmp",
                                            "show1_12.qlvp.tmp"};
    // Each file contains its own name, so besides a deleted or overwritten file the check would
    // also notice one renamed to another.
    for (const std::string &name : users)
        std::ofstream(path(name), std::ios::binary) << "the user's own " << name;
    project.ProjectFile = target;
    project.SetModified(true);
    ASSERT_TRUE(project.SaveProject(false, false)) << project.LastError;
    EXPECT_TRUE(project.LoadProject(target, false, false));
    EXPECT_EQ(SlideContainer->Count(), 2);
    for (const std::string &name : users)
        EXPECT_EQ(fileBytes(path(name)), "the user's own " + name) << name;
}

// A save that could not put its new version in place keeps it and names it: opens leave it, and
// the next whole save of the project takes it only while it is as that save left it.
TEST_F(ActionsProjectTest, AKeptNewVersionStaysUntilAWholeSaveMakesItOld) {
    addSlides(2);
    // Both rounds use the same paths and must start without a kept file: in the first round the
    // final save removes it, in the second the test does so itself.
    for (const bool changedByTheUser : {false, true}) {
        SCOPED_TRACE(changedByTheUser ? "changed by the user" : "as kept");
        const std::string target = path("show.qlvp");
        project.ProjectFile = target;
        project.SetModified(true);
        ASSERT_TRUE(project.SaveProject(false, false)) << project.LastError;
        // A file mounted over the project: nothing can be renamed over it.
        const std::string cover = path("cover.qlvp");
        std::filesystem::copy_file(target, cover,
                                   std::filesystem::copy_options::overwrite_existing);
        // While the bind mount stands, the kernel refuses to rename anything over the target, and
        // reading the target gives the bytes of the cover, an equal copy of the project. The save
        // can thus write its new version but not put it in place.
        if (::mount(cover.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "no right to mount a file here";
        // Takes the mount away at most once: either through now() in the course of the test or in
        // the destructor when a failed ASSERT leaves early. A mount left behind would block the
        // removal of the scratch folder.
        struct Unmount {
            std::string path;
            bool mounted = true;
            void now() {
                if (std::exchange(mounted, false))
                    ::umount2(path.c_str(), MNT_DETACH);
            }
            ~Unmount() { now(); }
        } unmount{target};
        project.SetModified(true);
        messages.clear();
        EXPECT_FALSE(project.SaveProject(false, false));
        const std::string kept = path("show.qlvp.tmp");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("Новая версия проекта сохранена в файле \"" + kept + "\""),
                  std::string::npos)
            << messages[0];
        // Opened twice, so that neither the first open nor one that follows an earlier open cleans
        // the kept file away.
        EXPECT_TRUE(project.LoadProject(target, false, false));
        EXPECT_TRUE(project.LoadProject(target, false, false));
        ASSERT_TRUE(std::filesystem::exists(kept)) << "an open took the kept new version";
        if (changedByTheUser)
            std::ofstream(kept, std::ios::binary | std::ios::app) << "the user's own words";
        const std::string keptBytes = fileBytes(kept);
        // The mount must be gone before the next save, which needs to rename its new version over
        // the project to count as successful.
        unmount.now();
        project.SetModified(true);
        ASSERT_TRUE(project.SaveProject(false, false)) << project.LastError;
        // An untouched kept file is outdated by the successful save and is removed. One the user
        // has added to is no longer what the save left, so it stays, byte for byte.
        EXPECT_EQ(std::filesystem::exists(kept), changedByTheUser);
        if (changedByTheUser) {
            EXPECT_EQ(fileBytes(kept), keptBytes);
            std::filesystem::remove(kept);
        }
    }
}

TEST_F(ActionsProjectTest, MakeVideoSavesAndStartsOncePerDoubleClick) {
    std::vector<std::vector<std::string>> starts;
    int64_t now = 10000;
    // The launcher gets a start function that only records its arguments and a clock read from now
    // by reference, so no program is started and the test decides how much time passes between two
    // calls.
    project.VideoMaker = TVideoMakerLauncher(
        [&](const std::string &, const std::vector<std::string> &arguments, const std::string &) {
            starts.push_back(arguments);
            return 42;
        },
        [&] { return now; });
    // Spaces and quotes in the name check that the path travels as one entry of the argument list
    // and is not put together into a command line.
    const std::string file = path("my \"best\" show.qlvp");
    dialogs.OnSaveFileName = [&](const std::string &) { return file; };

    project.StartVideoEncoding(0);
    EXPECT_TRUE(starts.empty()) << "the empty start slide makes no video";
    EXPECT_TRUE(messages.empty());

    addSlides(1);
    // A second passes between the attempts, so that a missing start is due to the answer and not
    // to the guard against double clicks.
    now += 1000;
    answer = idNo;
    project.StartVideoEncoding(0);
    EXPECT_TRUE(starts.empty()) << "an unsaved project the user does not save";
    EXPECT_EQ(messages, std::vector<std::string>{"Проект был изменен. Сохранить изменения?"});

    answer = idYes;
    now += 1000;
    project.StartVideoEncoding(1);
    // Only 499 ms after the start before it. The project is saved by now and nothing else holds
    // the start back, so the single entry in starts shows that the repeated click was dropped.
    now += 499;
    project.StartVideoEncoding(1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], (std::vector<std::string>{file, "dvd"}));
    EXPECT_EQ(project.ProjectFile, file);
    EXPECT_TRUE(std::filesystem::exists(file));
}

// The desktop entry names a project picture the program ships, and it is the one drawn here.
TEST_F(ActionsProjectTest, FileAssociationNamesAnExistingProjectPicture) {
    ASSERT_TRUE(project.RegistryExt());
    std::ifstream entry(path("data/applications/kalvarispro.desktop"));
    ASSERT_TRUE(entry.good());
    std::string icon;
    for (std::string line; std::getline(entry, line);)
        if (line.rfind("Icon=", 0) == 0)
            icon = line.substr(5);
    ASSERT_FALSE(icon.empty());
    const QImage shipped(QString::fromStdString(icon));
    // A null image means that the path is missing or cannot be read as a picture. The Icon value
    // must therefore be a real file path; the bare name of a theme icon would fail here.
    ASSERT_FALSE(shipped.isNull()) << icon;
    const QImage drawn = DrawProjectIcon().convertToFormat(QImage::Format_ARGB32);
    // The sizes must agree before the loop, which uses the coordinates of one picture to read
    // both.
    ASSERT_EQ(shipped.size(), drawn.size());
    const QImage a = shipped.convertToFormat(QImage::Format_ARGB32);
    // Antialiasing may differ by a step between toolkit versions; a changed drawing does not.
    int64_t difference = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = drawn.pixel(x, y);
            // Adds up the differences of the four channels, each from 0 to 255. Both pictures were
            // converted to the same format first, so equal colours give equal numbers.
            difference += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                          std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    // The mean difference per channel must stay below one step. For a picture of 64 by 64 pixels
    // that is a sum below 64 * 64 * 4 = 16384.
    EXPECT_LT(double(difference) / (a.width() * a.height() * 4), 1.0);
}
