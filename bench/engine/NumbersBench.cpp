#include "engine/base/MyTimer.h"
#include "engine/base/Numbers.h"

#include <benchmark/benchmark.h>

// The play clock is read every frame by every render thread.
static void BM_PlayClockGet(benchmark::State &state) {
    TMyTimer timer;
    for (auto _ : state)
        benchmark::DoNotOptimize(timer.Get());
}
BENCHMARK(BM_PlayClockGet);

static void BM_RoundAndTrunc(benchmark::State &state) {
    double v = 0.25;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Round(v) + Trunc(v * 3.7));
        v += 0.5;
    }
}
BENCHMARK(BM_RoundAndTrunc);
