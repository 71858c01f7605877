// Projects through the main window's own save, crash backup and open: texts, photo names and
// photo filters holding markup characters or the writers' own escapes come back as they were,
// and a file the editor refuses leaves the open project as it was.

#include "editor/MainForm.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "editor/ActionsStoryBoard.h"
#include "engine/show/SlideContainer.h"
#include "layers/LayerBackground.h"
#include "tests/support/DamagedProjects.h"
#include "tests/support/MarkupTexts.h"
#include "tests/support/ProjectWindowTest.h"
#include "timeline/TimeLine.h"
#include "widgets/ZelMessageDialog.h"

namespace fs = std::filesystem;

namespace {

const char *const BackupQuestion =
    "Для данного проекта была создана резервная копия. Загрузить ее?";
const char *const DamagedMessage =
    "Не удалось открыть файл как проект, возможно он имеет неверный формат или поврежден.";

class MarkupTextsRoundTrip : public ProjectWindowTest {
protected:
    // The window with its new empty project, once its start-up chain has ended.
    std::unique_ptr<TMainForm> started() {
        auto form = std::make_unique<TMainForm>(
            QStringList{}, TMainFormOptions{.Dialogs = &dialogs,
                                            .Files = &files,
                                            .PlayerWindow = PlayerWindowOfTheDisplay()});
        form->ActionsProject->DeleteBackupProject();
        form->resize(1104, 700);
        form->showNormal();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 30000));
        return form;
    }
    // The show put in the window as a project of its own, saved by the save command to Project.
    void saveShowAs(TMainForm &form, const std::string &project) {
        form.ActionsProject->ProjectFile = project;
        form.ActionsProject->SetModified(true);
        form.ActionsStoryBoard->FirstSlideEmpty = false;
        form.ActionsStoryBoard->UpdateAttachSlides(false);
        form.Action("ItemSaveProject")->trigger();
        ASSERT_FALSE(form.ActionsProject->IsModified())
            << "the save failed: " << (dialogs.Messages.empty() ? "" : dialogs.Messages.back());
    }
    // The open command on Project, the backup question answered with Answer.
    void openThroughTheMenu(TMainForm &form, const std::string &project, int answer) {
        dialogs.Messages.clear();
        dialogs.Buttons = {answer};
        dialogs.OpenAnswers.push_back({project});
        form.Action("ItemOpenProject")->trigger();
    }
};

TEST_F(MarkupTextsRoundTrip, EveryTextFilterAndNameComesBackFromTheSaveAndTheBackup) {
    auto form = started();
    for (size_t i = 0; i < MarkupTexts().size(); ++i) {
        const std::string &text = MarkupTexts()[i];
        SCOPED_TRACE(text);
        const std::string folder = path("case" + std::to_string(i));
        fs::create_directories(folder);
        const TMarkupSlide wanted = PutMarkupSlide(folder, text, int(i));
        const std::string project = folder + "/show.qlvp";
        saveShowAs(*form, project);
        // A crash backup of the same show beside it, as the backup timer writes it.
        form->ActionsProject->SetModified(true);
        form->ActionsProject->CreateBackupProject();
        const std::string backup = folder + "/show.backup";
        ASSERT_TRUE(fs::exists(backup));
        form->ActionsProject->BackupFile.clear(); // left as by a run that ended
        form->ActionsProject->NewProject();
        ASSERT_NE(MarkupSlideOfShow(), wanted);

        openThroughTheMenu(*form, project, idNo);
        EXPECT_EQ(dialogs.Messages, std::vector<std::string>{BackupQuestion});
        EXPECT_EQ(form->ActionsProject->ProjectFile, project);
        EXPECT_EQ(MarkupSlideOfShow(), wanted) << "from the saved project";

        form->ActionsProject->NewProject();
        openThroughTheMenu(*form, project, idYes);
        EXPECT_EQ(dialogs.Messages, std::vector<std::string>{BackupQuestion});
        EXPECT_EQ(form->ActionsProject->ProjectFile, project);
        EXPECT_TRUE(form->ActionsProject->IsModified());
        EXPECT_EQ(MarkupSlideOfShow(), wanted) << "from the crash backup";
        form->ActionsProject->SetModified(false);
    }
}

TEST_F(MarkupTextsRoundTrip, ARefusedFileLeavesTheOpenProjectAsItWas) {
    auto form = started();
    const std::string folder = path("kept");
    fs::create_directories(folder);
    const TMarkupSlide wanted = PutMarkupSlide(folder, "the open show", 3);
    // A second slide with a background: the damaged copies break its elements.
    SlideContainer->beginLock();
    auto second = std::make_unique<TSlide>();
    second->Add(std::make_unique<TLayerBackground>());
    SlideContainer->AddSlide(std::move(second));
    SlideContainer->endLock();
    const std::string project = folder + "/open.qlvp";
    saveShowAs(*form, project);
    std::vector<TDamagedProject> refused = DamagedCopiesOf(project);
    refused.push_back({"not a project", "just some text"});
    for (const TDamagedProject &damaged : refused) {
        SCOPED_TRACE(damaged.Name);
        const std::string file = path("damaged.qlvp");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged.Bytes;
        form->ActionsProject->SetModified(true); // not saved: the question is answered No
        openThroughTheMenu(*form, file, idNo);
        EXPECT_EQ(
            dialogs.Messages,
            (std::vector<std::string>{"Проект был изменен. Сохранить изменения?", DamagedMessage}));
        EXPECT_EQ(MarkupSlideOfShow(), wanted);
        EXPECT_EQ(form->ActionsProject->ProjectFile, project);
        EXPECT_TRUE(form->ActionsProject->IsModified());
        EXPECT_EQ(SlideContainer->Count(), 2);
        EXPECT_EQ(form->TimeLine->FrameList().Count(), 2);
    }
}

} // namespace
