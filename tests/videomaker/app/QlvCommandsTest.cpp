// The video maker's command table: one row per command, and the states its pages give the
// navigation and finish buttons.

#include "videomaker/app/QlvCommands.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

// Two rows with one handler and one parameter are one command written twice.
TEST(QlvCommandRows, NoCommandHasTwoRows) {
    // Two checks run over one pass of the table: names must be unique, and so must each pair of
    // handler and parameter.
    std::set<std::string> names;
    // Keeps the name of the row that first used a pair, so a failure can name both rows.
    std::map<std::pair<TQlvCommandHandler, int>, std::string> seen;
    for (const TQlvCommandRow &row : QlvCommands()) {
        EXPECT_TRUE(names.insert(row.Name).second) << row.Name << " is named twice";
        // Stops the test at a null handler, before it becomes a key and a second null row with the
        // same parameter is reported as a duplicate.
        ASSERT_NE(row.Handler, nullptr) << row.Name;
        // try_emplace leaves an existing entry alone and returns it, so at->second is still the
        // earlier row's name.
        const auto [at, added] = seen.try_emplace({row.Handler, row.Param}, row.Name);
        EXPECT_TRUE(added) << row.Name << " runs what " << at->second << " runs";
    }
    // The rows that differ by their parameter alone share their handler.
    const auto row = [](const std::string &name) {
        // Returns a copy of the row. An unknown name yields an empty row, but the recorded failure
        // already fails the test, even if two empty rows then compare equal.
        for (const TQlvCommandRow &r : QlvCommands())
            if (r.Name == name)
                return r;
        ADD_FAILURE() << "no row " << name;
        return TQlvCommandRow{};
    };
    EXPECT_EQ(row("ActionHd").Handler, row("ActionAvi").Handler);
    EXPECT_EQ(row("ActionOtherFormats").Handler, row("ActionSitesPresets").Handler);
}

TEST(QlvCommandStates, EachPageGivesTheNavigationAndFinishButtonsTheirStates) {
    using P = TQlvPage;
    using S = TCommandState;
    // The first flag is enabled, the second visible. A hidden button may still count as enabled,
    // so {true, false} and {false, false} are different results.
    const S on{true, true}, off{false, false}, shownOff{false, true}, hidden{true, false};
    struct Case {
        const char *What;
        TQlvCommandFacts Facts;
        // Compared as a whole map: a command too many or too few fails as well as a wrong state.
        // The open buttons are therefore expected on the finish page's rows alone.
        std::map<std::string, S> States;
    } cases[] = {
        {"choice page",
         {P::PageMain, 0},
         {{"ActionBack", off}, {"ActionNext", shownOff}, {"ActionClose", on}}},
        {"quality page",
         {P::PageQuality, kVideoTypeAVI},
         {{"ActionBack", on}, {"ActionNext", on}, {"ActionClose", on}}},
        {"converting",
         {P::PageConvert, kVideoTypeHD},
         {{"ActionBack", off}, {"ActionNext", off}, {"ActionClose", on}}},
        {"video made",
         {P::PageFinish, kVideoTypeAVI, true},
         {{"ActionBack", off},
          {"ActionNext", off},
          {"ActionClose", on},
          {"ActionOpenFile", on},
          {"ActionOpenFolder", on}}},
        {"video stopped",
         {P::PageFinish, kVideoTypeHD, false},
         {{"ActionBack", off},
          {"ActionNext", off},
          {"ActionClose", on},
          {"ActionOpenFile", shownOff},
          {"ActionOpenFolder", shownOff}}},
        {"web video without its page",
         {P::PageFinish, kVideoTypeWeb, true, false},
         {{"ActionBack", off},
          {"ActionNext", off},
          {"ActionClose", on},
          {"ActionOpenFile", shownOff},
          {"ActionOpenFolder", on}}},
        {"disc made",
         {P::PageFinish, kVideoTypeDVD, false, false, true, false},
         {{"ActionBack", off},
          {"ActionNext", off},
          {"ActionClose", on},
          {"ActionOpenFile", {false, false}},
          {"ActionOpenFolder", on}}},
        {"disc stopped",
         {P::PageFinish, kVideoTypeDVD, true, false, true, true},
         {{"ActionBack", off},
          {"ActionNext", off},
          {"ActionClose", on},
          {"ActionOpenFile", hidden},
          {"ActionOpenFolder", shownOff}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(QlvCommandStates(c.Facts), c.States);
    }
}

} // namespace
