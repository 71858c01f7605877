#pragma once
// Opening an input for demuxing that is a local file and nothing else: project files name
// clips, and a name that is an address or a device must not reach the network or hang a load.

#include <chrono>
#include <string>

#include "platform/media/MediaInternal.h"

namespace platform::media::detail {

// How long opening a file and reading its stream list may take before it is given up.
inline constexpr std::chrono::seconds kOpenTimeOut{15};

// The file opened with its stream list read; MediaError (naming `what`) for anything that is
// not a regular local file, for a failed open and for one that took longer than kOpenTimeOut.
FormatInput openLocalInput(const std::string &fileName, const char *what);

} // namespace platform::media::detail
