// Writes the shipped sound collections: short transition sounds into "Audio/Transitions/" and
// short music loops into "Audio/Music/" with their "Info.dat" (the order the picker shows).
// Everything is synthesised here: chimes, sweeps, a noise whoosh and arpeggio loops.
//
// Usage: make_sound_collections <resources folder>

#include "platform/media/MediaEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Renders tables of small time functions into MP3 files. Each table entry pairs a length with a
// function from seconds to a stereo value; Write wraps one entry in a SynthSource, and the encoder
// pulls blocks of samples from it until the length is used up. The tables are static, so the
// references handed along this path stay valid for the whole run. Time moves forward one sample
// per call, which one of the transition sounds relies on.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// One sound: its length and its value (-1..1, left and right) at a time in seconds.
struct TSynth {
    const char *name;
    double seconds;
    std::function<std::pair<double, double>(double)> value;
};

// Keeps a reference to the synth, not a copy, so the synth must outlive the source.
class SynthSource : public platform::media::PcmSource {
public:
    explicit SynthSource(const TSynth &synth)
        : mSynth(synth), mLeft(static_cast<int>(synth.seconds * kRate)) {}
    // Fills interleaved left/right pairs and returns the frames written: fewer than asked in the
    // last block, then 0. A 0.5 second sound gives 22050 frames in all.
    int pullPcm(int16_t *samples, int frames) override {
        const int count = std::min(frames, mLeft);
        for (int i = 0; i < count; ++i, ++mDone) {
            // Time comes from the whole sample count rather than a running sum, so rounding errors
            // don't build up and later blocks continue exactly where the previous one stopped.
            const auto [l, r] = mSynth.value(static_cast<double>(mDone) / kRate);
            samples[2 * i] = toSample(l);
            samples[2 * i + 1] = toSample(r);
        }
        mLeft -= count;
        return count;
    }

private:
    static int16_t toSample(double v) {
        // Clamping comes first, so a mix that overshoots can't overflow 16 bits. Full scale is
        // 26000 instead of 32767, which leaves some headroom.
        return static_cast<int16_t>(std::lrint(std::clamp(v, -1.0, 1.0) * 26000));
    }
    const TSynth &mSynth;
    int mLeft;
    int64_t mDone = 0;
};

// A fixed sequence of noise values, the same on every run.
double Noise(int64_t n) {
    // Unsigned arithmetic wraps by definition, so the mixing is repeatable. The low 16 bits then
    // map to -1 up to just under 1.
    uint32_t x = static_cast<uint32_t>(n) * 2654435761u + 0x9E3779B9u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return (x & 0xFFFF) / 32768.0 - 1.0;
}

