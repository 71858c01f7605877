/*
 * Looks up an address in the program's settings under "WebLinks_" plus the name; empty when the
 * key or value is missing.
 */
#include "editor/WebLinks.h"

#include "core/ZelFormUtils.h"

std::string WebLinkAddress(std::string_view name) {
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return {};
    return key.ReadString("WebLinks_" + std::string(name)).value_or(std::string());
}
