/*
 * Reads link addresses from settings values such as "WebLinks_Site"; an unopened key and a missing
 * value both give an empty string, which WebLinkPage returns as it is instead of a bare page.
 */
#include "core/WebLinks.h"

#include "core/ZelFormUtils.h"

std::string WebLinkAddress(std::string_view name) {
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return {};
    return key.ReadString("WebLinks_" + std::string(name)).value_or(std::string());
}

std::string WebLinkPage(std::string_view name, std::string_view page) {
    std::string address = WebLinkAddress(name);
    if (address.empty())
        return {};
    // "https://site/" and "/page" join with one slash.
    if (address.back() == '/' && !page.empty() && page.front() == '/')
        address.pop_back();
    return address + std::string(page);
}
