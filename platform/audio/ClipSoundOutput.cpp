/*
 * Plays one clip's sound through the shared mixer: forClip opens the device, then the clip's
 * channel, and hands that channel to the mixer; the other calls steer it until the destructor
 * takes it out again.
 */
#include "platform/audio/ClipSoundOutput.h"

#include "platform/audio/AudioOutput.h"
#include "platform/media/MediaError.h"

namespace platform::audio {

ClipSoundOutput::~ClipSoundOutput() { Mixer::device().remove(mChannel.get()); }

std::unique_ptr<ClipSoundOutput> ClipSoundOutput::forClip(const std::string &fileName) {
    if (!startDeviceOutput())
        return nullptr;
    auto channel = std::make_shared<Channel>();
    try {
        channel->open(fileName);
    } catch (const media::MediaError &) {
        return nullptr;
    }
    std::unique_ptr<ClipSoundOutput> output(new ClipSoundOutput);
    output->mChannel = channel;
    Mixer::device().add(std::move(channel));
    return output;
}

void ClipSoundOutput::start(int64_t positionUs) {
    mChannel->pause();
    // Microseconds to sample frames: 1500000 at 44100 Hz gives frame 66150.
    mChannel->seek(positionUs * media::kSoundRate / 1000000);
    mChannel->play();
}

void ClipSoundOutput::pause() { mChannel->pause(); }

void ClipSoundOutput::setGain(float gain) { mChannel->setGain(gain); }

} // namespace platform::audio
