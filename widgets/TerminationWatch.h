#pragma once
// A polite end on SIGTERM (kill, logout, shutdown): the signal is turned into a call on the
// user-interface thread, where the program ends without waiting for anybody's answer.
//
// Threads: constructed and called back on the user-interface thread; the signal itself only
// writes one byte into a pipe.

#include <QObject>

#include <functional>

class QSocketNotifier;

class TTerminationWatch : public QObject {
public:
    // One watch per process; OnRequest runs for each SIGTERM received while it lives.
    explicit TTerminationWatch(std::function<void()> OnRequest, QObject *Parent = nullptr);
    ~TTerminationWatch() override;
    TTerminationWatch(const TTerminationWatch &) = delete;
    TTerminationWatch &operator=(const TTerminationWatch &) = delete;

private:
    std::function<void()> FOnRequest;
    QSocketNotifier *FNotifier = nullptr;
};

// Cancels the dialogs on screen, innermost first, so that no nested event loop keeps waiting
// for a person. User-interface thread.
void RejectOpenDialogs();
