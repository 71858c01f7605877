// The slide editor's dialogs opened in the dark look: every step of their class's recolour row
// reaches a control of the real dialog and leaves the look's value on it.

#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "editor/templates/FormWizard.h"
#include "slideeditor/FormEffects.h"
#include "slideeditor/animtext/AnimTextDialogs.h"
#include "slideeditor/glow/GlowDialogs.h"
#include "slideeditor/snow/FormGallerySnow.h"
#include "slideeditor/snow/FormSnowParams.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/widgets/skins/SkinCheck.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "widgets/HintWindows.h"
#include "widgets/skins/ActionsSkins.h"

namespace {

// Make builds the dialog only when the loop calls it, so each dialog is constructed after the skin
// is selected and is destroyed before the next one is made. ClassName serves the failure trace
// alone; the recolour row is looked up from the dialog object.
struct Dialog {
    const char *ClassName;
    std::function<std::unique_ptr<QWidget>()> Make;
};

} // namespace

TEST(DarkLookRowsTest, EveryStepOfADialogsRowReachesItsControl) {
    WidgetTestApp(Platform::XServer);
    TempSettingsFile settings;
    QMainWindow owner;
    TActionsSkins skins(&owner);
    // The skin is selected before any dialog exists. Index 2 has to give the look whose name is
    // "dark", because each dialog's SkinLookProperty is compared with that word below.
    skins.SelectSkin(2, &owner);
    TScriptedUserDialogs answers;
    const Dialog dialogs[] = {
        {"TFormFireParams", [] { return std::make_unique<TFormFireParams>(); }},
        {"TFormFireColors", [] { return std::make_unique<TFormFireColors>(); }},
        {"TFormParticlesText", [] { return std::make_unique<TFormParticlesText>(); }},
        {"TFormGalleryFire",
         [&] { return std::make_unique<TFormGalleryFire>(answers, std::string()); }},
        {"TFormSnowParams", [] { return std::make_unique<TFormSnowParams>(); }},
        {"TFormGallerySnow", [] { return std::make_unique<TFormGallerySnow>(std::string()); }},
        {"TFormAnimTextWizard",
         [&] { return std::make_unique<TFormAnimTextWizard>(answers, true, true); }},
        {"TFormPresetAnimText", [&] { return std::make_unique<TFormPresetAnimText>(answers); }},
        {"TFormEffects", [&] { return std::make_unique<TFormEffects>(answers); }},
        {"TFormWizard", [&] { return std::make_unique<TFormWizard>(answers); }},
        {"TFormAfterAddMusic", [] { return std::make_unique<TFormAfterAddMusic>(); }},
    };
    for (const Dialog &d : dialogs) {
        SCOPED_TRACE(d.ClassName);
        std::unique_ptr<QWidget> dialog = d.Make();
        dialog->show(); // the look is taken at the first show
        // A failed assertion here or on the row leaves the whole test, so the dialogs after it in
        // the table go unchecked.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        EXPECT_EQ(dialog->property(SkinLookProperty).toString(), "dark");
        // A null row means that no recolour row was found for the dialog. It is asserted because
        // the loop below dereferences it.
        const TRecolourRow *row = FindRecolourRow(dialog.get());
        ASSERT_NE(row, nullptr);
        // An empty string from CheckRecolourStep means the step holds. Steps are only expected,
        // not asserted, so one run reports every failing control of the dialog.
        for (const TRecolourStep &step : row->Steps)
            EXPECT_EQ(CheckRecolourStep(dialog.get(), step, true).toStdString(), "")
                << step.Control << " " << step.Dark;
    }
}
