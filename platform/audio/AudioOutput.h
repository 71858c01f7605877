#pragma once
// The sound device: SDL2 audio output at 44100 Hz, 16-bit stereo, fed by Mixer::device().
// Opened on first use; closed again (its thread ended) after about half a second in which no
// channel played, and opened again when a channel of Mixer::device() starts. Any thread may call
// these.

#include <string>

namespace platform::audio {

// True when the device is open (now or before); otherwise `error` says why.
bool startDeviceOutput(std::string *error = nullptr);
// True while the device is open (its thread runs).
bool deviceOutputOpen();

} // namespace platform::audio
