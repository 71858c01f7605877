/*
 * Copies a wave file chunk by chunk and scales the samples of its first data chunk by a gain that
 * rises at the start and falls at the end. The format chunk must come before the data, because the
 * frame size and the fade lengths in samples are worked out from it. TFaderProccess runs this on a
 * worker thread and takes over the new file name only on success. That name has no lock, so it is
 * read after WaitFor.
 */
#include "videomaker/WaveFader.h"

#include "engine/base/Numbers.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

uint32_t ReadU32(const char *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The gain of every sample frame: rising, steady, falling.
class TFadeCurve {
public:
    // Up and Down must be at least 1, or the steps divide by zero; run() clamps them. With 10
    // samples and Down 4 the fall begins at index 6 and gives 1, 0.75, 0.5, 0.25.
    TFadeCurve(int64_t Samples, int64_t Up, int64_t Down)
        : FUpStep(1.0 / Up), FDownStep(1.0 / Down), FDownStart(Samples - Down) {}
    // Keeps running state, so it must be called once per frame in ascending order; Index only
    // decides when the fall begins.
    double Next(int64_t Index) {
        const double rising = std::min(FUp, 1.0);
        FUp += FUpStep;
        if (Index < FDownStart)
            return rising;
        const double falling = std::max(0.0, FDown);
        FDown -= FDownStep;
        return std::min(rising, falling);
    }

private:
    double FUp = 0, FDown = 1;
    double FUpStep, FDownStep;
    int64_t FDownStart;
};

} // namespace

