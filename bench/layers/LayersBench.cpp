// Photo filters on a 4000 x 3000 picture, one by one and as the whole chain, and the drawing
// of a title texture (about 2048 pixels wide, as in video mode). Reported in milliseconds.

#include "layers/Effects.h"
#include "layers/TextData.h"
#include "layers/PictureRoutines.h"

#include "testkit/TestApplication.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

constexpr int PictureWidth = 4000, PictureHeight = 3000;

// Built once, on the first call, and then shared by reference. The filters paint in place, so a
// caller copies it before painting; otherwise later benchmarks would start from an already
// filtered picture.
const TBitmap32 &sourcePicture() {
    static const TBitmap32 picture = [] {
        TBitmap32 p(PictureWidth, PictureHeight);
        for (int y = 0; y < PictureHeight; ++y) {
            TColor32 *row = p.ScanLine(y);
            // Red rises with x and green with y: x = 2000 gives 2000 * 255 / 4000 = 127, and the
            // last column, 3999, gives 254. Blue is the low byte of x ^ y, which changes from
            // pixel to pixel, so the picture has fine detail besides the smooth ramps.
            for (int x = 0; x < PictureWidth; ++x)
                row[x] =
                    Color32(x * 255 / PictureWidth, y * 255 / PictureHeight, ((x ^ y) & 0xFF), 255);
        }
        return p;
    }();
    return picture;
}

// A grey texture file for the two texture filters, written once.
const std::string &textureFile() {
    static const std::string path = [] {
        std::string file =
            (std::filesystem::temp_directory_path() / "kalvaris_bench_texture.jpg").string();
        TBitmap32 texture(1200, 900);
        // The three channels get the same value, which makes the texture grey. It wraps after 255:
        // x = 200, y = 100 gives 300 & 0xFF = 44.
        for (int y = 0; y < 900; ++y)
            for (int x = 0; x < 1200; ++x)
                texture.SetPixel(x, y, Color32((x + y) & 0xFF, (x + y) & 0xFF, (x + y) & 0xFF));
        SaveBitmap32ToFile(&texture, file, -1);
        return file;
    }();
    return path;
}

// A manager with the named filters switched on and given working values.
std::unique_ptr<TEffectsManager> managerWith(const std::vector<std::string> &enabled) {
    auto manager = std::make_unique<TEffectsManager>();
    manager->CopyFrom(nullptr);
    // The result of the lookup is used at once, so each name must be one the manager knows.
    for (const std::string &name : enabled)
        manager->FindEffectByName(name)->Enabled = true;
    // These values are set whether or not the filter is enabled, so callers need to pass only
    // names. The casts are to references: a name that led to another class would throw
    // std::bad_cast.
    dynamic_cast<TBCSEffect &>(*manager->FindEffectByName("TBCSEffect")).SetValues({20, 30, 40});
    auto &hsl = dynamic_cast<THSLEffect &>(*manager->FindEffectByName("THSLEffect"));
    hsl.Hue = 40;
    hsl.Saturation = 60;
    hsl.Lightness = -20;
    dynamic_cast<TOldPhotoEffect &>(*manager->FindEffectByName("TOldPhotoEffect")).MaskFile =
        textureFile();
    dynamic_cast<TVignetteEffect &>(*manager->FindEffectByName("TVignetteEffect")).MaskFile =
        textureFile();
    return manager;
}

void runFilters(benchmark::State &state, const std::vector<std::string> &enabled) {
    auto manager = managerWith(enabled);
    // Done once for the picture's size and outside the loop, so the filter times leave it out;
    // BM_FilterPrepare measures it by itself.
    manager->Prepare({PictureWidth, PictureHeight});
    for (auto _ : state) {
        // Each pass needs a fresh copy because OnPaint changes the picture. Copying 12 million
        // pixels would distort the time of a quick filter, so the clock stands still meanwhile.
        state.PauseTiming();
        TBitmap32 picture = sourcePicture();
        state.ResumeTiming();
        manager->OnPaint(picture);
        benchmark::DoNotOptimize(picture.Bits());
    }
}

// BM_Filter picks from this list by index, so a name added here also needs a larger DenseRange
// there.
const std::vector<std::string> AllFilters = {
    "TBCSEffect",      "THSLEffect",       "TBlurEffect",   "TGrayScaleEffect", "TOldPhotoEffect",
    "TVignetteEffect", "TPixelizedEffect", "TMosaicEffect", "TNegativeEffect"};

void BM_FilterChain(benchmark::State &state) { runFilters(state, AllFilters); }
BENCHMARK(BM_FilterChain)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Filter(benchmark::State &state) {
    const std::string &name = AllFilters[state.range(0)];
    state.SetLabel(name);
    runFilters(state, {name});
}
// Both ends of the range count: 0 to 8 are the nine entries of AllFilters.
BENCHMARK(BM_Filter)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FilterPrepare(benchmark::State &state) {
    auto manager = managerWith(AllFilters);
    for (auto _ : state)
        benchmark::DoNotOptimize(manager->Prepare({PictureWidth, PictureHeight}));
}
BENCHMARK(BM_FilterPrepare)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TitleTexture(benchmark::State &state) {
    testkit::application();
    TTextData title;
    title.SetFontName("DejaVu Sans");
    title.SetText("Summer 2026");
    title.SetShadowEnable(state.range(0) != 0);
    for (auto _ : state) {
        auto texture = title.CreateBitmap(false, 2048, true);
        benchmark::DoNotOptimize(texture->Bitmap.Bits());
        state.counters["width"] = texture->Bitmap.Width();
    }
}
// The argument switches the shadow: 0 draws the title without it, 1 with it.
BENCHMARK(BM_TitleTexture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
