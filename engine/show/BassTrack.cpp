#include "engine/show/BassTrack.h"

#include <filesystem>
#include <system_error>

bool TBassTrack::IsEmpty() const {
    if (FileName.empty())
        return true;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(FileName), error))
        return true;
    return GetDuration() <= 3;
}

int64_t TBassTrack::GetDuration() const {
    // Wraps instead of overflowing on nonsense cut values from a file.
    return static_cast<int64_t>(static_cast<uint64_t>(CutEnd) - static_cast<uint64_t>(CutBegin));
}
