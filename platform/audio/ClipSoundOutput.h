#pragma once
// The sound of a previewed clip on the sound device: one mixer channel over the clip's own
// sound stream, started, paused and turned down in step with the clip player.
//
// Threads: as ClipSound (the owner's and the player's presenting thread, never at once).

#include "platform/audio/AudioMixer.h"
#include "platform/media/ClipPlayer.h"

#include <memory>
#include <string>

namespace platform::audio {

class ClipSoundOutput : public media::ClipSound {
public:
    ~ClipSoundOutput() override;
    // The clip's sound on the device; nothing (no error) when the clip has no sound or the
    // device cannot be opened: the pictures play on without it.
    static std::unique_ptr<ClipSoundOutput> forClip(const std::string &fileName);

    void start(int64_t positionUs) override;
    void pause() override;
    void setGain(float gain) override;

private:
    ClipSoundOutput() = default;
    std::shared_ptr<Channel> mChannel;
};

} // namespace platform::audio
