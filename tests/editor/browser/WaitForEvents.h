#pragma once
// Waits on the event loop until a condition holds, without the pauses of QTest::qWaitFor: the
// thumbnail worker hands over each picture through a queued call, and a pause per call would
// make a large folder slow to test.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

inline bool WaitForEvents(const std::function<bool()> &condition, int timeoutMs = 60000) {
    QTimer wake; // keeps the blocking wait below short when no event comes
    wake.start(20);
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}
