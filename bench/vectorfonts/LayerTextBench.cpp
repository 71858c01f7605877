// The meshes of a 40-character 3D text (faces, sides, outline band) built on the CPU from
// DejaVu Sans, as a full rebuild after a change of size or outline does.

#include "layers/LayerText.h"
#include "tools/vectorfonts/FontConverter.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Build3DTextMeshes(benchmark::State &state) {
    if (VectorFonts.Fonts.empty()) {
        const std::string d = "/usr/share/fonts/truetype/dejavu/";
        VectorFonts.Fonts.push_back(
            convertFontFamily(d + "DejaVuSans.ttf", d + "DejaVuSans-Bold.ttf",
                              d + "DejaVuSans-Oblique.ttf", d + "DejaVuSans-BoldOblique.ttf"));
    }
    TLayerText text;
    text.fText = "The quick brown fox jumps over a lazy dog";
    text.fText.resize(40);
    text.mKeyFrames.GetItems(0)->KeyFrameValue[KeyFrameValueBorder] = 2;
    for (auto _ : state) {
        text.buildMeshes(true);
        benchmark::DoNotOptimize(text.geom.vertices.data());
    }
    state.counters["face triangles"] = static_cast<double>(text.geom.indices.size() / 3);
}
BENCHMARK(BM_Build3DTextMeshes)->Unit(benchmark::kMillisecond);

} // namespace
