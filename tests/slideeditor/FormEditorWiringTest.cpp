// The real slide editor window: every action of its menus and pop-ups and every button reaches a
// handler, or is listed below with the work that will wire it. The test fails on an unlisted gap
// and on a listed item that has become wired, so the list only shrinks.

#include "EditorWindowFixture.h"

#include "tests/support/WiringChecks.h"

#include <QMenu>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Actions and buttons not wired yet, by the work that wires them: none left.
const std::vector<wiring::TNotWiredYet> NotWiredYet;

using FormEditorWiringTest = EditorWindowFixture;

TEST_F(FormEditorWiringTest, EveryActionAndButtonIsWiredOrListed) {
    open();
    std::map<std::string, std::string> found; // name -> what it is
    for (const std::string &name : wiring::UnconnectedActions(editor.get()))
        found[name] = "action without a receiver";
    for (const std::string &name : wiring::UnconnectedButtons(editor.get()))
        found[name] = "button without a receiver";
    for (const std::string &name : wiring::EmptySubmenus(editor.get()))
        found[name] = "empty submenu";

    for (const std::string &failure : wiring::ListMismatches(found, NotWiredYet))
        ADD_FAILURE() << failure;
}

// Every item of the pop-ups and the alignment menu is the registry's action of its name, and
// every button that runs a command triggers that command's action: one handler per command.
TEST_F(FormEditorWiringTest, PopupsAndButtonsUseTheRegistrysActions) {
    open();
    const TCommandRegistry &commands = editor->Commands;
    // The layers a page or panel adds: the page gives the item its work.
    const std::set<std::string> pageItems = {"ItemAnimText", "ItemAddSnow", "ItemAddOtherSnow",
                                             "ItemAddParticles", "ItemAddSunlightLayer"};
    const auto pageItem = [&](const QAction &item) {
        return pageItems.count(item.objectName().toStdString()) > 0;
    };
    for (const QMenu *menu : {editor->PopupMenuLayers, editor->PopupMenuAlign,
                              editor->PopupMenuEdit, editor->PopupMenuForm})
        EXPECT_EQ(wiring::ItemsOutsideRegistry(*menu, commands, pageItem),
                  std::vector<std::string>{})
            << menu->objectName().toStdString();
    EXPECT_EQ(wiring::ButtonsOffTheirCommand(*editor, commands), std::vector<std::string>{});
    // The buttons that repeat a command of a pop-up run that command, and the two buttons of one
    // key-frame command run one action.
    const std::map<std::string, std::string> bound = wiring::BoundCommands(*editor);
    const std::pair<const char *, const char *> expected[] = {
        {"ButtonCopy", "ItemCopy"},
        {"ButtonCut", "ItemCut"},
        {"ButtonPaste", "ItemPaste"},
        {"ButtonDelete", "ItemDelete"},
        {"ButtonMoveTop", "ItemMoveUp"},
        {"ButtonMoveBottom", "ItemMoveDown"},
        {"ButtonUndo", "ItemUndo"},
        {"ButtonRedo", "ItemRedo"},
        {"ButtonAddKeyFrameSmall", "ActionAddKeyFrame"},
        {"ButtonDelKeyFrameSmall", "ActionDeleteKeyFrame"}};
    for (const auto &[button, command] : expected) {
        const auto it = bound.find(button);
        EXPECT_TRUE(it != bound.end() && it->second == command) << button;
    }
    EXPECT_EQ(commands.CommandOf("ItemFormAddImage"), "ItemAddImage");
    EXPECT_EQ(commands.CommandOf("ItemFormAddText"), "ItemAddText");
}

} // namespace
