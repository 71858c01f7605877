/*
 * Fades WAV files in and out and checks the samples that come back. ReadSamples() parses the
 * result on its own, without the code under test, so a wrong header shows up as well as a wrong
 * sample. The files run at 1000 Hz, which makes one frame one millisecond and lets frame numbers
 * be read as times. The direct runs write to a second file, while TFaderProccess takes the input's
 * place with a new one.
 */
#include "videomaker/WaveFader.h"
#include "tests/platform/media/MediaProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

struct TWave {
    int channels, bits;
    bool extraChunk;
};

// The samples of the "data" chunk, found by walking the chunks.
std::vector<int> ReadSamples(const std::string &file, int bits) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> all((std::istreambuf_iterator<char>(in)), {});
    // The first chunk follows the 12 bytes of "RIFF", the size and "WAVE".
    size_t pos = 12;
    while (pos + 8 <= all.size()) {
        uint32_t size;
        std::memcpy(&size, all.data() + pos + 4, 4);
        if (std::memcmp(all.data() + pos, "data", 4) == 0) {
            std::vector<int> samples;
            for (size_t i = pos + 8; i + bits / 8 <= pos + 8 + size; i += bits / 8) {
                if (bits == 8) {
                    // 8-bit WAV samples are unsigned; without the cast a signed char would turn
                    // 228 into -28.
                    samples.push_back(static_cast<uint8_t>(all[i]));
                } else {
                    int16_t s;
                    std::memcpy(&s, all.data() + i, 2);
                    samples.push_back(s);
                }
            }
            return samples;
        }
        // Chunks are padded to an even length that the size field leaves out: a size of 5 moves on
        // by 8 + 5 + 1 bytes.
        pos += 8 + size + (size & 1);
    }
    // No data chunk gives an empty result, which the size check in the layout test catches before
    // it indexes.
    return {};
}

} // namespace

TEST(WaveFaderTest, FadesEveryChannelOfEveryLayout) {
    const fs::path dir = fs::temp_directory_path() / ("kalvaris-fader-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const TWave waves[] = {{1, 16, false}, {2, 16, false}, {1, 8, false},
                           {2, 8, false},  {2, 16, true},  {1, 8, true}};
    const int rate = 1000, frames = 1000; // one second; fades of 200 ms each
    for (const TWave &w : waves) {
        const std::string label = std::to_string(w.channels) + "ch " + std::to_string(w.bits) +
                                  "bit" + (w.extraChunk ? " LIST" : "");
        // Left channel high, right channel low (8-bit: around the unsigned middle 128).
        const int high = w.bits == 8 ? 228 : 10000, low = w.bits == 8 ? 28 : -10000;
        const int silence = w.bits == 8 ? 128 : 0;
        std::vector<int> samples;
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < w.channels; ++c)
                samples.push_back(c == 0 ? high : low);
        const std::string in = (dir / "in.wav").string(), out = (dir / "out.wav").string();
        // The explicit length of 16 is needed because the text contains zero bytes, at which a
        // plain C string would end.
        media_test::writeWav(in, rate, w.channels, w.bits, samples,
                             w.extraChunk ? std::string("INFOISFT\4\0\0\0abcd", 16) : "");
        TWaveFader fader;
        ASSERT_EQ(fader.run(in, out, 200, 200), TWaveFader::wfOk) << label;
        const std::vector<int> faded = ReadSamples(out, w.bits);
        ASSERT_EQ(faded.size(), samples.size()) << label;
        for (int c = 0; c < w.channels; ++c) {
            const int full = c == 0 ? high : low;
            auto at = [&](int frame) { return faded[size_t(frame * w.channels + c)]; };
            EXPECT_EQ(at(0), silence) << label;
            // Halfway through the 200 ms fade: 5000 for a full level of 10000, or 128 + 50 = 178
            // for 228.
            EXPECT_NEAR(at(100), silence + (full - silence) / 2, 2) << label;
            EXPECT_EQ(at(500), full) << label;
            EXPECT_NEAR(at(900), silence + (full - silence) / 2, 2) << label;
            // One frame before the end 1/200 of the level is left, 50 of 10000, within the
            // tolerance of 101.
            EXPECT_NEAR(at(999), silence, std::abs(full - silence) / 100 + 1) << label;
        }
        if (w.extraChunk) {
            std::ifstream copy(out, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(copy)), {});
            // Chunks other than the samples have to survive the fading.
            EXPECT_NE(text.find("LIST"), std::string::npos) << label;
        }
    }
    fs::remove_all(dir);
}

TEST(WaveFaderTest, ShortSoundsFadeOverHalfTheirLengthEachWay) {
    const fs::path dir =
        fs::temp_directory_path() / ("kalvaris-fader2-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string in = (dir / "in.wav").string(), out = (dir / "out.wav").string();
    media_test::writeWav(in, 1000, 2, 16, std::vector<int>(2 * 4000, 8000)); // 4 s
    TWaveFader fader;
    // Fades of 3 s each don't fit into 4 s, so both become 2 s and meet in the middle: frame 1000
    // is halfway up and frame 3000 halfway down.
    ASSERT_EQ(fader.run(in, out, 3000, 3000), TWaveFader::wfOk);
    const std::vector<int> faded = ReadSamples(out, 16);
    EXPECT_NEAR(faded[2 * 1000], 4000, 4); // a quarter in: half way up
    EXPECT_NEAR(faded[2 * 1999], 8000, 8); // the peak in the middle
    EXPECT_NEAR(faded[2 * 3000], 4000, 4);

    // A valid start, but the four bytes after it are too few for a chunk header. The temporary
    // stream closes at the end of the statement, so the file is complete before run() reads it.
    std::ofstream(in, std::ios::binary | std::ios::trunc) << "RIFF0000WAVEjunk";
    EXPECT_EQ(fader.run(in, out, 100, 100), TWaveFader::wfUnreadable);

    // The junk above replaced the sound, so it is written again.
    media_test::writeWav(in, 1000, 2, 16, std::vector<int>(2 * 4000, 8000));
    {
        TFaderProccess process(in, 100, 100);
        process.WaitFor();
        // The result has a new name and the input is gone, so after the wait the sound must be
        // reached through AudioFile().
        EXPECT_EQ(process.AudioFile(), in + ".temp.wav");
        EXPECT_FALSE(fs::exists(in));
        EXPECT_FALSE(process.isBusy());
    }
    fs::remove_all(dir);
}
