/*
 * Builds the open dialog's video filter from one table of extensions, so a new container needs
 * only a new entry there.
 */
#include "editor/OpenFileDialogs.h"

namespace {

constexpr const char *videoContainers[] = {
    "3GP", "ASF", "AVI", "AVM",  "AVS", "DAT", "FLV", "MKV", "MOV", "MP4", "MPEG", "MPG",
    "NSV", "OGM", "RM",  "RMVB", "TP",  "TS",  "VOB", "WMV", "VRO", "MTS", "M2TS", "M2T"};

} // namespace

// The first entry joins the patterns as "*.3GP;*.ASF;..."; after it each container adds a pair
// such as "|3GP|*.3GP".
std::string OpenVideoFilter() {
    std::string all;
    for (const char *ext : videoContainers)
        all += std::string(all.empty() ? "" : ";") + "*." + ext;
    std::string filter = "Все форматы видео|" + all;
    for (const char *ext : videoContainers)
        filter += std::string("|") + ext + "|*." + ext;
    return filter;
}
