#pragma once
// The one error type of the media layer: its text names the step and the file, as
// "Sound decoder: open failed for "a.mp3": Invalid data found when processing input".

#include <stdexcept>
#include <string>

namespace platform::media {

class MediaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "<what>: <step> failed for "<file>": <libav's text for code>"; file and code may be empty/0.
[[noreturn]] void throwMediaError(const std::string &what, const std::string &step,
                                  const std::string &file, int code = 0);

} // namespace platform::media
