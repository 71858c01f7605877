// Painting the time line while it scrolls: 500 cells, 20 music and voice tracks.
#include "../support/BenchStripOwner.h"
#include "timeline/TimeLine.h"
#include "timeline/TimeLineBlock.h"

#include "widgets/PositionControls.h"

#include "testkit/TestApplication.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// Filling the strip happens before the timed loop, so an iteration measures only the scroll step,
// the block's Resize and its Paint into one reused buffer.
void ScrollTimeLine(benchmark::State &state) {
    testkit::application();
    TBenchStripOwner owner;
    TTimeLine strip(owner);
    strip.UseDefaultTexts();
    strip.UseDefaultSkin();
    strip.resize(1280, 216);
    TBitmap32 preview(160, 90, 0xFF3080C0);
    for (int i = 0; i < 500; ++i) {
        TFrame *cell = strip.AddEmptyFrame();
        // Durations cycle through 3000 to 6000 in steps of 500: cell 6 gets 6000, cell 7 starts
        // again at 3000.
        cell->SetDuration(3000 + (i % 7) * 500);
        cell->PreviewData = &preview;
    }
    for (int i = 0; i < 20; ++i) {
        // Odd tracks go to the records list, even ones to the music list, ten each.
        TTrackList &list = i % 2 ? strip.RecordsTrackList() : strip.TrackList();
        auto track = std::make_unique<TMusicTrack>(&list);
        track->FileName = "/music/track " + std::to_string(i) + ".mp3";
        track->CutEnd = 60000 + i * 1000;
        track->Duration = track->CutEnd;
        track->SilenceDuration = 2000;
        list.AddTrack(std::move(track));
    }
    strip.SetMode(tlmTimeLine);
    strip.Resize();
    TBitmap32 buffer(1280, 216);
    TImageScrollBar &bar = *strip.ScrollBar();
    int position = 0;
    for (auto _ : state) {
        // The position wraps at the end of the range: with a range of 100 it goes 39, 78, 17. The
        // lower bound of 1 avoids a modulo by zero when one page shows everything.
        position = (position + 39) % std::max(1, bar.Max() - bar.PageSize());
        bar.SetPosition(position);
        strip.TimeLineBlock()->Resize();
        strip.TimeLineBlock()->Paint(buffer);
        benchmark::DoNotOptimize(buffer.Bits());
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ScrollTimeLine)->Unit(benchmark::kMillisecond);

} // namespace
