#pragma once
// The editor's real main window opening a project named on its command line, with settings,
// data folder and answers of the test's own: questions are answered No, progress windows run.

#include "editor/MainForm.h"
#include "tests/support/MainWindowStart.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "editor/projectcommands/ProjectDialogs.h"
#include "layers/LayerImage.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/ScriptedProjectFiles.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "widgets/CommonDialogs.h"
#include "widgets/ZelMessageDialog.h"

class ProjectWindowTest : public testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        RegisterEngineLayerKinds(); // as the program's start-up does: photos draw through it
        setenv("XDG_DATA_HOME", settings.Folder.filePath("data").toStdString().c_str(), 1);
        dialogs.DefaultButton = idNo;
        dialogs.OnExec = [](QDialog &dialog) {
            return dynamic_cast<TFormProgress *>(&dialog) ? dialog.exec() : 0;
        };
    }
    // The window with Project opened, once its start-up chain has ended.
    std::unique_ptr<TMainForm> opened(const std::string &project) {
        auto form = std::make_unique<TMainForm>(
            QStringList{QString::fromStdString(project)},
            TMainFormOptions{
                .Dialogs = &dialogs, .Files = &files, .PlayerWindow = PlayerWindowOfTheDisplay()});
        form->ActionsProject->DeleteBackupProject();
        form->resize(1104, 700);
        form->showNormal();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 30000));
        return form;
    }
    std::string path(const std::string &name) const {
        return settings.Folder.filePath(QString::fromStdString(name)).toStdString();
    }
    TempSettingsFile settings;
    TScriptedUserDialogs dialogs;
    TScriptedProjectFiles files;
};