// Twelve semitones double the pitch: Note(-24) is 110 Hz and Note(3) about 523 Hz.
double Note(double semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Soft start and end so that loops and sounds never click.
double Edge(double t, double length, double ramp = 0.02) {
    // The smallest of full level, fade-in and fade-out wins. With length 1.6 and the default ramp,
    // t = 0.01 gives 0.5.
    return std::min({1.0, t / ramp, (length - t) / ramp});
}

std::pair<double, double> Mono(double v) { return {v, v}; }

double Chime(double t, double hertz) {
    const double decay = std::exp(-t * 3.0);
    // The weights add up to 1, so the result stays within -1..1. The overtones are not whole
    // multiples of the base pitch, which gives the metallic ring.
    return decay *
           (0.6 * std::sin(2 * kPi * hertz * t) + 0.25 * std::sin(2 * kPi * hertz * 2.76 * t) +
            0.15 * std::sin(2 * kPi * hertz * 5.4 * t));
}

// An arpeggio over chords, one note every `step` seconds, with a soft bass under it.
std::pair<double, double> Arpeggio(double t, double length,
                                   const std::vector<std::vector<int>> &chords, double step,
                                   double brightness) {
    // Each chord is played twice, the second time an octave up. The first chord's size sets the
    // count for all of them, so chords in one list need equal sizes.
    const int notesPerChord = static_cast<int>(chords.front().size()) * 2;
    const int index = static_cast<int>(t / step);
    const std::vector<int> &chord = chords[(index / notesPerChord) % chords.size()];
    // With three-note chords, index 4 is still in the first chord: 4 % 3 picks its second note,
    // and 4 % 6 is past the first pass, so 12 semitones are added.
    const int note = chord[index % chord.size()] +
                     (index % notesPerChord >= static_cast<int>(chord.size()) ? 12 : 0);
    const double local = t - index * step;
    const double hertz = Note(note);
    const double pluck = std::exp(-local * 4.0) * (std::sin(2 * kPi * hertz * t) +
                                                   brightness * std::sin(4 * kPi * hertz * t));
    const double bass = 0.35 * std::sin(2 * kPi * Note(chord[0] - 24) * t);
    const double edge = Edge(t, length, 0.5);
    // Each note keeps one fixed pan of at most 0.15 to either side, while the bass stays centred.
    const double pan = 0.15 * std::sin(index * 1.7);
    return {edge * (0.45 * pluck * (1 - pan) + bass), edge * (0.45 * pluck * (1 + pan) + bass)};
}

// A sound's length appears both in its entry and in its Edge call. Change them together, or the
// fade-out no longer meets the end.
const std::vector<TSynth> &TransitionSounds() {
    static const std::vector<TSynth> sounds = {
        {"Chime", 1.6, [](double t) { return Mono(0.8 * Edge(t, 1.6) * Chime(t, Note(3))); }},
        {"Bell", 2.0,
         [](double t) {
             return Mono(0.7 * Edge(t, 2.0) * (Chime(t, Note(-2)) + 0.5 * Chime(t, Note(5))));
         }},
        {"Sweep up", 1.2,
         [](double t) {
             // Phase is the integral of the pitch, so the pitch heard is its slope: 300 + 1400 * t
             // / 1.2, rising from 300 to 1700 Hz.
             const double phase = 2 * kPi * (300 * t + 700 * t * t / 1.2);
             return Mono(0.5 * Edge(t, 1.2, 0.1) * std::sin(phase));
         }},
        {"Sweep down", 1.2,
         [](double t) {
             const double phase = 2 * kPi * (1000 * t - 700 * t * t / 1.2);
             return Mono(0.5 * Edge(t, 1.2, 0.1) * std::sin(phase));
         }},
        {"Whoosh", 1.5,
         [](double t) {
             // Filter memory kept between calls: each value builds on the previous one, so this
             // function must be called once per sample in time order.
             static double low = 0, lowR = 0;
             const auto n = static_cast<int64_t>(t * kRate);
             // The share of new noise let through goes from 0.02 to 0.27 at the middle and back,
             // so the sound brightens and dulls again.
             const double cut = 0.02 + 0.25 * std::sin(kPi * t / 1.5);
             low += cut * (Noise(n) - low);
             // The offset reads another stretch of the noise, so the two sides differ and the
             // sound seems wide.
             lowR += cut * (Noise(n + 7919) - lowR);
             const double swell = std::sin(kPi * t / 1.5);
             return std::pair{0.9 * swell * low, 0.9 * swell * lowR};
         }},
        {"Pop", 0.5,
         [](double t) {
             // The 5 ms ramp keeps the attack sharp. The pitch falls from 600 to 100 Hz over the
             // half second.
             return Mono(0.8 * Edge(t, 0.5, 0.005) * std::exp(-t * 12) *
                         std::sin(2 * kPi * (600 - 500 * t) * t));
         }},
    };
    return sounds;
}

const std::vector<TSynth> &MusicLoops() {
    static const std::vector<TSynth> loops = {
        {"Calm morning", 16.0,
         [](double t) {
             return Arpeggio(t, 16.0, {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}}, 0.25, 0.2);
         }},
        {"Bright steps", 12.0,
         [](double t) {
             return Arpeggio(t, 12.0, {{2, 6, 9}, {7, 11, 14}, {4, 7, 11}, {9, 13, 16}}, 0.18, 0.5);
         }},
        {"Evening", 16.0,
         [](double t) {
             return Arpeggio(t, 16.0, {{-3, 0, 4}, {-7, -3, 0}, {-8, -5, -1}, {-10, -5, -2}}, 0.33,
                             0.1);
         }},
    };
    return loops;
}

// Reports a failed encode and returns false instead of passing the exception on, so the remaining
// sounds still get written.
bool Write(const std::filesystem::path &file, const TSynth &synth) {
    SynthSource source(synth);
    platform::media::EncodeJob job;
    job.outputFile = file.string();
    job.options.audioCodec = "libmp3lame";
    job.options.audioSampleRate = kRate;
    job.options.audioChannels = 2;
    job.options.audioBitrate = 64000;
    job.options.disableVideo = true;
    job.pcm = &source;
    try {
        platform::media::encodeMedia(job);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: %s\n", job.outputFile.c_str(), error.what());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path transitions = root / "Audio" / "Transitions";
    const std::filesystem::path music = root / "Audio" / "Music";
    // The folders must exist before Info.dat is opened, since a file stream doesn't create them.
    std::filesystem::create_directories(transitions);
    std::filesystem::create_directories(music);
    bool ok = true;
    // Write stands left of && so that it still runs after an earlier failure.
    for (const TSynth &sound : TransitionSounds())
        ok = Write(transitions / (std::string(sound.name) + ".mp3"), sound) && ok;
    std::ofstream info(music / "Info.dat");
    for (const TSynth &loop : MusicLoops()) {
        const std::string name = std::string(loop.name) + ".mp3";
        ok = Write(music / name, loop) && ok;
        info << name << "\n";
    }
    return ok ? 0 : 1;
}
