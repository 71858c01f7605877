// Pictures of the main window, of the dialogs the looks recolour and of the project settings
// pages, in both looks, written into the build folder ("skins-gallery-*.png") for a look by eye.

#include "KalvarisPaths.h"
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "SettingsFixture.h"
#include "dialogs/DlgCutVideo.h"
#include "dialogs/DlgSettingsWatermark.h"
#include "dialogs/FormCrop.h"
#include "dialogs/FormGallery.h"
#include "editor/MainForm.h"
#include "editor/projectcommands/ProjectDialogs.h"
#include "sounddialogs/DlgAudioRecord.h"
#include "sounddialogs/DlgCutMusic.h"
#include "sounddialogs/DlgFaders.h"
#include "sounddialogs/DlgMusicCollection.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "widgets/CommonDialogs.h"
#include "widgets/HintWindows.h"
#include "widgets/ZelColorDialog.h"
#include "widgets/ZelMessageDialog.h"
#include "widgets/skins/ActionsSkins.h"

namespace {

// Grabs windows into PNG files, first in the light look and then in the dark one, and fails when a
// picture cannot be saved or looks blank. One test switches the look on a main window and then
// makes every dialog of the table anew; the other does the same with a bare owner window and three
// pages of the settings dialog. The look's name ends each file name and, for the table's dialogs,
// must also equal the look property they carry.
const char *lookName(bool dark) { return dark ? "dark" : "light"; }

// Shows the window, writes its picture and checks that it is not blank.
void shoot(QWidget &window, const QString &name) {
    window.show();
    // A failed ASSERT leaves only this function, so the caller still goes on to its next window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::sendPostedEvents(); // the layout it was shown with
    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString file = QStringLiteral(KALVARIS_BUILD_DIR "/skins-gallery-%1.png").arg(name);
    ASSERT_TRUE(shot.save(file)) << file.toStdString();
    // Every third pixel in both directions is compared with the top left one, and the first
    // difference ends both loops. Columns 0, 3 and 6 are looked at, so a detail that lies only in
    // column 4 does not count.
    const QRgb first = shot.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < shot.height() && !varied; y += 3)
        for (int x = 0; x < shot.width() && !varied; x += 3)
            varied = shot.pixel(x, y) != first;
    EXPECT_TRUE(varied) << file.toStdString();
}

struct Dialog {
    const char *Name;
    // A factory and not a ready widget: the table is filled before the application object exists,
    // and each look needs a newly made dialog.
    std::function<std::unique_ptr<QWidget>()> Make;
};

const Dialog dialogs[] = {
    {"audio-record",
     [] {
         // Static, so it is still there when the factory has returned and the window is on show;
         // both looks use the same object.
         static TScriptedUserDialogs dialogs; // the recorder asks nothing while it is shown
         return std::make_unique<TFormAudioRecord>(dialogs);
     }},
    {"texture-gallery", [] { return std::make_unique<TFormGallery>(); }},
    {"picture-gallery", [] { return std::make_unique<TFormGalleryCategory>(); }},
    {"music-collection", [] { return std::make_unique<TFormAudioCollection>(); }},
    {"cut-video", [] { return std::make_unique<TFormCutVideo>(); }},
    {"progress", [] { return std::make_unique<TFormProgress>(); }},
    {"input", [] { return std::make_unique<TFormInput>(); }},
    {"about", [] { return std::make_unique<TFormAbout>(); }},
    {"colour", [] { return std::make_unique<TFormZelColorDialog>(); }},
    {"crop-photo", [] { return std::make_unique<TFormCropPhoto>(); }},
    {"logo-designer", [] { return std::make_unique<TFormWatermarkSettings>(); }},
    {"faders", [] { return std::make_unique<TFormFaders>(); }},
    {"cut-music", [] { return std::make_unique<TFormCutMusic>(); }},
    {"ratio", [] { return std::make_unique<TFormRatio>(); }},
    {"first-save", [] { return std::make_unique<TFormFirstSave>(); }},
    {"hint-slide-time", [] { return std::make_unique<TFormAfterSlideTime>(); }},
    {"hint-music", [] { return std::make_unique<TFormAfterAddMusic>(); }},
    {"message",
     [] {
         return std::make_unique<TZelMessageDialog>(
             QStringLiteral("Сохранить изменения в проекте?"), TMsgFlags::YesNoCancelQuestion,
             QString());
     }},
};

class SkinGalleryTest : public testing::Test {
protected:
    // Runs before the test body, which needs the widget application for its first window.
    SkinGalleryTest() { WidgetTestApp(Platform::XServer); }
    TempSettingsFile settings;
};

class SettingsGalleryTest : public SettingsFixture {};

} // namespace

TEST_F(SkinGalleryTest, WritesTheMainWindowAndTheDialogsInBothLooks) {
    TMainForm form(QStringList{}, {.PlayerWindow = TPlayerWindow::Offscreen});
    form.resize(1104, 700);
    for (bool dark : {false, true}) {
        // 2 selects the dark look and 1 the light one. The call comes before the dialogs are made,
        // since nothing below switches them one by one.
        form.ActionsSkins->SelectSkin(dark ? 2 : 1, &form);
        shoot(form, QStringLiteral("main-window-%1").arg(lookName(dark)));
        for (const Dialog &d : dialogs) {
            SCOPED_TRACE(d.Name);
            // Destroyed at the end of each turn, so no dialog of the table is open when the look
            // changes.
            auto dialog = d.Make();
            shoot(*dialog, QStringLiteral("%1-%2").arg(d.Name, lookName(dark)));
            EXPECT_EQ(dialog->property(SkinLookProperty).toString(), lookName(dark));
        }
    }
}

TEST_F(SettingsGalleryTest, WritesEveryPageOfTheProjectSettingsInBothLooks) {
    buildShow({false});
    // Set after buildShow has given the slide its background, so only the project's default
    // becomes a gradient. The settings rules make the gradient's row 60 high instead of 30.
    settings.DefaultBackgroundData.BackgroundType = btGradient;
    QMainWindow owner;
    TActionsSkins skins(&owner);
    for (bool dark : {false, true}) {
        skins.SelectSkin(dark ? 2 : 1, &owner);
        TFormSettings form(h);
        form.Watermark->AddTextClick();
        for (int page = 0; page < 3; ++page) {
            // From the second page on the window is already visible, and shoot delivers the
            // pending layout events before it grabs. Pages count from 0 but file names from 1:
            // page 0 in the dark look becomes settings-page1-dark.
            form.ShowPage(page);
            shoot(form, QStringLiteral("settings-page%1-%2").arg(page + 1).arg(lookName(dark)));
        }
    }
}
