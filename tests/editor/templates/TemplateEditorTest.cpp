// From the main window, slide templates and effect templates open in the slide editor on a
// temporary slide: a previewed template is added when the editor says so, "Создать" saves a
// template of the user's own, and closing leaves the show and the modified flag as they were.

#include "KalvarisPaths.h"
#include "editor/MainForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/AppDataManager.h"
#include "editor/templates/TemplateDialogs.h"
#include "engine/show/SlideContainer.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/KeyFrameBrowser.h"
#include "widgets/PanelEngine3D.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/WidgetTestApp.h"
#include "timeline/TimeLine.h"
#include "widgets/ThumbnailView.h"

namespace fs = std::filesystem;

namespace {

class TemplateEditorTest : public testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "the slide editor's preview needs an X server";
        fs::remove_all(root);
        AppDataManager = std::make_unique<TAppDataManager>("KalvarisPRO", root.string() + "/");
        appDir = AppDataManager->AppDirectory;
        fs::create_directories(appDir + "Templates/Slides");
        fs::copy(std::string(KALVARIS_BIN_DIR) + "/resources/Templates/Slides",
                 appDir + "Templates/Slides", fs::copy_options::recursive);
        form = std::make_unique<TMainForm>();
        form->ActionsProject->DeleteBackupProject();
        form->resize(1104, 700);
        form->showNormal();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000));
        form->ActionsTitles->RestoreCategories(0, 0);
    }
    void TearDown() override {
        if (form)
            form->ActionsProject->SetModified(false);
        form.reset();
        AppDataManager.reset();
        fs::remove_all(root);
    }

    // Runs Work inside the modal editor once it is shown; EXPECT_TRUE(opened) after the command.
    // Looked for on every tick, never waited for inside one: the command processes its photos
    // while the window's loop turns, and a wait there would hold that processing up.
    void inEditor(std::function<void(TFormEditor &)> Work) {
        look.setInterval(20);
        QObject::connect(&look, &QTimer::timeout, [this, Work] {
            if (!FormEditor || !FormEditor->isVisible())
                return;
            look.stop();
            opened = true;
            Work(*FormEditor);
        });
        look.start();
    }
    int cells() const { return form->TimeLine->FrameList().Count(); }

    TempSettingsFile settings;
    fs::path root =
        fs::temp_directory_path() / ("kalvaris-template-editor-" + std::to_string(::getpid()));
    std::string appDir;
    std::unique_ptr<TMainForm> form;
    QTimer look;
    bool opened = false;
};

TEST_F(TemplateEditorTest, APreviewedTemplateIsAddedWhenTheEditorSaysSo) {
    TThumbnailView *view = form->ActionsTitles->Views().BrowserSlides;
    ASSERT_GT(view->Count(), 0);
    view->SetSelectedIndex(0);
    bool previewOnly = false;
    inEditor([&previewOnly](TFormEditor &editor) {
        previewOnly = editor.OnlyPreviewMode && editor.IsEditTemplateMode;
        editor.ButtonAddToShow->click();
    });
    form->ActionsTitles->PlayPreviewClick(view);
    EXPECT_TRUE(opened) << "the editor opened";
    EXPECT_TRUE(previewOnly);
    EXPECT_EQ(FormEditor, nullptr) << "the editor is freed after it closed";
    EXPECT_EQ(cells(), 1) << "the template pasted for real";
    EXPECT_EQ(SlideContainer->Count(), 1) << "the temporary slide went";
    EXPECT_TRUE(form->ActionsProject->IsModified());
}

TEST_F(TemplateEditorTest, CreateSavesATemplateOfTheUsersOwn) {
    // The name dialog opens inside the editor's save, which lets events run first: it is
    // answered by a timer that looks for it, never by a wait that would hold the save up.
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
        auto *dialog = qobject_cast<TFormSaveTemplateSlide *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer.stop();
        dialog->Edit->setText("Mine");
        dialog->ButtonOk->click();
    });
    answer.start();
    inEditor([](TFormEditor &editor) { editor.ButtonSave->click(); });
    form->ActionsTitles->Views().ButtonSlideCreate->click();
    EXPECT_TRUE(opened) << "the editor opened";
    EXPECT_EQ(FormEditor, nullptr);
    EXPECT_TRUE(fs::exists(appDir + "Templates/Slides/User/Mine/Template.tmpfs"));
    EXPECT_TRUE(fs::exists(appDir + "Templates/Slides/User/Mine/Preview.jpg"));
    form->ActionsTitles->Views().ButtonSlideCategory[2]->click(); // "Мои заставки"
    ASSERT_EQ(form->ActionsTitles->Views().BrowserSlides->Count(), 1);
    EXPECT_EQ(form->ActionsTitles->Views().BrowserSlides->Caption(0), "Mine");
    EXPECT_EQ(cells(), 0);
    EXPECT_EQ(SlideContainer->Count(), 1) << "only the empty project's placeholder";
    EXPECT_FALSE(form->ActionsProject->IsModified());
}

TEST_F(TemplateEditorTest, ClosingAPreviewedEffectLeavesTheShowAsItWas) {
    form->ActionsEffects->ShowEffects(0);
    ASSERT_GT(form->ActionsEffects->BrowserEffects->Count(), 0);
    form->ActionsEffects->BrowserEffects->SetSelectedIndex(0);
    QString caption;
    inEditor([&caption](TFormEditor &editor) {
        caption = editor.ButtonAddToShow->text();
        editor.ButtonCancel->click();
    });
    EXPECT_FALSE(form->ActionsEffects->EditEffect(true));
    EXPECT_TRUE(opened) << "the editor opened";
    EXPECT_EQ(caption, "Применить к слайду");
    EXPECT_EQ(cells(), 0);
    EXPECT_EQ(SlideContainer->Count(), 1);
    EXPECT_TRUE(form->ActionsStoryBoard->FirstSlideEmpty);
    EXPECT_FALSE(form->ActionsProject->IsModified());
}

// A previewed template shows the player, its bar and the strip without key frames; none of the
// controls that edit: no pages, no save, no key-frame buttons beside the strip.
TEST_F(TemplateEditorTest, APreviewShowsNoEditingControls) {
    TThumbnailView *view = form->ActionsTitles->Views().BrowserSlides;
    ASSERT_GT(view->Count(), 0);
    view->SetSelectedIndex(0);
    std::vector<std::string> wrong;
    inEditor([&wrong](TFormEditor &editor) {
        const struct {
            const char *name;
            QWidget *control;
            bool shown;
        } rows[] = {
            {"the player", editor.PanelPlayer, true},
            {"the strip", editor.KeyFrameBrowser, true},
            {"\"Закрыть\"", editor.ButtonCancel, true},
            {"the add button", editor.ButtonAddToShow, true},
            {"the pages", editor.PageControl, false},
            {"the save button", editor.ButtonSave, false},
            {"the key-frame title", editor.LabelKeyFrames, false},
            {"\"+\" beside the strip", editor.ButtonAddKeyFrameSmall, false},
            {"\"−\" beside the strip", editor.ButtonDelKeyFrameSmall, false},
            {"\"✎\" beside the strip", editor.ButtonEditKeyFrameSmall, false},
        };
        for (const auto &row : rows)
            if (row.control->isVisible() != row.shown)
                wrong.push_back(row.name);
        editor.ButtonCancel->click();
    });
    form->ActionsTitles->PlayPreviewClick(view);
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

} // namespace
