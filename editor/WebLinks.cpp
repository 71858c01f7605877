#include "editor/WebLinks.h"

#include "platform/shell/Shell.h"
#include "core/ZelFormUtils.h"

std::function<bool(const std::string &)> OpenInShell = [](const std::string &address) {
    return platform::shell::openInShell(address);
};

std::string WebLinkAddress(std::string_view name) {
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return {};
    return key.ReadString("WebLinks_" + std::string(name)).value_or(std::string());
}
