/*
 * Checks a pausable clock that reports seconds. Six tests drive it with a hand-moved counter: they
 * pass the counter's callback and a ticks-per-second frequency to TMyTimer, advance now and
 * compare Get with the expected time. The first Get starts the clock, so tests that need it
 * running call Get before moving the counter. The last two tests use the real clock, one across a
 * sleep and one with a second thread reading while the first pauses and resumes.
 */
#include "engine/base/MyTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// A counter the test moves by hand, in milliseconds.
struct ManualCounter {
    int64_t now = 1000;
    TMyTimer::Counter counter() {
        // The callback holds a pointer to this object, so the counter must outlive the timer; the
        // tests declare it first for that reason.
        return [this] { return now; };
    }
};

TEST(MyTimer, RunsFromFirstReading) {
    ManualCounter c;
    TMyTimer t(c.counter(), 1000);
    c.now += 5000; // time before the first reading does not count
    EXPECT_DOUBLE_EQ(t.Get(), 0);
    c.now += 10;
    EXPECT_DOUBLE_EQ(t.Get(), 0.01);
}

TEST(MyTimer, PauseKeepsTimeAndPlayResumes) {
    ManualCounter c;
    TMyTimer t(c.counter(), 1000);
    t.Get();
    c.now += 3000;
    t.Pause();
    EXPECT_TRUE(t.isPause());
    c.now += 2000;
    // 3000 ticks at 1000 per second; the 2000 ticks that passed during the pause are left out.
    EXPECT_DOUBLE_EQ(t.Get(), 3.0);
    t.Pause(); // a second pause changes nothing
    t.Play();
    c.now += 1000;
    EXPECT_DOUBLE_EQ(t.Get(), 4.0);
    t.Play(); // playing again changes nothing
    EXPECT_DOUBLE_EQ(t.Get(), 4.0);
    EXPECT_FALSE(t.isPause());
}

TEST(MyTimer, SetTimeOnPausedClockHoldsUntilPlay) {
    ManualCounter c;
    TMyTimer t(c.counter(), 1000);
    t.Get();
    t.Pause();
    t.SetTime(12);
    c.now += 700;
    EXPECT_DOUBLE_EQ(t.Get(), 12);
    t.Play();
    c.now += 250;
    EXPECT_DOUBLE_EQ(t.Get(), 12.25);
}

TEST(MyTimer, StopReadsZeroAndReportsSetOnce) {
    ManualCounter c;
    TMyTimer t(c.counter(), 1000);
    t.Get();
    c.now += 4000;
    EXPECT_FALSE(t.wasSetTime());
    t.Stop();
    c.now += 1000;
    EXPECT_EQ(t.Get(), 0.0);
    EXPECT_TRUE(t.isPause());
    EXPECT_TRUE(t.wasSetTime());
    // Reading the flag clears it, so one Stop is reported to one caller.
    EXPECT_FALSE(t.wasSetTime());
}

TEST(MyTimer, ZeroFrequencyCountsTicksAsSeconds) {
    ManualCounter c;
    TMyTimer t(c.counter(), 0);
    t.Get();
    c.now += 3;
    EXPECT_DOUBLE_EQ(t.Get(), 3);
}

TEST(MyTimer, PauseBeforeAnyReadingReadsZero) {
    ManualCounter c;
    TMyTimer t(c.counter(), 1000);
    c.now += 9000;
    t.Pause();
    EXPECT_DOUBLE_EQ(t.Get(), 0);
}

TEST(MyTimer, RealClockAdvancesWithSleep) {
    TMyTimer t;
    double first = t.Get();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    double second = t.Get();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 0.5);
    // Generous bounds: only the direction and rough size matter here.
    EXPECT_GE(second - first, 0.015);
    EXPECT_LT(second - first, 5.0);
}

TEST(MyTimer, ReaderThreadSeesConsistentTime) {
    TMyTimer t;
    std::atomic<bool> done{false};
    std::atomic<bool> wentBackwards{false};
    std::thread reader([&] {
        double last = t.Get();
        while (!done) {
            double now = t.Get();
            // The 1e-9 slack lets rounding differences between two readings pass.
            if (!t.wasSetTime() && now + 1e-9 < last && now != 0 && now < 100)
                wentBackwards = true;
            last = now;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        t.Pause();
        t.Play();
    }
    done = true;
    // Joining before the check makes the reader's last comparison count.
    reader.join();
    EXPECT_FALSE(wentBackwards);
}

} // namespace
