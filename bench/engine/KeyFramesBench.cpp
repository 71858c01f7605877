#include "engine/show/KeyFrames.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A layer's key frames: ten key frames over a 7 s slide, every value changing between them.
void fillTenKeyFrames(TKeyFrames &keys) {
    for (int k = 1; k < 10; ++k) {
        auto frame = std::make_unique<TKeyFrame>();
        frame->time = k / 10.0;
        for (int i = 0; i < KeyFrameValueSlots; ++i)
            frame->KeyFrameValue[i] = k + i * 0.5;
        keys.Add(std::move(frame));
    }
    for (int i = 0; i < KeyFrameValueSlots; ++i)
        keys.KeyFrameValue[i].mMode = static_cast<TOrvEasingMode>(i % em_Number);
}

// Prints nanoseconds per update call, one frame step at 25 frames per second.
void BM_KeyFramesUpdate(benchmark::State &state) {
    TKeyFrames keys;
    fillTenKeyFrames(keys);
    constexpr double slideLength = 7;
    double time = 0;
    for (auto _ : state) {
        keys.update(time, 0, slideLength);
        benchmark::DoNotOptimize(keys.KeyFrameValue[KeyFrameValueAlpha].value);
        time += 0.04;
        if (time > slideLength)
            time = 0;
    }
}
BENCHMARK(BM_KeyFramesUpdate)->Unit(benchmark::kNanosecond);

} // namespace
