// The real slide editor window: every action of its menus and pop-ups and every button reaches a
// handler, or is listed below with the work that will wire it. The test fails on an unlisted gap
// and on a listed item that has become wired, so the list only shrinks.

#include "EditorWindowFixture.h"

#include "tests/support/WiringChecks.h"

#include <map>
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

} // namespace
