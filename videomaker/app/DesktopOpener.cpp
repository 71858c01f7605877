/*
 * Forwards the path unchanged to the platform's shell opener, adding no checks.
 */
#include "videomaker/app/DesktopOpener.h"

#include "platform/shell/Shell.h"

void TShellDesktopOpener::Open(const std::string &Path) { platform::shell::openInShell(Path); }
