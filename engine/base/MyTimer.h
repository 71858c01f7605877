#pragma once
// The play clock of one render context: seconds that run with a monotonic counter, can be paused,
// resumed and set, and tell a reader once that they were set. Both the user-interface thread and
// the context's render thread drive it (the render thread pauses and sets it for each export frame
// and starts playback after its start-up wait) and the render thread reads it every frame; every
// member may run on any thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "engine/base/RenderContextIds.h"

class TMyTimer {
public:
    using Counter = std::function<int64_t()>;

    // Runs on std::chrono::steady_clock (nanosecond ticks).
    TMyTimer();
    // A clock over any counter; a frequency of 0 counts ticks as seconds.
    TMyTimer(Counter counter, int64_t frequency);

    void Start();
    double Get();
    void Pause();
    void Play();
    void SetTime(double aTime);
    void Stop();
    bool isPause() const { return mPause.load(); }
    // True once after SetTime or Stop.
    bool wasSetTime() { return mWasSetTime.exchange(false); }

private:
    double elapsedSinceStart() const;

    Counter mCounter;
    std::mutex mCS;
    int64_t mStartTime = 0;
    double mPauseTime = 0;
    double mPauseTimeSaved = 0;
    double mWaitTime = 0;
    double mSetTime = 0;
    double mRfreq = 1;
    bool mFirstTimeGet = true;
    std::atomic<bool> mPause{false};
    std::atomic<bool> mWasSetTime{false};
};

// The play clock of each render context: MyTimers[kPlayerContext]. The clocks are members of the
// contexts; the view is defined with them (engine/RenderContext.cpp).
extern const TContextView<TMyTimer> MyTimers;
