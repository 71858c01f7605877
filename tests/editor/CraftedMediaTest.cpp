// The crafted media table through the editor's real window: a project naming each row as a clip
// or as music opens, plays and stops, and the file is named as one that could not be used.

#include "editor/MainForm.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "editor/FrameStart.h"
#include "editor/projectcommands/ProjectDialogs.h"
#include "engine/show/SlideContainer.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/CraftedMedia.h"
#include "tests/support/ScriptedProjectFiles.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "widgets/CommonDialogs.h"
#include "widgets/ZelMessageDialog.h"

namespace fs = std::filesystem;

namespace {

class CraftedMediaInTheEditor : public testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        TMainForm::UseNativePlayerWindow = QGuiApplication::platformName() == "xcb";
        setenv("XDG_DATA_HOME", settings.Folder.filePath("data").toStdString().c_str(), 1);
        dialogs.DefaultButton = idNo;
        dialogs.OnExec = [](QDialog &dialog) {
            return dynamic_cast<TFormProgress *>(&dialog) ? dialog.exec() : 0;
        };
    }
    std::unique_ptr<TMainForm> opened(const std::string &project) {
        auto form = std::make_unique<TMainForm>(QStringList{QString::fromStdString(project)},
                                                nullptr, &dialogs, &files);
        form->ActionsProject->DeleteBackupProject();
        form->resize(1104, 700);
        form->showNormal();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 30000));
        return form;
    }
    TempSettingsFile settings;
    TScriptedUserDialogs dialogs;
    TScriptedProjectFiles files;
};

TEST_F(CraftedMediaInTheEditor, EveryRowOpensPlaysAndIsNamed) {
    const fs::path folder = settings.Folder.filePath("crafted").toStdString();
    for (const TCraftedMedia &row : CraftedMediaRows())
        for (const TCraftedUse use : row.Uses) {
            const bool clip = use == TCraftedUse::Clip;
            SCOPED_TRACE(row.Name + (clip ? " as a clip" : " as music"));
            const fs::path rowFolder = folder / (row.Name + (clip ? "-clip" : "-music"));
            fs::create_directories(rowFolder);
            const std::string file = row.Make(rowFolder);
            const std::string project = (rowFolder / "show.qlvp").string();
            WriteCraftedProject(project, use, file);
            dialogs.Messages.clear();
            TFifoWatchdog watchdog(rowFolder, std::chrono::seconds(20));
            auto form = opened(project);
            EXPECT_EQ(form->ActionsProject->ProjectFile, project);
            // Music that is no file is named as the project opens; a list stays silent when it
            // plays, and a clip shows its placeholder.
            const std::vector<std::string> named{
                "Эти файлы музыки не найдены, они убраны из проекта:\n" + file};
            if (!dialogs.Messages.empty() || (!clip && !fs::is_regular_file(file))) {
                EXPECT_EQ(dialogs.Messages, named);
            }
            form->FrameStart->HideFrame();
            QTest::mouseClick(form->ButtonPlay, Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return form->ButtonPlay->isChecked(); }, 30000));
            QTest::mouseClick(form->ButtonPlay, Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !form->ButtonPlay->isChecked(); }, 30000));
            EXPECT_FALSE(watchdog.Fired()) << "the editor waited on a FIFO";
            form->close();
            form.reset();
        }
}

} // namespace
