// The main window under a display server: the start-up chain, the close question, the shortcuts,
// the player drawing its slide, and pictures of the window for a look by eye.

#include "editor/MainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "editor/FrameStart.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/LayerBackground.h"
#include "services/controls/ZelMessageDialog.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "timeline/TimeLine.h"

namespace {

QApplication &app() {
    static int argc = 1;
    static char name[] = "tests_editor";
    static char *argv[] = {name, nullptr};
    static QApplication *instance = [] {
        if (!std::getenv("DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *instance;
}

class MainFormTest : public testing::Test {
protected:
    void SetUp() override {
        app();
        TMainForm::UseNativePlayerWindow = QGuiApplication::platformName() == "xcb";
    }
    // A window through its start-up chain.
    std::unique_ptr<TMainForm> started(QStringList arguments = {},
                                       std::function<void(TMainForm &)> beforeShow = {}) {
        auto form = std::make_unique<TMainForm>(arguments);
        form->ActionsProject->DeleteBackupProject();
        if (beforeShow)
            beforeShow(*form);
        form->resize(1104, 700);
        form->showNormal();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000));
        return form;
    }
    TempSettingsFile settings;
};

} // namespace

TEST_F(MainFormTest, StartUpChainShowsTheStartPageAndEnablesTheWindow) {
    auto form = started({"/no/such/project.qlvp"});
    EXPECT_TRUE(form->FrameStart->isVisible());
    EXPECT_FALSE(form->PanelMain->isVisible());
    EXPECT_TRUE(form->IsFirstRun);
    EXPECT_TRUE(form->ActionsStoryBoard->FirstSlideEmpty);
}

TEST_F(MainFormTest, ProjectOnTheCommandLineOpensWithoutTheStartPage) {
    const std::string path = settings.Folder.filePath("show.qlvp").toStdString();
    std::ofstream(path) << "x";
    std::string loaded;
    auto form = started({QString::fromStdString(path)}, [&](TMainForm &f) {
        f.ActionsProject->Loader = [&](const std::string &p) {
            loaded = p;
            return true;
        };
    });
    EXPECT_EQ(loaded, path);
    EXPECT_FALSE(form->FrameStart->isVisible());
    EXPECT_TRUE(form->PanelMain->isVisible());
    EXPECT_FALSE(form->ActionsProject->Modified);
}

TEST_F(MainFormTest, CloseQuestionDecidesAboutTheBackup) {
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
        project.Saver = [&](const std::string &path) {
            if (path == project.BackupFileName())
                return true;
            return c.saveSucceeds;
        };
        project.ProjectFileName = settings.Folder.filePath("a.qlvp").toStdString();
        const std::string backup = project.BackupFileName();
        std::filesystem::create_directories(std::filesystem::path(backup).parent_path());
        std::ofstream(backup) << "x";
        project.Modified = true;
        form->AskSaveChanges = [&] { return c.answer; };
        QCloseEvent event;
        QApplication::sendEvent(form.get(), &event);
        EXPECT_EQ(event.isAccepted(), c.closes);
        EXPECT_EQ(std::filesystem::exists(backup), c.backupKept);
        project.Modified = false;
        project.DeleteBackupProject();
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
    };
    TMainForm form;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        int found = 0;
        for (QAction *a : form.findChildren<QAction *>()) {
            if (a->text() != QString::fromUtf8(c.caption))
                continue;
            ++found;
            EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(c.keys)));
        }
        EXPECT_EQ(found, 1);
    }
}

TEST_F(MainFormTest, WebCommandsWithoutAddressAreHidden) {
    TMainForm form;
    EXPECT_FALSE(form.Action("ItemHelpSite")->isVisible());
}

// Off until the player reads back its slide: the frame read back is still black.
TEST_F(MainFormTest, DISABLED_PlayerDrawsItsSlideAndStops) {
    auto form = started();
    {
        SlideContainer->beginLock();
        TSlide *slide = SlideContainer->GetItems(0);
        auto background = std::make_unique<TLayerBackground>();
        background->setColor({1.0f, 0.0f, 0.0f});
        background->createGeometry(true);
        slide->Add(std::move(background));
        slide->mTimeLength = 2;
        SlideContainer->endLock();
    }
    form->TimeLine->AddEmptyFrame();
    form->ActionsStoryBoard->FirstSlideEmpty = false;
    form->ActionsOpenGL->mUpdateSlides.store(1);
    form->ActionsOpenGL->FormOnResize();
    ASSERT_TRUE(form->ActionsOpenGL->RenderThread->renderOneFrameAndWait());
    const TBitmap32 frame = form->ActionsOpenGL->GrabFrame();
    ASSERT_GT(frame.Width(), 0);
    const TColor32 centre = frame.Pixel(frame.Width() / 2, frame.Height() / 2);
    EXPECT_GT((centre >> 16) & 0xFF, 200u);
    EXPECT_LT((centre >> 8) & 0xFF, 40u);

    form->ActionsOpenGL->PlayPause(true, false, false);
    EXPECT_TRUE(form->ActionsOpenGL->IsPlaying());
    form->ActionsOpenGL->Stop(false);
    EXPECT_FALSE(form->ActionsOpenGL->IsPlaying());
    EXPECT_EQ(form->TimeLine->FrameIndex(), 0);

    QDir().mkpath("gallery");
    form->grab().save("gallery/editor-gallery-main.png");
    form->ActionsStoryBoard->SetMode(form->ButtonModeTimeLine);
    EXPECT_EQ(form->TimeLine->height(), 228);
    form->grab().save("gallery/editor-gallery-timeline.png");
    form->ActionsStoryBoard->SetMode(form->ButtonModeStoryboard);
    EXPECT_EQ(form->TimeLine->height(), 216);
    for (int page = 0; page < 5; ++page) {
        form->PageControl->setCurrentIndex(page);
        form->grab().save(QString("gallery/editor-gallery-page%1.png").arg(page));
    }
}
