// The real main window, started as the program starts it: every action, button and strip event
// reaches a handler, or is listed below with the work that will wire it. The test fails on an
// unlisted gap and on a listed item that has become wired, so the list only shrinks.

#include "editor/MainForm.h"
#include "tests/support/MainWindowStart.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/AppLog.h"
#include "editor/wiring/MainStripOwner.h"
#include "tests/platform/settings/TempSettingsFile.h"
#include "tests/support/ScriptedUserDialogs.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/support/WiringChecks.h"
#include "timeline/TimeLine.h"
#include "widgets/CommonDialogs.h"

namespace {

// Actions, buttons, strip events and menu-state keys not wired yet, by the work that wires them.
const std::vector<wiring::TNotWiredYet> NotWiredYet;

class MainWindowWiringTest : public testing::Test {
protected:
    void SetUp() override {
        WidgetTestApp(Platform::XServer);
        setenv("XDG_DATA_HOME", settings.Folder.filePath("data").toStdString().c_str(), 1);
        form = std::make_unique<TMainForm>(
            QStringList{},
            TMainFormOptions{.Dialogs = &dialogs, .PlayerWindow = PlayerWindowOfTheDisplay()});
        form->ActionsProject->DeleteBackupProject();
        form->resize(1104, 700);
        form->showNormal();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000));
    }
    void TearDown() override {
        if (form)
            form->ActionsProject->SetModified(false);
        form.reset();
    }

    // Every strip event called once on the window's owner; the events it reports as not built.
    std::set<std::string> StripEventsNotBuilt() {
        std::set<std::string> notBuilt;
        AppLog().SetEntryObserver([&](const std::string &entry) {
            const std::string mark = "not built yet: ";
            if (const auto at = entry.find(mark); at != std::string::npos)
                notBuilt.insert(entry.substr(at + mark.size()));
        });
        // The double click on the empty cell asks for photos: none are chosen here.
        dialogs.OpenAnswers.clear();
        TTimeLine &strip = *form->TimeLine;
        TStripOwner &owner = strip.Owner();
        owner.OnSelectFrame(nullptr);
        owner.OnChangeFrame(strip, 0);
        owner.OnMoveFrames(strip, 0, false);
        owner.OnDblClickFrame(strip, 0);
        owner.OnDblClickHintFrame(strip);
        owner.OnStarClick(strip, 0);
        owner.OnTextClick(strip, 0);
        owner.OnTracksDblClick(strip);
        owner.OnBeginChangeTime(strip);
        owner.OnMoveChangeTime(strip);
        owner.OnEndChangeTime(strip);
        owner.OnGetTransitionBitmap32(0, 0);
        owner.OnGetCellPicture(TFrame(&strip.FrameList()));
        owner.OnMouseDown(strip);
        owner.PopupMenu(strip);
        AppLog().SetEntryObserver({});
        return notBuilt;
    }

    // Keys of the menu states that name no action of the window.
    std::vector<std::string> MenuStatesWithoutAction() {
        std::set<std::string> actions;
        for (const QAction *action : form->findChildren<QAction *>())
            actions.insert(action->objectName().toStdString());
        std::vector<std::string> names;
        for (const auto &[name, state] : MenuItemStates(TMenuFacts{}))
            if (!actions.count(name))
                names.push_back(name);
        return names;
    }

    TempSettingsFile settings;
    // Every question answered by its first button, every file dialog cancelled.
    TScriptedUserDialogs dialogs;
    std::unique_ptr<TMainForm> form;
};

TEST_F(MainWindowWiringTest, EveryActionButtonAndStripEventIsWiredOrListed) {
    std::map<std::string, std::string> found; // name -> what it is
    auto add = [&found](const std::vector<std::string> &names, const char *kind) {
        for (const std::string &name : names)
            found[name] = kind;
    };
    add(wiring::UnconnectedActions(form.get()), "action without a receiver");
    add(wiring::EmptySubmenus(form.get()), "empty submenu");
    add(wiring::UnconnectedButtons(form.get()), "button without a receiver");
    const std::set<std::string> events = StripEventsNotBuilt();
    add({events.begin(), events.end()}, "strip event not built");
    add(MenuStatesWithoutAction(), "menu state of no action");

    for (const std::string &failure : wiring::ListMismatches(found, NotWiredYet))
        ADD_FAILURE() << failure;
}

