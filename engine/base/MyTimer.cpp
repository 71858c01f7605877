/*
 * Computes play time as the counter's advance since mStartTime, less the total time spent paused,
 * plus the time last set. Get starts the clock on its first call if nothing else has. While
 * paused, Get answers from the value saved by Pause, so the counter may run on unseen.
 */
#include "engine/base/MyTimer.h"

#include <chrono>

namespace {
int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

TMyTimer::TMyTimer() : TMyTimer(steadyNanoseconds, 1000000000) {}

TMyTimer::TMyTimer(Counter counter, int64_t frequency)
    : mCounter(std::move(counter)), mRfreq(frequency == 0 ? 1.0 : 1.0 / double(frequency)) {}

double TMyTimer::elapsedSinceStart() const { return double(mCounter() - mStartTime) * mRfreq; }

void TMyTimer::Start() {
    // Takes no lock itself, because Get and Pause call it while holding mCS and std::mutex is not
    // recursive.
    mFirstTimeGet = false;
    mStartTime = mCounter();
}

double TMyTimer::Get() {
    std::lock_guard lock(mCS);
    if (mPause.load())
        return mPauseTimeSaved + mSetTime;
    if (mFirstTimeGet)
        Start();
    return elapsedSinceStart() - mWaitTime + mSetTime;
}

void TMyTimer::Pause() {
    if (mPause.load())
        return;
    std::lock_guard lock(mCS);
    if (mFirstTimeGet)
        Start();
    double e = elapsedSinceStart();
    mPauseTime = e;
    mPauseTimeSaved = e - mWaitTime;
    mPause.store(true);
}

void TMyTimer::Play() {
    if (!mPause.load())
        return;
    std::lock_guard lock(mCS);
    // Adds the length of this pause to the earlier ones: paused at 3 s and resumed at 5 s adds 2,
    // so Get continues from 3.
    mWaitTime = elapsedSinceStart() - mPauseTime + mWaitTime;
    mPause.store(false);
}

void TMyTimer::SetTime(double aTime) {
    mWasSetTime.store(true);
    std::lock_guard lock(mCS);
    mFirstTimeGet = false;
    mSetTime = aTime;
    mStartTime = mCounter();
    mWaitTime = 0;
    mPauseTime = 0;
    mPauseTimeSaved = 0;
}

void TMyTimer::Stop() {
    std::lock_guard lock(mCS);
    mFirstTimeGet = false;
    mWasSetTime.store(true);
    mStartTime = mCounter();
    mWaitTime = 0;
    mSetTime = 0;
    mPauseTime = 0;
    mPauseTimeSaved = 0;
    mPause.store(true);
}
