// The photo-filter dialog's preview rebuild of a 4000 x 3000 picture with each filter alone and
// with all nine, and one thumbnail pass of the layer list over 50 photo layers.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/show/Slide.h"
#include "layers/Effects.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/imaging/Imaging.h"
#include "slideeditor/FilterControls.h"
#include "slideeditor/PreviewLayersThread.h"

namespace fs = std::filesystem;

namespace {

// Only the red channel depends on the seed, which shifts it by 23 per step. Seeds 0 to 9 shift it
// by 0 to 207, so ten pictures made with them all differ. The masks wrap each channel into 0 to
// 255.
TBitmap32 makePicture(int width, int height, int seed) {
    TBitmap32 bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        TColor32 *row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = Color32((x + seed * 23) & 255, (y * 5) & 255, (x ^ y) & 255);
    }
    return bitmap;
}

const TBitmap32 &bigPicture() {
    // Built at the first call and handed out by reference, so the filter runs share one picture of
    // 12 million pixels without copying it.
    static const TBitmap32 picture = makePicture(4000, 3000, 0);
    return picture;
}

// Range 0 ... 8: that filter alone; 9: all nine.
void BM_FilterPreviewRebuild(benchmark::State &state) {
    TEffectsManager filters;
    // With range 3 only effect 3 is enabled; with range fsCount the first test holds for each i,
    // so the whole set is on.
    for (int i = 0; i < filters.EffectsCount(); ++i)
        filters.GetEffect(i)->Enabled = state.range(0) == fsCount || i == state.range(0);
    TBitmap32 preview;
    for (auto _ : state) {
        ApplyFilters(filters, bigPicture(), preview);
        benchmark::DoNotOptimize(preview.ScanLine(0));
    }
    // fsCount stands for the whole set and not for an effect index, so it is tested before
    // GetEffect is asked for a name.
    state.SetLabel(state.range(0) == fsCount ? "all nine"
                                             : filters.GetEffect(state.range(0))->ClassName());
}
// DenseRange includes both ends, which gives one run per filter index and a last one for the full
// set.
BENCHMARK(BM_FilterPreviewRebuild)->DenseRange(0, fsCount)->Unit(benchmark::kMillisecond);

class BenchEditor : public TPreviewLayersHost {
public:
    TSlide *GetCurrentSlide() override { return &slide; }
    void RepaintLayersList() override {}
    TSlide slide;
};

// One pass that makes every thumbnail: 50 photo layers over 10 photos of 1600 x 1200.
void BM_ThumbnailPassOf50Photos(benchmark::State &state) {
    const fs::path folder = fs::temp_directory_path() / "kalvaris-thumbnail-bench";
    fs::create_directories(folder);
    BenchEditor editor;
    for (int i = 0; i < 50; ++i) {
        // The remainder makes layers 0, 10, 20, 30 and 40 share photo0.jpg. Files left by an
        // earlier run are reused, so a change to makePicture shows only once the folder has been
        // emptied.
        const std::string file = (folder / ("photo" + std::to_string(i % 10) + ".jpg")).string();
        if (!fs::exists(file))
            platform::imaging::writeFileAtomically(
                file, platform::imaging::encodeJpeg(makePicture(1600, 1200, i % 10), 90));
        auto layer = std::make_unique<TZelLayerImage>();
        layer->EffectsAndCropData.FileName = file;
        editor.slide.Add(std::move(layer));
    }
    for (auto _ : state) {
        TPreviewLayersThread thread(&editor, TPreviewSources::Defaults());
        thread.RunPass();
        benchmark::DoNotOptimize(thread.ListLayers().back()->Preview.get());
    }
    // The 50 must match the number of layers added above, or the items per second come out wrong.
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_ThumbnailPassOf50Photos)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