// Every item of the menu bar, the pop-ups and the strip's submenus is the registry's action of
// its name (an alias when a command shows twice), and every button bound by a command name
// triggers that command's action: no item or button carries a handler of its own.
TEST_F(MainWindowWiringTest, MenusPopupsAndButtonsUseTheRegistrysActions) {
    const TCommandRegistry &commands = form->Commands;
    std::vector<const QMenu *> menus;
    for (const QAction *title : form->menuBar()->actions())
        menus.push_back(title->menu());
    for (const char *popup :
         {"PopupStrip", "PopupPhotoPlacement", "PopupRandomTransitions", "PopupRandomEffects",
          "PopupTransitions", "PopupBrowser", "PopupFavorites", "PopupTracksMenu", "PopupAddMusic",
          "PopupAddRecord"})
        menus.push_back(form->findChild<QMenu *>(popup));
    for (const QMenu *menu : menus) {
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(wiring::ItemsOutsideRegistry(*menu, commands), std::vector<std::string>{})
            << menu->title().toStdString() << menu->objectName().toStdString();
    }
    for (const QAction *action : commands.Actions())
        EXPECT_TRUE(action->menu() ||
                    !commands.CommandOf(action->objectName().toStdString()).empty())
            << wiring::NameOf(action) << " runs no command";
    EXPECT_EQ(wiring::ButtonsOffTheirCommand(*form, commands), std::vector<std::string>{});
    // The buttons of the pages, the player and the strip that run a command of the menus.
    const std::map<std::string, std::string> bound = wiring::BoundCommands(*form);
    std::set<std::string> boundCommands;
    for (const auto &[button, command] : bound)
        boundCommands.insert(command);
    for (const char *name :
         {"ActionPlay",        "ActionStop",        "ActionFullscreen",     "ActionSaveFrame",
          "ActionProportions", "ActionEditSlide",   "ActionClearAnimation", "ItemSettings2",
          "ItemUndo",          "ItemRedo",          "ItemNewTransition",    "ItemCreateVideo",
          "ItemCreateDvd",     "ItemCreateWeb",     "ActionStoryBoardMode", "ActionTimeLineMode",
          "ActionDelMusic",    "ActionDelRecord",   "ActionClearMusic",     "ActionClearRecords",
          "ActionMoveMusic1",  "ActionMoveRecord1", "ActionMoveMusic2",     "ActionMoveRecord2",
          "ActionMusicSync",   "ActionMusicFaders"})
        EXPECT_TRUE(boundCommands.count(name)) << name;
    EXPECT_EQ(commands.CommandOf("ActionClearAnimation"), "ItemClearAnimation");
    EXPECT_EQ(commands.CommandOf("ItemCutSlide2"), "ItemCutSlide");
    EXPECT_EQ(commands.CommandOf("ItemStretch2"), "ItemStretch1");
    EXPECT_EQ(commands.CommandOf("ItemEditFavorites"), "ItemFavoriteFolders");
    // The music page: the strip pop-up's volume levels and the add buttons' menus run the
    // commands of the slide menu and the track pop-up.
    EXPECT_EQ(commands.CommandOf("ItemMusicVolumeMin2"), "ItemMusicVolumeMin1");
    EXPECT_EQ(commands.CommandOf("ActionAddMusicFile"), "ItemAddMusic");
    EXPECT_EQ(commands.CommandOf("ActionAddVoiceFile"), "ItemAddRecordFromFile2");
    EXPECT_EQ(commands.CommandOf("ItemProjectMusic2"), "ItemProjectMusic");
}

