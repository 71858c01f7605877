// Cost of one animated-text frame, and of the first build of a text's glyphs.
#include "KalvarisPaths.h"
#include "kinetra/Kinetra.h"
#include "kinetra/vectorfont/GlyphCache.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <stdexcept>
#include <vector>

namespace {

// Cut off inside the last word to be exactly 40 characters long.
const char16_t *const line40 = u"The quick brown fox jumps over a lazy do";

struct Library {
    kinetra_abi::AddFn add = nullptr;
    kinetra_abi::SetSymbolBoundFn setMin = nullptr, setMax = nullptr;
    kinetra_abi::GenerateSymbolValuesAllFn generate = nullptr;
    kinetra_abi::GetAllocatedSizeFn sizes = nullptr;
    kinetra_abi::UpdateFn update = nullptr;
};

// Fn is deduced from the member passed in, so the symbol is cast to that member's type. Nothing
// checks that the library's function really has this signature; only a missing name is caught, and
// it becomes the exception's text.
template <typename Fn> void resolve(void *handle, const char *name, Fn &fn) {
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    if (fn == nullptr)
        throw std::runtime_error(name);
}

// Loaded once and never closed, because the returned pointers are valid only while the library
// stays loaded. If loading throws, the static stays uninitialised and the next call tries again.
const Library &library() {
    static const Library lib = [] {
        void *handle = dlopen(KINETRA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            throw std::runtime_error(dlerror());
        Library l;
        resolve(handle, "add", l.add);
        resolve(handle, "setSymbolMinValue", l.setMin);
        resolve(handle, "setSymbolMaxValue", l.setMax);
        resolve(handle, "generateSymbolValuesAll", l.generate);
        resolve(handle, "getAllocatedSize", l.sizes);
        resolve(handle, "update", l.update);
        return l;
    }();
    return lib;
}

// One frame of a 40-character line whose characters fly in, turn and fade.
void UpdateFortyCharacterLine(benchmark::State &state) {
    const Library &k = library();
    const int32_t id = k.add(line40, u"DejaVu Sans", false, false, 25, 0, 1, nullptr);
    // Each row holds a value's number, its minimum and its maximum. The number is stored as a
    // float like its neighbours and cast back for the calls.
    const float bounds[][3] = {{0, -200, 200}, {5, -90, 90}, {9, 0, 1}};
    for (const auto &b : bounds) {
        k.setMin(id, 0, static_cast<uint32_t>(b[0]), b[1]);
        k.setMax(id, 0, static_cast<uint32_t>(b[0]), b[2]);
    }
    // Comes after the bounds, so that they are in place when the values are generated.
    k.generate(id);
    // The counts must be known before the first update, which writes into buffers of exactly these
    // sizes. Index counts come before vertex counts here, while update takes the vertices first.
    uint32_t ic = 0, vc = 0, aic = 0, avc = 0;
    k.sizes(id, &ic, &vc, &aic, &avc);
    std::vector<KinetraVertex> vertices(vc), aliasVertices(avc);
    std::vector<uint32_t> indices(ic), aliasIndices(aic);
    float time = 0;
    for (auto _ : state) {
        k.update(id, 1.5f, nullptr, true, time, 0, 4, vertices.data(), indices.data(),
                 aliasVertices.data(), aliasIndices.data(), 1, 6.2831855f, 0.5f, 1, 1, 960, 720, 0,
                 0);
        benchmark::DoNotOptimize(vertices.data());
        // Steps through the animation at 25 frames per second and starts over once about 2 s is
        // reached, so the result averages over the whole movement.
        time = time < 2 ? time + 0.04f : 0;
    }
    state.counters["vertices"] = vc;
}
BENCHMARK(UpdateFortyCharacterLine);

// Outlines of the whole character set, then the triangulation of the line's glyphs.
void FirstBuildOfFortyCharacters(benchmark::State &state) {
    const kinetra::FontFile file{KINETRA_TEST_FONT, 0, false, false};
    for (auto _ : state) {
        // A new object in every iteration, so that no glyphs built in the previous one are reused
        // from it.
        kinetra::FontGlyphs font;
        font.load(file);
        benchmark::DoNotOptimize(kinetra::glyphRecords(font, line40));
    }
}
BENCHMARK(FirstBuildOfFortyCharacters)->Unit(benchmark::kMillisecond);

} // namespace
