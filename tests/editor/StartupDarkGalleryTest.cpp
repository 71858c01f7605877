// Pictures of the editor in the dark look, for a look by eye: the main window, and the slide
// editor opened from it with its glow panel, a docked panel that takes its recolour row when it
// is first shown.

#include "editor/MainForm.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "editor/FrameStart.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/glow/FormParticles.h"
#include "slideeditor/glow/GlowDialogs.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/WidgetTestApp.h"
#include "widgets/ThumbnailView.h"
#include "widgets/skins/SkinLooks.h"

namespace {

void saveGallery(QWidget &window, const QString &name) {
    QDir().mkpath("gallery");
    EXPECT_TRUE(window.grab().save(QStringLiteral("gallery/startup-gallery-%1.png").arg(name)));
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
    TempSettingsFile settings;
    setenv("XDG_DATA_HOME", settings.Folder.filePath("data").toStdString().c_str(), 1);
    auto form = std::make_unique<TMainForm>();
    form->ActionsProject->DeleteBackupProject();
    form->resize(1104, 700);
    form->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000));
    form->Action("ItemSkinBlack")->trigger();
    ASSERT_TRUE(form->ActionsSkins->IsBlackSkin());
    form->FrameStart->HideFrame(); // the main panel rather than the start page
    QApplication::processEvents();
    saveGallery(*form, "dark-main-window");

    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return FormEditor && FormEditor->isVisible(); }));
        TFormEditor &editor = *FormEditor;
        EXPECT_EQ(editor.property(SkinLookProperty).toString(), "dark");
        saveGallery(editor, "dark-slide-editor");
        addFirstGlowWhenAsked();
        editor.AddItems.at("ItemAddParticles")->trigger();
        QTest::qWait(300);
        // The shipped gallery may offer no template here; the picture is taken when it did.
        if (FormParticles && FormParticles->isVisible())
            saveGallery(editor, "dark-slide-editor-glow");
        editor.ButtonCancel->click();
    });
    form->Action("ItemEditSlide1")->trigger();
    form->ActionsProject->IsModified = false;
}
