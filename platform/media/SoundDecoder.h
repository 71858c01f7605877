#pragma once
// The shared sound decode core: any file libavformat reads (music, voice, the sound of video
// clips) as 16-bit interleaved stereo at 44100 Hz, the one sample format of the whole program.
// One object per open file; an object is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <string>

namespace platform::media {

constexpr int kSoundRate = 44100;
constexpr int kSoundChannels = 2;
constexpr int kSoundFrameBytes = kSoundChannels * 2;

class SoundDecoder {
public:
    SoundDecoder();
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder &) = delete;
    SoundDecoder &operator=(const SoundDecoder &) = delete;

    // Opens the first audio stream of the file; MediaError when there is none or it cannot be
    // decoded. An open file is closed first.
    void open(const std::string &fileName);
    void close();
    bool isOpen() const;
    const std::string &fileName() const { return mFileName; }
    // Length of the audio stream in microseconds, 0 when the file does not say.
    int64_t durationUs() const;
    // The next read starts at this time (microseconds from the file's start, sample exact).
    void seek(int64_t timeUs);
    // Up to `frames` stereo frames into samples (2 x frames values); fewer only at the end of
    // the file, 0 after it. A decode error in the middle ends the file early, as a player would.
    int read(int16_t *samples, int frames);

private:
    struct State;
    std::unique_ptr<State> mState;
    std::string mFileName;
};

} // namespace platform::media
