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

// The window's menus: its own pop-ups and the menus of its pages.
std::vector<const QMenu *> windowMenus(const TFormEditor &editor) {
    std::vector<const QMenu *> menus = {editor.PopupMenuLayers, editor.PopupMenuAlign,
                                        editor.PopupMenuEdit, editor.PopupMenuForm};
    for (const char *page : {"PopupMenuEffects", "PopupMenuAudioSlide"})
        menus.push_back(editor.findChild<QMenu *>(page));
    return menus;
}

// Every item of the pop-ups, the alignment menu and the pages' menus is the registry's action of
// its name, every command runs its own work or an alias's, and every button that runs a command
// triggers that command's action: one handler per command.
TEST_F(FormEditorWiringTest, MenusPopupsAndButtonsUseTheRegistrysActions) {
    open();
    const TCommandRegistry &commands = editor->Commands;
    for (const QMenu *menu : windowMenus(*editor)) {
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(wiring::ItemsOutsideRegistry(*menu, commands), std::vector<std::string>{})
            << menu->objectName().toStdString();
    }
    for (const QAction *action : commands.Actions())
        EXPECT_TRUE(action->menu() ||
                    !commands.CommandOf(action->objectName().toStdString()).empty())
            << wiring::NameOf(action) << " runs no command";
    EXPECT_EQ(wiring::ButtonsOffTheirCommand(*editor, commands), std::vector<std::string>{});
    EXPECT_EQ(commands.CommandOf("ItemFormAddImage"), "ItemAddImage");
    EXPECT_EQ(commands.CommandOf("ItemFormAddText"), "ItemAddText");
    EXPECT_EQ(commands.CommandOf("ItemGlowMode"), "ItemAddParticles");
}

// Every button of the window's frame (beside the preview, the layer list and the key-frame
// controls, and the bottom row) runs a command, two buttons of one command run one action, and
// every command is shown in a menu or on a button.
TEST_F(FormEditorWiringTest, EveryButtonOfTheWindowRunsACommandAndEveryCommandIsReachable) {
    open();
    const std::map<std::string, std::string> bound = wiring::BoundCommands(*editor);
    const std::pair<const char *, const char *> expected[] = {
        {"ButtonAddLayer", "ActionAddLayer"},
        {"ButtonAlign", "ActionAlign"},
        {"ButtonSnowMode", "ActionSnowMode"},
        {"ButtonCameraMode", "ActionCameraMode"},
        {"ButtonPlay", "ActionPlay"},
        {"ButtonStop", "ActionStop"},
        {"ButtonCopy", "ItemCopy"},
        {"ButtonCut", "ItemCut"},
        {"ButtonPaste", "ItemPaste"},
        {"ButtonDelete", "ItemDelete"},
        {"ButtonMoveTop", "ItemMoveUp"},
        {"ButtonMoveBottom", "ItemMoveDown"},
        {"ButtonUndo", "ItemUndo"},
        {"ButtonRedo", "ItemRedo"},
        {"ButtonAddKeyFrame", "ActionAddKeyFrame"},
        {"ButtonAddKeyFrameSmall", "ActionAddKeyFrame"},
        {"ButtonDelKeyFrame", "ActionDeleteKeyFrame"},
        {"ButtonDelKeyFrameSmall", "ActionDeleteKeyFrame"},
        {"ButtonEditKeyFrameSmall", "ActionEditKeyFrame"},
        {"ButtonCopyKeyFrame", "ActionCopyKeyFrame"},
        {"ButtonPasteKeyFrame", "ActionPasteKeyFrame"},
        {"ButtonClearKeyFrame", "ActionClearKeyFrame"},
        {"ButtonListLayersView", "ActionLayersView"},
        {"ButtonSetVolume", "ActionSetVolume"},
        {"ButtonSaveFrame", "ActionSaveFrame"},
        {"ButtonAddTemplate", "ActionAddTemplate"},
        {"ButtonAddToShow", "ActionAddToShow"},
        {"ButtonSave", "ActionSave"},
        {"ButtonCancel", "ActionCancel"}};
    for (const auto &[button, command] : expected) {
        const auto it = bound.find(button);
        EXPECT_TRUE(it != bound.end() && it->second == command) << button;
    }
    const std::vector<const QMenu *> menus = windowMenus(*editor);
    EXPECT_EQ(wiring::UnreachableCommands(editor->Commands, menus, *editor),
              std::vector<std::string>{});
}

} // namespace