TEST_F(MainWindowWiringTest, TheStripReportsToTheWindowsOwner) {
    EXPECT_NE(dynamic_cast<TMainStripOwner *>(&form->TimeLine->Owner()), nullptr);
    // The music and voice lanes report through the music binding.
    const TTimeLine &strip = *form->TimeLine;
    const std::pair<const char *, bool> laneEvents[] = {
        {"OnBeforeChangeTracks", bool(strip.OnBeforeChangeTracks)},
        {"OnChangeTracks", bool(strip.OnChangeTracks)},
        {"OnAddTrackClick", bool(strip.OnAddTrackClick)},
        {"OnDblClick", bool(strip.OnDblClick)},
        {"OnDeleteDown", bool(strip.OnDeleteDown)},
        {"OnKeyDown", bool(strip.OnKeyDown)},
    };
    for (const auto &[name, set] : laneEvents)
        EXPECT_TRUE(set) << name;
    EXPECT_NE(strip.PopupTracksMenu, nullptr);
}

TEST_F(MainWindowWiringTest, AboutOpensTheAboutWindow) {
    // The window's dialogs run it as the program does.
    dialogs.OnExec = [](QDialog &Dialog) { return Dialog.exec(); };
    bool shown = false;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *about = qobject_cast<TFormAbout *>(window); about && about->isVisible()) {
                shown = true;
                about->done(2);
            }
    });
    closer.start();
    QAction *item = form->Action("ItemAbout");
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialogs.AskedCount<TFormAbout>(), 1) << "asked through the window's dialogs";
}

TEST(CommandRows, ARowIsACommandOrASubmenuParent) {
    const auto handler = [](TMainForm &, const TCommandRow &) {};
    struct Case {
        TCommandRow row;
        const char *error; // nullptr: accepted
    };
    const Case cases[] = {
        {{"ItemRun", "Файл", "Run", 0, "", handler}, nullptr},
        {{.Name = "ItemParent", .Menu = "Слайд", .Caption = "Parent", .SubmenuParent = true},
         nullptr},
        {{.Name = "ItemEmpty", .Menu = "Слайд", .Caption = "Empty"},
         "command ItemEmpty has no handler"},
        {{.Name = "ItemBoth",
          .Menu = "Слайд",
          .Caption = "Both",
          .Handler = handler,
          .SubmenuParent = true},
         "command ItemBoth has a handler and a submenu"},
        {{.Name = "ItemAlias", .Menu = "", .Caption = "Alias", .Runs = "ItemFitAll"}, nullptr},
        {{.Name = "ItemOfSubmenu", .Menu = "", .Caption = "Alias", .Runs = "ItemTimeLength1"},
         "command ItemOfSubmenu runs ItemTimeLength1, which is no command of its own"},
        {{.Name = "ItemOfAlias", .Menu = "", .Caption = "Alias", .Runs = "ItemFullscreen3"},
         "command ItemOfAlias runs ItemFullscreen3, which is no command of its own"},
        {{.Name = "ItemOfNothing", .Menu = "", .Caption = "Alias", .Runs = "ItemNone"},
         "command ItemOfNothing runs ItemNone, which is no command of its own"},
        {{.Name = "ItemAliasWithHandler",
          .Menu = "",
          .Caption = "Alias",
          .Handler = handler,
          .Runs = "ItemFitAll"},
         "command ItemAliasWithHandler runs ItemFitAll, which is no command of its own"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row.Name);
        if (!c.error) {
            EXPECT_NO_THROW(CheckCommandRow(c.row));
            continue;
        }
        try {
            CheckCommandRow(c.row);
            ADD_FAILURE() << "accepted";
        } catch (const std::logic_error &e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    for (const TCommandRow &row : MainCommands())
        EXPECT_NO_THROW(CheckCommandRow(row)) << row.Name;
}

// Two rows with one handler and the same parameters are one command written twice: the second
// must be an alias of the first.
TEST(CommandRows, NoCommandHasTwoRows) {
    std::map<std::tuple<TCommandHandler, int, std::string>, std::string> seen;
    std::set<std::string> names;
    for (const TCommandRow &row : MainCommands()) {
        EXPECT_TRUE(names.insert(row.Name).second) << row.Name << " is named twice";
        if (!row.Handler)
            continue;
        const auto [at, added] = seen.try_emplace({row.Handler, row.Param, row.WebLink}, row.Name);
        EXPECT_TRUE(added) << row.Name << " runs what " << at->second << " runs";
    }
}

} // namespace
