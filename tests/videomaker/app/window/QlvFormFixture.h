#pragma once
// The real video maker window as the program makes it, for the tests that drive it: scripted
// user's dialogs that answer Yes, a desktop that records what it would open, and settings and
// application data of the test's own. Skips when no renderer can be made.

#include "core/AppDataManager.h"
#include "engine/show/SlideContainer.h"
#include "platform/settings/SettingsKey.h"
#include "videomaker/app/QlvForm.h"
#include "videomaker/dvd/FrameDvdTemplates.h"
#include "widgets/ThumbnailView.h"
#include "widgets/ZelMessageDialog.h"

#include "tests/support/FakeDesktopOpener.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/videomaker/app/SmallShow.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

class QlvFormFixture : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        WidgetTestApp(Platform::XServer);
        // Tests running side by side must not share the settings the window saves.
        settingsBefore = platform::settings::SetSettingsFileName(path("settings.ini"));
        dvdAppData = std::make_unique<TAppDataManager>("KalvarisTest", path("user") + "/");
        if (const std::string failure = MakeForm(); !failure.empty())
            GTEST_SKIP() << failure;
    }
    // A new window with an empty show, as the program starts; empty, or why it has no renderer.
    std::string MakeForm() {
        form.reset();
        dialogs.DefaultButton = idYes;
        form = std::make_unique<TQlvForm>(dialogs, desktop);
        form->AppDataFolder = path("appdata") + "/";
        std::filesystem::create_directories(form->AppDataFolder);
        form->DvdAppData = dvdAppData.get();
        try {
            form->ActionsOpenGL.CreateOpenGL();
        } catch (const std::exception &e) {
            return e.what();
        }
        SlideContainer = std::make_unique<TSlideContainer>();
        SlideContainer->Clear();
        SlideContainer->SetAspect(2);
        return {};
    }
    // One-second photo slides of these colours, shown in the window as the program shows a
    // loaded project, in Mode.
    void ShowPhotoSlides(std::initializer_list<QColor> Colours, TQlvMode Mode) {
        int n = 0;
        for (const QColor &colour : Colours)
            AddPhotoSlide(WritePhoto(path("photo" + std::to_string(n++) + ".png"), colour));
        TConvertJob show;
        show.SoundShow.TotalTime = SlideContainer->mAllTime;
        form->SetShow("Show", show, 2);
        form->show();
        form->ApplyMode(Mode);
    }
    // Waits while Busy holds, at most a minute unless told.
    template <class Busy> void WaitWhile(Busy busy, int Milliseconds = 60000) {
        (void)QTest::qWaitFor([&] { return !busy(); }, Milliseconds);
    }
    // A click on a button the user can see and reach.
    void Click(QAbstractButton *Button) {
        ASSERT_TRUE(Button->isVisible()) << Button->text().toStdString();
        ASSERT_TRUE(Button->isEnabled()) << Button->text().toStdString();
        QTest::mouseClick(Button, Qt::LeftButton);
    }
    // The DVD menu editor page of the first shipped template with a menu, so that it has its
    // picture and texts.
    void OpenMenuEditor() {
        form->DvdCommand();
        ASSERT_NE(form->FrameDvdTemplates, nullptr);
        form->FrameDvdTemplates->Browser->SetSelectedIndex(1);
        QTest::mouseClick(form->NextButton, Qt::LeftButton);
        ASSERT_EQ(form->Page(), TQlvPage::PageEditMenu);
    }
    void WaitForConversion(int Milliseconds = 60000) {
        WaitWhile([&] { return form->Page() == TQlvPage::PageConvert; }, Milliseconds);
        ASSERT_EQ(form->Page(), TQlvPage::PageFinish);
    }
    void TearDown() override {
        form.reset();
        SlideContainer.reset();
        platform::settings::SetSettingsFileName(settingsBefore);
        ScratchFolderTest::TearDown();
    }

    std::unique_ptr<TAppDataManager> dvdAppData; // outlives the window
    TScriptedUserDialogs dialogs;
    TFakeDesktopOpener desktop;
    std::unique_ptr<TQlvForm> form;
    std::string settingsBefore;
};