// Returns from inside the loop at the first data chunk. A failure after the output is opened
// leaves a partial file, which the caller removes.
int TWaveFader::run(const std::string &sInFileName, const std::string &sOutFileName, int iUpTimeMs,
                    int iDownTimeMs) {
    std::ifstream in(sInFileName, std::ios::binary);
    char head[12];
    if (!in.read(head, 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return wfUnreadable;
    std::memcpy(FHeader.RiffId, head, 4);
    FHeader.RiffSize = ReadU32(head + 4);
    std::memcpy(FHeader.WaveId, head + 8, 4);
    // The RIFF size leaves out its own 8-byte header; widening first keeps a size near 4 GB from
    // wrapping.
    FFileSize = int64_t(FHeader.RiffSize) + 8;

    std::ofstream out(sOutFileName, std::ios::binary | std::ios::trunc);
    if (!out.write(head, 12))
        return wfWriteFailed;
    bool haveFormat = false;
    char chunk[8];
    while (in.read(chunk, 8)) {
        const uint32_t size = ReadU32(chunk + 4);
        out.write(chunk, 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            // Chunks are padded to an even length, so a size of 17 takes 18 bytes.
            std::vector<char> fmt(size + (size & 1));
            if (!in.read(fmt.data(), static_cast<std::streamsize>(fmt.size())))
                return wfUnreadable;
            std::memcpy(FHeader.FmtId, chunk, 4);
            FHeader.FmtSize = size;
            std::memcpy(&FHeader.AudioFormat, fmt.data(), 2);
            std::memcpy(&FHeader.Channels, fmt.data() + 2, 2);
            std::memcpy(&FHeader.SampleRate, fmt.data() + 4, 4);
            std::memcpy(&FHeader.ByteRate, fmt.data() + 8, 4);
            std::memcpy(&FHeader.BlockAlign, fmt.data() + 12, 2);
            std::memcpy(&FHeader.BitsPerSample, fmt.data() + 14, 2);
            out.write(fmt.data(), static_cast<std::streamsize>(fmt.size()));
            haveFormat = true;
            continue;
        }
        if (std::memcmp(chunk, "data", 4) != 0) {
            std::vector<char> body(size + (size & 1));
            in.read(body.data(), static_cast<std::streamsize>(body.size()));
            // Writes only what was really read; after a short read the next header read fails and
            // the loop ends.
            out.write(body.data(), in.gcount());
            continue;
        }
        if (!haveFormat)
            return wfUnreadable;
        const int bytes = FHeader.BitsPerSample / 8;
        if (bytes != 1 && bytes != 2)
            return wfSampleSize;
        if (FHeader.Channels == 0)
            return wfChannels;
        const int frame = FHeader.Channels * bytes;
        if (size % frame != 0)
            return wfNotWholeFrames;
        const int64_t samples = size / frame;
        // 500 ms at 44100 Hz gives 22050 samples. The 64-bit product keeps long fades from
        // overflowing.
        int64_t up = std::max<int64_t>(1, int64_t(iUpTimeMs) * FHeader.SampleRate / 1000);
        int64_t down = std::max<int64_t>(1, int64_t(iDownTimeMs) * FHeader.SampleRate / 1000);
        // With 1000 samples, fades of 800 and 400 become 500 each.
        if (up + down > samples)
            up = down = std::max<int64_t>(1, samples / 2);
        TFadeCurve curve(samples, up, down);
        std::vector<char> block(static_cast<size_t>(frame) * 4096);
        int64_t index = 0;
        while (index < samples) {
            const int64_t count = std::min<int64_t>(4096, samples - index);
            if (!in.read(block.data(), count * frame))
                return wfUnreadable;
            for (int64_t i = 0; i < count; ++i) {
                // Taken once per frame, so all channels share one gain.
                const double gain = curve.Next(index + i);
                char *p = block.data() + i * frame;
                for (int c = 0; c < FHeader.Channels; ++c) {
                    if (bytes == 1) {
                        auto &u = reinterpret_cast<uint8_t &>(p[c]);
                        // Silence is 128 in 8-bit samples, so the distance from it is scaled: 228
                        // at gain 0.5 becomes 178.
                        u = static_cast<uint8_t>(Round((u - 128) * gain) + 128);
                    } else {
                        int16_t s;
                        std::memcpy(&s, p + 2 * c, 2);
                        // The gain stays within 0 and 1, so the result fits 16 bits.
                        s = static_cast<int16_t>(Round(s * gain));
                        std::memcpy(p + 2 * c, &s, 2);
                    }
                }
            }
            out.write(block.data(), count * frame);
            index += count;
        }
        if (size & 1)
            out.put(0);
        // Whatever follows the data chunk is copied as it stands.
        if (in.peek() != std::char_traits<char>::eof())
            out << in.rdbuf();
        // Stream errors stick, so this one check also reports earlier failed writes.
        return out.good() ? wfOk : wfWriteFailed;
    }
    return wfUnreadable;
}

TFaderProccess::TFaderProccess(std::string File, int Up, int Down)
    : FaderUp(Up), FaderDown(Down), FAudioFile(std::move(File)) {
    // Started in the body, once every member is initialised.
    FThread = std::thread([this] { Execute(); });
}

// Destroying a thread that is still joinable would end the program.
TFaderProccess::~TFaderProccess() { WaitFor(); }

void TFaderProccess::WaitFor() {
    if (FThread.joinable())
        FThread.join();
}

// An exception leaving a thread function would end the program, hence the catch; the busy flag is
// cleared last, after the name is settled.
void TFaderProccess::Execute() {
    try {
        const std::filesystem::path path(FAudioFile);
        if (FaderUp + FaderDown > 0 && path.extension() == ".wav") {
            const std::string faded = FAudioFile + ".temp.wav";
            TWaveFader fader;
            if (fader.run(FAudioFile, faded, FaderUp, FaderDown) == TWaveFader::wfOk) {
                // This form throws when the delete fails, so the name then still points to the
                // unfaded file.
                std::filesystem::remove(path);
                FAudioFile = faded;
            } else {
                std::error_code ignored;
                std::filesystem::remove(faded, ignored);
            }
        }
    } catch (const std::exception &) {
        // The unfaded file stays in use.
    }
    FBusy = false;
}
