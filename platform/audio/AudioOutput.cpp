#include "platform/audio/AudioOutput.h"

#include "platform/audio/AudioMixer.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>

namespace platform::audio {

namespace {

void fillFromMixer(void *, Uint8 *stream, int bytes) {
    Mixer::device().mix(reinterpret_cast<int16_t *>(stream), bytes / media::kSoundFrameBytes);
}

struct Device {
    SDL_AudioDeviceID id = 0;
    std::string error;
};

SDL_AudioDeviceID openedId = 0;

// Runs before the mixer is destroyed (registered after it was made), so the device thread
// never mixes into a destroyed mixer.
void closeDeviceAtExit() { SDL_CloseAudioDevice(openedId); }

Device openDevice() {
    Mixer::device();
    Device device;
    // SDL's own SIGINT/SIGTERM handlers only queue an event nothing reads: the program decides.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        device.error = std::string("Sound output: starting SDL audio failed: ") + SDL_GetError();
        return device;
    }
    SDL_AudioSpec want{};
    want.freq = media::kSoundRate;
    want.format = AUDIO_S16SYS;
    want.channels = media::kSoundChannels;
    want.samples = 1024; // about 23 ms: the latency of a start or a pause
    want.callback = fillFromMixer;
    SDL_AudioSpec have{};
    device.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device.id == 0) {
        device.error = std::string("Sound output: opening the device failed: ") + SDL_GetError();
        return device;
    }
    openedId = device.id;
    std::atexit(closeDeviceAtExit);
    SDL_PauseAudioDevice(device.id, 0);
    return device;
}

} // namespace

bool startDeviceOutput(std::string *error) {
    static std::mutex mutex;
    static Device device;
    std::lock_guard lock(mutex);
    if (device.id == 0)
        device = openDevice();
    if (device.id == 0 && error)
        *error = device.error;
    return device.id != 0;
}

} // namespace platform::audio
