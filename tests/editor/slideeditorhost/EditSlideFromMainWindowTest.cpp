// "Редактировать слайд" in the main window opens the slide editor on the selected slide: a save
// keeps the edit and marks the project modified, a cancel leaves the slide as it was.

#include "editor/MainForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "core/AppDataManager.h"
#include "editor/templates/TemplateDialogs.h"
#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/SlideEditorHost.h"
#include "slideeditor/SlideEditorRules.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/WidgetTestApp.h"

namespace {

class EditSlideFromMainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "the slide editor's preview needs an X server";
        form = std::make_unique<TMainForm>();
        form->ActionsProject->DeleteBackupProject();
        form->resize(1104, 700);
        form->showNormal();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000));
        // The editor opens on a slide of the show, never on an empty show's placeholder.
        form->ActionsStoryBoard->InsertEmptySlide(0);
        form->ActionsProject->SetModified(false);
    }
    void TearDown() override { form.reset(); }

    // Runs Work inside the modal editor once it is shown, then opens it.
    void editWith(std::function<void(TFormEditor &)> work) {
        QTimer::singleShot(0, [work] {
            ASSERT_TRUE(QTest::qWaitFor([] { return FormEditor && FormEditor->isVisible(); }));
            work(*FormEditor);
        });
        form->Action("ItemEditSlide1")->trigger();
        EXPECT_EQ(FormEditor, nullptr) << "the editor is freed after it closed";
    }

    // The layers the user edits; the player adds its frame layer to slides when it likes.
    static int userLayers() {
        const TSlide *slide = SlideContainer->getCurrentSlide();
        int count = 0;
        for (int i = 0; i < slide->Count(); ++i)
            count += IsListedLayer(*slide->GetItems(i)) ? 1 : 0;
        return count;
    }

    TempSettingsFile settings;
    std::unique_ptr<TMainForm> form;
};

TEST_F(EditSlideFromMainWindowTest, SaveKeepsTheEditAndMarksTheProject) {
    const int before = userLayers();
    editWith([](TFormEditor &editor) {
        editor.AddShape(4);
        editor.ButtonSave->click();
    });
    EXPECT_EQ(userLayers(), before + 1);
    EXPECT_TRUE(form->ActionsProject->IsModified());
    // The player runs again: a change asks its tick for a pass, which the editor held back.
    form->ActionsOpenGL->RequestTick();
    EXPECT_TRUE(form->TimerOpenGL->isActive()) << "the player's tick is still held";
}

TEST_F(EditSlideFromMainWindowTest, CancelLeavesTheSlideAsItWas) {
    const int before = userLayers();
    editWith([](TFormEditor &editor) {
        editor.AddShape(1);
        editor.AddShape(2);
        editor.ButtonCancel->click();
    });
    EXPECT_EQ(userLayers(), before);
    EXPECT_FALSE(form->ActionsProject->IsModified());
}

// Names the template in the save dialog once it is open.
void nameTemplateWhenAsked(const QString &name) {
    QTimer::singleShot(0, [name] {
        TFormSaveTemplateSlide *dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            dialog = qobject_cast<TFormSaveTemplateSlide *>(QApplication::activeModalWidget());
            return dialog != nullptr;
        }));
        dialog->Edit->setText(name);
        dialog->ButtonOk->click();
    });
}

TEST_F(EditSlideFromMainWindowTest, AddToTemplatesWritesAUserTemplateAndShowsIt) {
    const std::string folder =
        EnsureAppDataManager().AppDirectory + "Templates/Slides/User/Моя заставка/";
    auto *add = form->findChild<QTabWidget *>("PageControlAdd");
    ASSERT_NE(add, nullptr);
    const auto category = [add](const char *caption) {
        for (QAbstractButton *button : add->findChildren<QAbstractButton *>())
            if (button->text() == QString::fromUtf8(caption))
                return button;
        return static_cast<QAbstractButton *>(nullptr);
    };
    ASSERT_NE(category("Анимированные"), nullptr);
    ASSERT_NE(category("Мои заставки"), nullptr);
    category("Анимированные")->click();
    editWith([](TFormEditor &editor) {
        EXPECT_TRUE(editor.ButtonAddTemplate->isVisible());
        EXPECT_FALSE(editor.Host->IsFoundTemplate("Моя заставка", false));
        editor.AddShape(4);
        nameTemplateWhenAsked(QString::fromUtf8("Моя заставка"));
        editor.ButtonAddTemplate->click();
        EXPECT_TRUE(editor.isVisible()) << "the editor stays open";
        EXPECT_TRUE(editor.Host->IsFoundTemplate("Моя заставка", false));
        EXPECT_FALSE(editor.Host->IsFoundTemplate("Моя заставка", true))
            << "transitions have a folder of their own";
        editor.ButtonCancel->click();
    });
    EXPECT_TRUE(std::filesystem::exists(folder + "Template.tmpfs"));
    EXPECT_TRUE(std::filesystem::exists(folder + "Preview.jpg"));
    EXPECT_EQ(form->PageControl->currentIndex(), 0);
    EXPECT_EQ(add->currentIndex(), 3) << "the slide templates' tab";
    EXPECT_TRUE(category("Мои заставки")->isChecked()) << "the user's own templates are listed";
    EXPECT_FALSE(category("Анимированные")->isChecked());
    std::filesystem::remove_all(folder);
}

} // namespace
