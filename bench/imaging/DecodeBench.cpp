// Decoding a 6000 x 4000 JPEG at full size and scaled towards 1024 x 1024.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/bitmap32/Bitmap32.h"
#include "platform/imaging/Imaging.h"

namespace {

namespace imaging = platform::imaging;

// A photograph-like picture: smooth gradients with fine texture, so that the encoder has
// detail to keep, as in a camera picture.
const std::vector<uint8_t> &bigJpeg() {
    // Built on the first call and kept, so both benchmarks decode the same bytes and the costly
    // encoding happens once.
    static const std::vector<uint8_t> jpeg = [] {
        TBitmap32 picture(6000, 4000);
        for (int y = 0; y < picture.Height(); ++y) {
            TColor32 *row = picture.ScanLine(y);
            for (int x = 0; x < picture.Width(); ++x) {
                const int texture = ((x * 7 + y * 13) ^ (x * y)) & 31;
                // No channel wraps: red and green end at 254, and blue reaches at most 31 * 4 +
                // 119 = 243, so the gradients have no sudden jumps.
                row[x] = Color32(x * 255 / 6000, y * 255 / 4000, (texture * 4 + x / 50) & 255);
            }
        }
        return imaging::encodeJpeg(picture, 90);
    }();
    return jpeg;
}

void decode(benchmark::State &state, int wantWidth, int wantHeight) {
    // Fetched before the loop, which keeps the encoding out of the timing.
    const std::vector<uint8_t> &jpeg = bigJpeg();
    imaging::DecodeOptions options;
    options.wantWidth = wantWidth;
    options.wantHeight = wantHeight;
    // Kept outside the loop because each decoded picture is gone at the end of its iteration; the
    // counters then show which size the decoder really delivered.
    int width = 0, height = 0;
    for (auto _ : state) {
        const imaging::DecodedImage decoded = imaging::decodeMemory(jpeg, "big.jpg", options);
        width = decoded.bitmap.Width();
        height = decoded.bitmap.Height();
        benchmark::DoNotOptimize(decoded.bitmap.Bits());
    }
    state.counters["width"] = width;
    state.counters["height"] = height;
    // Whole KiB, rounded down.
    state.SetLabel(std::to_string(jpeg.size() / 1024) + " KiB file");
}

// Zero for both wanted sizes asks for the picture unscaled.
void BM_DecodeJpegFullSize(benchmark::State &state) { decode(state, 0, 0); }
void BM_DecodeJpegTowards1024(benchmark::State &state) { decode(state, 1024, 1024); }

BENCHMARK(BM_DecodeJpegFullSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpegTowards1024)->Unit(benchmark::kMillisecond);

} // namespace
