// The two looks: the choice kept in "SkinBlack", the menu ticks, and every dialog row of the
// recolour table read back from the real dialog in both looks.

#include "widgets/skins/ActionsSkins.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "SkinCheck.h"
#include "core/ZelFormUtils.h"
#include "dialogs/DlgCutVideo.h"
#include "dialogs/FormGallery.h"
#include "platform/settings/SettingsKey.h"
#include "sounddialogs/DlgAudioRecord.h"
#include "sounddialogs/DlgMusicCollection.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "widgets/ThumbnailView.h"
#include "widgets/skins/RecolourTable.h"

namespace {

// The owner as the skins see it: a window with the two look items.
class TOwnerStandIn : public QMainWindow {
public:
    // Ticked finds the items by object name, so the name is set separately from the text, and both
    // items are children of this window.
    TOwnerStandIn() {
        for (const char *name : {"ItemSkinBlue", "ItemSkinBlack"}) {
            auto *item = new QAction(QString::fromLatin1(name), this);
            item->setObjectName(QString::fromLatin1(name));
        }
    }
    // The result of the search is used unchecked, so the name must be one of the two given in the
    // constructor.
    bool Ticked(const char *name) const {
        return findChild<QAction *>(QString::fromLatin1(name))->isChecked();
    }
};

// Members are built in the order written and destroyed in reverse, so the owner window lives
// entirely within the lifetime of the application and the settings. Keep the owner last.
class SkinsTest : public testing::Test {
protected:
    WidgetAppFirst<> app;
    TempSettingsFile settings;
    TOwnerStandIn owner;
};

// An empty result means that the settings key could not be opened, which the tests must tell apart
// from a stored false.
std::optional<bool> storedSkinBlack() {
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return std::nullopt;
    return key.ReadBool("SkinBlack");
}

// A window of a class outside the table, with a control named as one in a row.
class TUnlistedDialog : public QDialog {
public:
    TUnlistedDialog() { (new QWidget(this))->setObjectName("PanelRecord"); }
};

// A factory instead of a ready window, so that each look is applied to a newly built dialog with
// no colours left from the other.
struct DialogRow {
    const char *ClassName;
    std::function<std::unique_ptr<QWidget>()> Make;
};

const DialogRow dialogRows[] = {
    {"TFormAudioRecord",
     [] {
         // Being static, the object outlives the lambda, so a form that keeps a reference to it
         // does not dangle.
         static TScriptedUserDialogs dialogs; // the recorder asks nothing while it is shown
         return std::make_unique<TFormAudioRecord>(dialogs);
     }},
    {"TFormGallery", [] { return std::make_unique<TFormGallery>(); }},
    {"TFormGalleryCategory", [] { return std::make_unique<TFormGalleryCategory>(); }},
    {"TFormAudioCollection", [] { return std::make_unique<TFormAudioCollection>(); }},
    {"TFormCutVideo", [] { return std::make_unique<TFormCutVideo>(); }},
};

} // namespace

// Runs the start sequence, load and then menu update, with nothing stored beforehand.
TEST_F(SkinsTest, NoStoredChoiceStartsLightWithTheLightItemTicked) {
    TActionsSkins skins(&owner);
    skins.LoadFromRegistry(&owner);
    skins.UpdateSkinMenu(&owner);
    EXPECT_FALSE(skins.IsBlackSkin());
    EXPECT_TRUE(owner.Ticked("ItemSkinBlue"));
    EXPECT_FALSE(owner.Ticked("ItemSkinBlack"));
    EXPECT_FALSE(ReadSkinBlack());
}

TEST_F(SkinsTest, ChoosingDarkIsWrittenAtOnceAndTheNextStartOpensDark) {
    int refreshed = 0;
    {
        // The inner scope destroys the first object before the second is built, so the dark look
        // can reach the second only through the settings.
        TActionsSkins skins(&owner);
        // The counter is captured by reference and rises once per SelectSkin call. The two calls
        // in this scope give the expected 2.
        QObject::connect(&skins, &TActionsSkins::SkinSelected, [&] { ++refreshed; });
        skins.SelectSkin(2, &owner);
        EXPECT_TRUE(skins.IsBlackSkin());
        EXPECT_EQ(storedSkinBlack(), true);
        EXPECT_TRUE(owner.Ticked("ItemSkinBlack"));
        EXPECT_EQ(owner.property(SkinLookProperty).toString(), "dark");
        // Another index keeps the look but runs the same steps.
        skins.SelectSkin(5, &owner);
        EXPECT_TRUE(skins.IsBlackSkin());
        EXPECT_EQ(refreshed, 2);
    }
    // A new window starts with both items unticked, so the ticks seen below must come from the
    // load.
    TOwnerStandIn next;
    TActionsSkins skins(&next);
    skins.LoadFromRegistry(&next);
    EXPECT_TRUE(skins.IsBlackSkin());
    EXPECT_TRUE(next.Ticked("ItemSkinBlack"));
    EXPECT_FALSE(next.Ticked("ItemSkinBlue"));
    skins.SelectSkin(1, &next);
    // An empty optional does not equal false, so this shows that the light choice is written and
    // not merely left out.
    EXPECT_EQ(storedSkinBlack(), false);
}

