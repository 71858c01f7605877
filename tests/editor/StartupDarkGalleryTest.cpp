// Pictures of the editor in the dark look, for a look by eye: the main window, and the slide
// editor opened from it with its glow panel, a docked panel that takes its recolour row when it
// is first shown.

#include "editor/MainForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "editor/EditorStartup.h"
#include "editor/FrameStart.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/glow/FormParticles.h"
#include "slideeditor/glow/GlowDialogs.h"
#include "slideeditor/snow/FrameSnow.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/EditorPicture.h"
#include "tests/support/MainWindowStart.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/widgets/skins/SkinCheck.h"
#include "widgets/ThumbnailView.h"
#include "widgets/skins/SkinLooks.h"

namespace {

void saveGallery(QWidget &window, const QString &name, const QImage &picture = {}) {
    QDir().mkpath("gallery");
    const QImage shot = picture.isNull() ? window.grab().toImage() : picture;
    EXPECT_TRUE(shot.save(QStringLiteral("gallery/startup-gallery-%1.png").arg(name)));
}

void saveEditorGallery(TFormEditor &editor, const QString &name) {
    // The preview draws the new layer once the editor's tick has taken it.
    (void)QTest::qWaitFor([&] { return editor.mSelectedUpdate == 0; }, 5000);
    const QImage picture = EditorPicture(editor);
    saveGallery(editor, name, picture);
}

// Every step of the window's or panel's recolour row shows its dark value on a real control.
void expectDarkRow(QWidget *window) {
    ASSERT_NE(window, nullptr);
    const TRecolourRow *row = FindRecolourRow(window);
    ASSERT_NE(row, nullptr) << window->metaObject()->className();
    for (const TRecolourStep &step : row->Steps)
        EXPECT_EQ(CheckRecolourStep(window, step, true).toStdString(), "")
            << row->ClassName << ": " << step.Control << " " << step.Dark;
}

// Presses "Добавить" of the glow gallery once it is open.
void addFirstGlowWhenAsked() {
    QTimer::singleShot(0, [] {
        TFormGalleryFire *gallery = nullptr;
        if (!QTest::qWaitFor([&] {
                gallery = qobject_cast<TFormGalleryFire *>(QApplication::activeModalWidget());
                return gallery != nullptr;
            }))
            return;
        if (gallery->PresetsList.empty()) {
            gallery->ButtonCancel->click();
            return;
        }
        gallery->Thumbnails->SetSelectedIndex(0);
        gallery->ButtonAdd->click();
        if (gallery->isVisible())
            gallery->ButtonCancel->click();
    });
}

} // namespace

TEST(StartupDarkGalleryTest, EditorAndGlowPanelInTheDarkLook) {
    WidgetTestApp(Platform::XServer);
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "the slide editor's preview needs an X server";
    static const bool started = [] {
        RunUnitStartup(); // as the program starts: layer kinds, fonts, key providers
        return true;
    }();
    (void)started;
    TempSettingsFile settings;
    setenv("XDG_DATA_HOME", settings.Folder.filePath("data").toStdString().c_str(), 1);
    auto form = ShowMainForm();
    ASSERT_TRUE(MainFormReady(*form));
    form->Action("ItemSkinBlack")->trigger();
    ASSERT_TRUE(form->ActionsSkins->IsBlackSkin());
    form->FrameStart->HideFrame(); // the main panel rather than the start page
    QApplication::processEvents();
    saveGallery(*form, "dark-main-window");

    bool edited = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return FormEditor && FormEditor->isVisible(); }));
        edited = true;
        TFormEditor &editor = *FormEditor;
        EXPECT_EQ(editor.property(SkinLookProperty).toString(), "dark");
        expectDarkRow(&editor);
        // The turn, camera-angle, alignment and style buttons carry glyphs rather than pictures:
        // the dark look's light button text stands for the light pictures of the dark look.
        for (const char *name : {"ButtonRotate1", "ButtonRotate4", "ButtonCameraAngle1",
                                 "ButtonCameraAngle4", "ButtonTextAlign1", "ButtonTextAlign3",
                                 "Button3dTextAlign2", "ButtonTextStyles", "Button3dTextStyles"}) {
            auto *button = editor.findChild<QAbstractButton *>(name);
            ASSERT_NE(button, nullptr) << name;
            EXPECT_GT(button->palette().color(QPalette::ButtonText).lightness(), 200) << name;
            EXPECT_LT(button->palette().color(QPalette::Button).lightness(), 128) << name;
        }
        saveEditorGallery(editor, "dark-slide-editor");
        addFirstGlowWhenAsked();
        editor.Commands.Require("ItemAddParticles").trigger();
        // The shipped gallery may offer no template here; the picture is taken when it did.
        if (FormParticles && FormParticles->isVisible()) {
            expectDarkRow(FormParticles);
            // Built after the editor took its look, the panel's lists are dark all the same.
            auto *presets = FormParticles->findChild<QListWidget *>("ListBoxPresets");
            ASSERT_NE(presets, nullptr);
            EXPECT_EQ(presets->palette().color(QPalette::Base), QColor(0x4B, 0x4B, 0x4B));
            saveEditorGallery(editor, "dark-slide-editor-glow");
        }
        editor.Commands.Require("ItemAddSnow").trigger();
        auto *snow = editor.findChild<TFrameSnow *>();
        ASSERT_NE(snow, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return snow->isVisible(); }, 3000));
        expectDarkRow(snow);
        saveEditorGallery(editor, "dark-slide-editor-snow");
        editor.ButtonCancel->click();
    });
    form->Action("ItemInsertEmpty1")->trigger(); // an empty show has no slide to edit
    QAction *edit = form->Action("ItemEditSlide1");
    ASSERT_TRUE(edit->isEnabled()) << "the new show's first slide is not selected";
    edit->trigger();
    EXPECT_TRUE(edited) << "the slide editor did not open";
    EXPECT_EQ(FormEditor, nullptr) << "the editor is freed after it closed";
    form->ActionsProject->SetModified(false);
}
