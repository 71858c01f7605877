/*
 * Keeps the recent projects in memory, newest first, and copies them to and from numbered settings
 * values. Each Load or Save opens the settings anew, and Add changes only the list, so a Save must
 * follow for the change to last.
 */
#include "editor/projectcommands/RecentProjects.h"

#include <algorithm>
#include <filesystem>

#include "platform/settings/SettingsKey.h"
#include "core/ZelFormUtils.h"

namespace {

std::string valueName(int place) { return "RecentFile_" + std::to_string(place); }

bool isExistingFile(const std::string &path) {
    // The error_code form does not throw: a path that cannot be examined counts as missing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

void TRecentProjects::Load() {
    FItems.clear();
    platform::settings::TSettingsKey registry;
    if (!OpenProgramSettingsKey(&registry))
        return;
    for (int i = 1; i <= kMaxProjects; ++i) {
        const std::optional<std::string> path = registry.ReadString(valueName(i));
        // Skipped entries leave no gap, so a file stored in place 3 moves up when place 2 is gone.
        if (path && std::filesystem::path(*path).has_parent_path() && isExistingFile(*path))
            FItems.push_back(*path);
    }
}

void TRecentProjects::Save() const {
    platform::settings::TSettingsKey registry;
    if (!OpenProgramSettingsKey(&registry))
        return;
    // All nine places are written, so that entries of a longer earlier list do not return.
    for (int i = 1; i <= kMaxProjects; ++i)
        registry.WriteString(valueName(i), i <= Count() ? FItems[size_t(i - 1)] : std::string());
}

void TRecentProjects::Add(const std::string &FileName) {
    if (FileName.empty())
        return;
    // Removing an equal path first keeps the list free of duplicates.
    std::erase(FItems, FileName);
    FItems.insert(FItems.begin(), FileName);
    if (Count() > kMaxProjects)
        FItems.resize(kMaxProjects);
}

std::string TRecentProjects::Caption(int Index) const {
    if (Index < 0 || Index >= Count())
        return {};
    return std::to_string(Index + 1) + ". " +
           std::filesystem::path(FItems[size_t(Index)]).filename().string();
}

std::string TRecentProjects::PathToOpen(int Index, const std::string &OpenProject) const {
    if (Index < 0 || Index >= Count())
        return {};
    const std::string &path = FItems[size_t(Index)];
    if (!isExistingFile(path) || path == OpenProject)
        return {};
    return path;
}