// Two refusals are covered: a window that is not the owner, and a null window even when the owner
// is null too and the pointers would match.
TEST_F(SkinsTest, OnlyTheOwnerSwitchesLooks) {
    TActionsSkins skins(&owner);
    QMainWindow other;
    skins.SelectSkin(2, &other);
    EXPECT_FALSE(skins.IsBlackSkin());
    EXPECT_FALSE(storedSkinBlack().has_value());
    TActionsSkins ownerless(nullptr);
    ownerless.SelectSkin(2, nullptr);
    EXPECT_FALSE(ownerless.IsBlackSkin());
}

TEST_F(SkinsTest, EveryDialogRowFindsItsControlsAndRecoloursThemInBothLooks) {
    TActionsSkins skins(&owner);
    // The settings are changed through the owner first, then every dialog is created and skinned
    // under that look.
    for (bool dark : {true, false}) {
        skins.SelectSkin(dark ? 2 : 1, &owner);
        for (const DialogRow &d : dialogRows) {
            SCOPED_TRACE(std::string(d.ClassName) + (dark ? " dark" : " light"));
            auto form = d.Make();
            const TRecolourRow *row = FindRecolourRow(form.get());
            // Stops the test here, because the row is dereferenced in the following lines.
            ASSERT_NE(row, nullptr);
            EXPECT_STREQ(row->ClassName, d.ClassName);
            skins.ApplySkin(form.get());
            for (const TRecolourStep &step : row->Steps) {
                // A null value means the table has nothing for this look. Such steps must be
                // skipped, since the check reads the value as text.
                if ((dark ? step.Dark : step.Light) == nullptr)
                    continue;
                SCOPED_TRACE(step.Control);
                EXPECT_EQ(CheckRecolourStep(form.get(), step, dark).toStdString(), "");
            }
        }
    }
}

TEST_F(SkinsTest, DarkOnlyRowsLeaveTheLightDesignAlone) {
    TActionsSkins skins(&owner);
    TFormCutVideo form;
    // Taken before the skin is applied, so that it is the dialog's own design colour.
    const QColor barColour = form.ProgressBar->ForeColor();
    // No look has been chosen, so the light one is in force and the rows that carry only dark
    // values must change nothing.
    skins.ApplySkin(&form);
    EXPECT_EQ(SkinSection(form.PanelPlayer), "");
    EXPECT_EQ(form.DurationLabel1->graphicsEffect(), nullptr);
    EXPECT_EQ(form.ProgressBar->ForeColor(), barColour);
}

TEST_F(SkinsTest, DialogShownAfterSwitchingShowsThumbnailsOnDarkGreyAndKeepsItsLook) {
    TActionsSkins skins(&owner);
    skins.SelectSkin(2, &owner);
    TFormGallery gallery;
    gallery.ProgramFolder = settings.Folder.path() + "/";
    gallery.resize(300, 240);
    gallery.show(); // the first show skins it, as its creation would
    // The pixels are read only once the window is really on screen; otherwise the grab could come
    // before the first show has finished.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
    const QImage picture = gallery.BrowserGallery->viewport()->grab().toImage();
    // Samples the middle column three rows above the lower edge, where the view's background is
    // expected, not a thumbnail.
    EXPECT_EQ(QColor(picture.pixel(picture.width() / 2, picture.height() - 3)),
              QColor(0x4B, 0x4B, 0x4B));
    EXPECT_EQ(gallery.BrowserGallery->palette().color(QPalette::Text), QColor(Qt::white));

    // Switching does not recolour a window that is already open; only the one created afterwards
    // takes the new look.
    skins.SelectSkin(1, &owner);
    EXPECT_EQ(gallery.property(SkinLookProperty).toString(), "dark");
    EXPECT_EQ(gallery.BrowserGallery->palette().color(QPalette::Base), QColor(0x4B, 0x4B, 0x4B));
    TFormGallery later;
    later.show();
    EXPECT_EQ(later.property(SkinLookProperty).toString(), "light");
    EXPECT_EQ(later.BrowserGallery->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(SkinsTest, WindowOutsideTheTableTakesTheLookOnly) {
    TActionsSkins skins(&owner);
    skins.SelectSkin(2, &owner);
    TUnlistedDialog form;
    EXPECT_EQ(FindRecolourRow(&form), nullptr);
    skins.ApplySkin(&form);
    EXPECT_EQ(form.property(SkinLookProperty).toString(), "dark");
    // The control bears a name used in the table, yet gets no section, because rows are chosen by
    // the window's class first.
    EXPECT_EQ(SkinSection(form.findChild<QWidget *>("PanelRecord")), "");
    // Passes when the call simply returns.
    skins.ApplySkin(nullptr);
}

TEST_F(SkinsTest, SectionsAreDrawnFromTheLooksStyleSheet) {
    QDialog form;
    auto *panel = new QWidget(&form);
    panel->resize(40, 20);
    form.setStyleSheet(SkinStyleSheet(TSkinLook::Dark));
    // The section is set after the sheet, and the picture is taken before either changes, since
    // both pictures come from the same widget.
    SetSkinSection(panel, "PANEL_LOW");
    const QImage dark = panel->grab().toImage();
    form.setStyleSheet(SkinStyleSheet(TSkinLook::Light));
    SetSkinSection(panel, "EDIT");
    const QImage light = panel->grab().toImage();
    // The centre of the 40 by 20 panel is compared by brightness, so the exact dark shade may
    // change without failing the test.
    EXPECT_LT(qGray(dark.pixel(20, 10)), 100);
    EXPECT_EQ(QColor(light.pixel(20, 10)), QColor(Qt::white));
}
