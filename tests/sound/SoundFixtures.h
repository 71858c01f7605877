#pragma once
// Sound files made by the tests: sine tones encoded with libav, and a mixer pulled by hand.

#include "platform/audio/AudioMixer.h"
#include "platform/media/MediaEncoder.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WidgetTestApp.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace sound_test {

constexpr int kRate = 44100;
constexpr int kAmplitude = 10000;

// The players post to the thread of a Qt application; SDL plays into nothing.
inline QCoreApplication &application() {
    static const bool quiet = [] {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    (void)quiet;
    return WidgetTestApp();
}

class ToneSource : public platform::media::PcmSource {
public:
    ToneSource(double seconds, double hertz)
        : mLeft(static_cast<int>(seconds * kRate)), mHertz(hertz) {}
    int pullPcm(int16_t *samples, int frames) override {
        const int count = std::min(frames, mLeft);
        for (int i = 0; i < count; ++i, ++mDone) {
            const auto value = static_cast<int16_t>(
                std::lrint(kAmplitude * std::sin(2 * M_PI * mHertz * mDone / kRate)));
            samples[2 * i] = samples[2 * i + 1] = value;
        }
        mLeft -= count;
        return count;
    }

private:
    int mLeft;
    int64_t mDone = 0;
    double mHertz;
};

struct ToneFile {
    std::string codec;
    int rate = -1; // the codec's default
    int channels = -1;
};

class SoundTest : public ScratchFolderTest {
protected:
    // Before any member: players start their volume timer on construction.
    SoundTest() { application(); }
    // False when this libav has no such encoder.
    bool writeTone(const std::string &file, const ToneFile &format, double seconds,
                   double hertz = 400) {
        if (!avcodec_find_encoder_by_name(format.codec.c_str()))
            return false;
        ToneSource tone(seconds, hertz);
        platform::media::EncodeJob job;
        job.outputFile = file;
        job.options.audioCodec = format.codec;
        job.options.audioSampleRate = format.rate;
        job.options.audioChannels = format.channels;
        job.pcm = &tone;
        platform::media::encodeMedia(job);
        return true;
    }
    std::string wavTone(const std::string &name, double seconds, double hertz = 400) {
        writeTone(path(name), {"pcm_s16le"}, seconds, hertz);
        return path(name);
    }
    // Mixes `frames` frames by hand in device-sized blocks, letting posted ends run between.
    std::vector<int16_t> pull(int frames, const std::function<void()> &afterBlock = {}) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        for (int done = 0; done < frames;) {
            const int block = std::min(1024, frames - done);
            mixer.mix(out.data() + static_cast<size_t>(done) * 2, block);
            done += block;
            QCoreApplication::processEvents();
            if (afterBlock)
                afterBlock();
        }
        return out;
    }

    platform::audio::Mixer mixer;
};

// Largest absolute left sample in [from, to) ms of interleaved stereo.
inline int peak(const std::vector<int16_t> &samples, int64_t fromMs, int64_t toMs) {
    int most = 0;
    const size_t end = std::min(samples.size() / 2, static_cast<size_t>(toMs * kRate / 1000));
    for (size_t i = static_cast<size_t>(fromMs * kRate / 1000); i < end; ++i)
        most = std::max(most, std::abs(static_cast<int>(samples[2 * i])));
    return most;
}

} // namespace sound_test
