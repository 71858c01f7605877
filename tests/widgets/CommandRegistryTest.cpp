#include "widgets/CommandRegistry.h"

#include <QAction>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "tests/support/WidgetTestApp.h"

namespace {

// States applied twice, as two openings of one menu: a check mark moves from one level to the
// other, an item without a check mark never gets one. A state for a name of no item (a misspelt
// one) throws and changes nothing.
TEST(CommandRegistry, AppliedStatesSetTheItemsAndMoveTheCheckMark) {
    WidgetTestApp();
    QWidget owner;
    TCommandRegistry commands(owner);
    for (const char *name : {"High", "Low", "Plain"})
        commands.Add(name, name, [] {});
    struct Opening {
        const char *what;
        std::map<std::string, TCommandState> states;
        bool highChecked, lowChecked;
    };
    const Opening openings[] = {
        {"high",
         {{"High", {.Checked = true}},
          {"Low", {.Checked = false}},
          {"Plain", {.Enabled = false, .Visible = false}}},
         true,
         false},
        {"low",
         {{"High", {.Checked = false}}, {"Low", {.Checked = true}}, {"Plain", {}}},
         false,
         true},
    };
    for (const Opening &o : openings) {
        SCOPED_TRACE(o.what);
        commands.ApplyStates(o.states);
        const QAction &high = commands.Require("High"), &low = commands.Require("Low"),
                      &plain = commands.Require("Plain");
        EXPECT_TRUE(high.isCheckable());
        EXPECT_EQ(high.isChecked(), o.highChecked);
        EXPECT_EQ(low.isChecked(), o.lowChecked);
        EXPECT_FALSE(plain.isCheckable());
        EXPECT_EQ(plain.isEnabled(), o.states.at("Plain").Enabled);
        EXPECT_EQ(plain.isVisible(), o.states.at("Plain").Visible);
    }
    EXPECT_THROW(commands.ApplyStates({{"Nothing", {.Checked = true}}}), std::logic_error);
    EXPECT_THROW(commands.ApplyStates({{"Low", {.Enabled = false}}, {"Plian", {}}}),
                 std::logic_error);
    EXPECT_TRUE(commands.Require("Low").isEnabled());
}

// Two buttons of one command: the one bound to take the command's states is disabled and hidden
// with it and comes back with it; the one with its own states is left as it is.
TEST(CommandRegistry, AButtonTakingItsCommandsStatesFollowsThemAndNoOther) {
    WidgetTestApp();
    QWidget owner;
    TCommandRegistry commands(owner);
    int runs = 0;
    commands.Add("Run", "Run", [&runs] { ++runs; });
    auto *stated = new QPushButton(&owner);
    auto *own = new QPushButton(&owner);
    commands.Bind(*stated, "Run", TCommandRegistry::TButtonStates::Command);
    commands.Bind(*own, "Run");
    owner.show();

    commands.ApplyStates({{"Run", {.Enabled = false, .Visible = false}}});
    EXPECT_FALSE(stated->isEnabled());
    EXPECT_FALSE(stated->isVisible());
    EXPECT_TRUE(own->isEnabled());
    EXPECT_TRUE(own->isVisible());
    own->click();
    EXPECT_EQ(runs, 0) << "a disabled command does not run from any button";

    commands.ApplyStates({{"Run", {}}});
    EXPECT_TRUE(stated->isEnabled());
    EXPECT_TRUE(stated->isVisible());
    stated->click();
    EXPECT_EQ(runs, 1);
}

} // namespace
