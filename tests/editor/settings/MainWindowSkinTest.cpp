// The main window's row of the recolour table, as data and on the real window, and its look
// carried over to the next start.

#include "editor/MainForm.h"

#include <QAction>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/widgets/skins/SkinCheck.h"
#include "widgets/skins/ActionsSkins.h"
#include "widgets/skins/RecolourTable.h"

namespace {

class MainWindowSkinTest : public testing::Test {
protected:
    MainWindowSkinTest() { WidgetTestApp(Platform::XServer); }
    static bool ticked(TMainForm &form, const char *name) {
        return form.findChild<QAction *>(name)->isChecked();
    }
    TempSettingsFile settings;
};

const TRecolourRow &mainRow() {
    for (const TRecolourRow &row : RecolourTable())
        if (std::strcmp(row.ClassName, "TMainForm") == 0)
            return row;
    throw std::runtime_error("no main window row");
}

const TRecolourStep *stepOf(const char *control, TRecolourKind kind) {
    for (const TRecolourStep &step : mainRow().Steps)
        if (std::strcmp(step.Control, control) == 0 && step.Kind == kind)
            return &step;
    return nullptr;
}

} // namespace

TEST_F(MainWindowSkinTest, TableHoldsTheColoursSectionsAndBarColourOfBothLooks) {
    using K = TRecolourKind;
    struct Case {
        const char *Control;
        K Kind;
        const char *Dark, *Light;
    } cases[] = {
        {"ImageBrowser", K::Thumbnails, "", ""},
        {"BrowserTransitions5", K::Thumbnails, "", ""},
        {"ShellTreeView", K::Section, "PANEL_LOW", "EDIT"},
        {"ImageBrowser", K::HolderSection, "PANEL_LOW", "EDIT"},
        {"ListBoxRecords", K::HolderSection, "PANEL_LOW", "EDIT"},
        {"ListBoxMusic", K::ListColours, "#4B4B4B #FFFFFF", "#FFFFFF #000000"},
        {"PanelPlayerTop", K::Section, "BARPANEL", "WEBBUTTON"},
        {"PanelPlayerBottom", K::Section, "BARPANEL", "GAUGE"},
        {"PanelRight", K::PanelColour, "#808080", "#C0C0C0"},
        {"LabelRecordsTime", K::TextColour, "#BBBBBB", "#626262"},
        {"LabelSlideShowTime2", K::TextColour, "#BBBBBB", "#626262"},
        {"TrackBar", K::BarFore, "#FFB51C", "#1CB5FF"},
        {"ImageSelectPage", K::Picture, "ImageSelectPage2", "ImageSelectPage1"},
        {"ImageSelectPageAudio", K::Picture, "ImageSelectPage2", "ImageSelectPage1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Control);
        const TRecolourStep *step = stepOf(c.Control, c.Kind);
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->Kind, c.Kind);
        EXPECT_STREQ(step->Dark, c.Dark);
        EXPECT_STREQ(step->Light, c.Light);
    }
    // Ten thumbnail views, the folder tree, the eight panels that hold views and lists, two
    // lists, two player panels, the right panel, four time labels, the position bar and the two
    // page selector bars; every step has both looks.
    EXPECT_EQ(mainRow().Steps.size(), 31u);
    for (const TRecolourStep &step : mainRow().Steps)
        EXPECT_NE(step.Light, nullptr) << step.Control;
}

TEST_F(MainWindowSkinTest, WindowTakesEachLookOnItsControls) {
    TMainForm form(QStringList{}, {.PlayerWindow = TPlayerWindow::Offscreen});
    const char *required[] = {"PanelRight", "PanelPlayerTop", "PanelPlayerBottom", "TrackBar"};
    for (const char *name : required)
        EXPECT_NE(SkinCheckControl(&form, name), nullptr) << name;
    EXPECT_FALSE(form.ActionsSkins->IsBlackSkin());
    EXPECT_TRUE(ticked(form, "ItemSkinBlue"));
    // Shown in the light look first, as a user who then picks the dark one.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        form.Action(dark ? "ItemSkinBlack" : "ItemSkinBlue")->trigger();
        EXPECT_EQ(form.ActionsSkins->IsBlackSkin(), dark);
        EXPECT_EQ(ticked(form, "ItemSkinBlack"), dark);
        EXPECT_EQ(ReadSkinBlack(), dark);
        // The bar's buttons take the new look too, not only the bar.
        auto *button = form.PanelPlayerTop->findChild<QToolButton *>();
        ASSERT_NE(button, nullptr);
        const QImage face = button->grab().toImage();
        EXPECT_EQ(QColor(face.pixel(face.width() / 2, 3)).lightness() < 128, dark)
            << QColor(face.pixel(face.width() / 2, 3)).name().toStdString();
        // The menu bar, the page tabs and the status bar take the look as a whole.
        const auto meanLightness = [](QWidget *widget) {
            const QImage shot = widget->grab().toImage();
            int64_t sum = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    sum += QColor(shot.pixel(x, y)).lightness();
            return sum / std::max<int64_t>(1, int64_t(shot.width()) * shot.height());
        };
        for (QWidget *bar : std::initializer_list<QWidget *>{
                 form.menuBar(), form.PageControl->tabBar(), form.statusBar()})
            EXPECT_EQ(meanLightness(bar) < 128, dark) << bar->metaObject()->className();
        // The player's bottom bar is laid out again for the look's taller buttons.
        EXPECT_GE(form.PanelPlayerBottom->height(), form.PanelPlayerBottom->sizeHint().height());
        EXPECT_LE(form.PanelPlayerBottom->geometry().bottom(), form.PanelRight->height() - 1);
        // Every step reaches a control of the real window.
        for (const TRecolourStep &step : mainRow().Steps)
            EXPECT_EQ(CheckRecolourStep(&form, step, dark).toStdString(), "") << step.Control;
    }
}

TEST_F(MainWindowSkinTest, NextStartOpensInTheChosenLook) {
    {
        TMainForm form(QStringList{}, {.PlayerWindow = TPlayerWindow::Offscreen});
        form.Action("ItemSkinBlack")->trigger();
    }
    TMainForm next(QStringList{}, {.PlayerWindow = TPlayerWindow::Offscreen});
    EXPECT_TRUE(next.ActionsSkins->IsBlackSkin());
    EXPECT_TRUE(ticked(next, "ItemSkinBlack"));
    EXPECT_FALSE(ticked(next, "ItemSkinBlue"));
    EXPECT_EQ(next.property(SkinLookProperty).toString(), "dark");
    EXPECT_EQ(next.TrackBar->ForeColor(), QColor(0xFF, 0xB5, 0x1C));
}
