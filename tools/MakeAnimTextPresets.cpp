// Writes the shipped animated-text presets: together they use every value kind (1..15) and
// every character order of the text-animation library.
//
//   make_anim_text_presets <resources folder>
// writes <folder>/Resources/Animations/Text/<name>.animtext.

#include "layers/AnimTextPreset.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct PresetRow {
    const char *name;
    SymbolUpdate order;
    int32_t numSymbols;
    float percentIntersections;
    float beginTime;
    std::vector<TAnimTextMinMax> begin; // the appearing phase
    float endTime;
    std::vector<TAnimTextMinMax> end; // the disappearing phase
};

// Idx: 1 left, 2 right, 3 below, 4 above the screen; 5, 6, 7 offsets x, y, z in percent;
// 8, 9, 10 angles; 11, 12, 13 red, green, blue; 14 opacity; 15 scale in percent.
const PresetRow presets[] = {
    {"Fade in", SymbolUpdateForward, 1, 80, 0.4f, {{14, 0, 0}}, 0.1f, {}},
    {"Fade in and out", SymbolUpdateSimple, 1, 100, 0.3f, {{14, 0, 0}}, 0.3f, {{14, 0, 0}}},
    {"Fly in from the left", SymbolUpdateForward, 1, 70, 0.5f, {{1, 0, 0}}, 0.1f, {}},
    {"Fly in from the right", SymbolUpdateBackward, 1, 70, 0.5f, {{2, 0, 0}}, 0.1f, {}},
    {"Drop from above", SymbolUpdateForward, 2, 60, 0.5f, {{4, 0, 0}}, 0.3f, {{3, 0, 0}}},
    {"Scatter",
     SymbolUpdateRandom,
     1,
     50,
     0.5f,
     {{5, -60, 60}, {6, -60, 60}, {7, -40, 40}, {14, 0, 0}},
     0.1f,
     {}},
    {"Spin",
     SymbolUpdateForward,
     1,
     60,
     0.4f,
     {{8, -180, 180}, {9, -180, 180}, {10, -360, 360}},
     0.1f,
     {}},
    {"Colour wash",
     SymbolUpdateRandom,
     3,
     40,
     0.5f,
     {{11, 0, 255}, {12, 0, 255}, {13, 0, 255}},
     0.1f,
     {}},
    {"Grow",
     SymbolUpdateBackward,
     1,
     80,
     0.4f,
     {{15, 0, 0}, {14, 0, 0}},
     0.3f,
     {{15, 300, 300}, {14, 0, 0}}},
};

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_anim_text_presets <resources folder>\n");
        return 2;
    }
    const std::filesystem::path folder =
        std::filesystem::path(argv[1]) / "Resources" / "Animations" / "Text";
    std::filesystem::create_directories(folder);
    for (const PresetRow &row : presets) {
        TAnimTextPreset preset;
        preset.SymbolUpdate = row.order;
        preset.NumSymbols = row.numSymbols;
        preset.PercentIntersections = row.percentIntersections;
        preset.AnimTextKeyFrameBegin.Time = row.beginTime;
        preset.AnimTextKeyFrameBegin.Values = row.begin;
        preset.AnimTextKeyFrameEnd.Time = row.endTime;
        preset.AnimTextKeyFrameEnd.Values = row.end;
        const std::string path = (folder / (std::string(row.name) + ".animtext")).string();
        if (!preset.SaveToFile(path)) {
            std::fprintf(stderr, "%s could not be written\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
