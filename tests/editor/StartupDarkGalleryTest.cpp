// Pictures of the editor in the dark look, for a look by eye: the main window, and the slide
// editor opened from it with its snow panel and then its glow panel. The docked panels take
// their recolour rows when they are first shown.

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

#include "slideeditor/FormEditor.h"
#include "slideeditor/glow/FormParticles.h"
#include "slideeditor/glow/GlowDialogs.h"
#include "slideeditor/snow/FrameSnow.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/WidgetTestApp.h"
#include "widgets/PositionControls.h"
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
        gallery->ButtonAdd->click();
    });
}

} // namespace

TEST(StartupDarkGalleryTest, EditorSnowAndGlowPanelsInTheDarkLook) {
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
    saveGallery(*form, "dark-main-window");

    bool snowShown = false, glowShown = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return FormEditor && FormEditor->isVisible(); }));
        TFormEditor &editor = *FormEditor;
        editor.resize(1200, 860);
        EXPECT_EQ(editor.property(SkinLookProperty).toString(), "dark");
        editor.AddItems.at("ItemAddSnow")->trigger();
        QTest::qWait(300);
        if (FrameSnow && FrameSnow->isVisible()) {
            snowShown = true;
            // The knob of the docked panel took its dark colour.
            if (auto *knob = FrameSnow->findChild<TZelKnob *>("Knob")) {
                EXPECT_EQ(knob->Color, QColor(0x53, 0x53, 0x53));
            }
            saveGallery(editor, "dark-slide-editor-snow");
        }
        addFirstGlowWhenAsked();
        editor.AddItems.at("ItemAddParticles")->trigger();
        QTest::qWait(300);
        if (FormParticles && FormParticles->isVisible()) {
            glowShown = true;
            saveGallery(editor, "dark-slide-editor-glow");
        }
        editor.ButtonCancel->click();
    });
    form->Action("ItemEditSlide1")->trigger();
    EXPECT_TRUE(snowShown);
    EXPECT_TRUE(glowShown);
    form->ActionsProject->IsModified = false;
}
