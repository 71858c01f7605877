#pragma once
// The sound device: SDL2 audio output at 44100 Hz, 16-bit stereo, fed by Mixer::device().
// Opened once for the process on first use and kept open; any thread may call these.

#include <string>

namespace platform::audio {

// True when the device is open (now or before); otherwise `error` says why.
bool startDeviceOutput(std::string *error = nullptr);

} // namespace platform::audio
