#pragma once
// Recording from the default sound input through SDL2: the samples go through a bounded queue
// to an encoder thread that writes them as a WAV, MP3 or FLAC file. While the pause flag is set
// the samples are dropped, so the file holds only what was heard unpaused.
//
// Threads: members run on the owner's thread. SDL's capture thread only queues samples; the
// encoder runs on the recorder's own thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::audio {

struct CaptureOptions {
    std::string fileName;
    std::string codec; // "pcm_s16le", "libmp3lame", "flac"
    int channels = 2;  // of the file; the input is taken as it comes and converted
    int sampleRate = 44100;
    int64_t bitRate = -1;                     // bit/s; -1 for the codec's default
    const std::atomic<bool> *pause = nullptr; // set: samples are dropped
};

// Why a recording could not start.
enum class CaptureFailure {
    None,
    NoEncoder, // the libav build lacks the codec
    NoInput,   // no input device, or it cannot be opened
    Output,    // the file cannot be written
};

// True when the libav build has an encoder of this name.
bool encoderAvailable(const std::string &codec);

class AudioRecorder {
public:
    AudioRecorder();
    ~AudioRecorder(); // stops and finishes a running recording
    AudioRecorder(const AudioRecorder &) = delete;
    AudioRecorder &operator=(const AudioRecorder &) = delete;

    // Starts recording; on failure nothing runs and `error` (when given) says why.
    CaptureFailure start(const CaptureOptions &options, std::string *error = nullptr);
    // Ends the input and waits until the file is finished.
    void stop();
    // True from start until the recording ended (by stop or by an error).
    bool recording() const;
    // Length of what was kept (paused time excluded), microseconds.
    int64_t durationUs() const;
    // The error that ended the recording early; empty when none.
    std::string error() const;

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace platform::audio
