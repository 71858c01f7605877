#pragma once
// The web addresses the programs open, kept in one table of the settings ("WebLinks" key). The
// shipped addresses are empty; a command, button or link whose address is empty is hidden. The
// windows open them through their user dialogs.

#include <string>
#include <string_view>

// The address stored for a link name ("Site", "Welcome", ...); empty when none is set.
std::string WebLinkAddress(std::string_view name);
// A page under a link's address ("Lessons" and "/camera.php"); empty when the link has none.
std::string WebLinkPage(std::string_view name, std::string_view page);
