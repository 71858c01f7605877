/*
 * Carries SIGTERM out of signal context into the Qt event loop: the handler writes a byte to a
 * non-blocking pipe, and a notifier on the read end runs the callback. The pipe and the former
 * signal action are file-level because a handler gets no object pointer.
 */
#include "widgets/TerminationWatch.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int wakePipe[2] = {-1, -1};
struct sigaction previous {};

void onSignal(int) {
    // write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = 1;
    (void)!::write(wakePipe[1], &byte, 1); // a full pipe already holds a request
    errno = saved;
}

} // namespace

TTerminationWatch::TTerminationWatch(std::function<void()> OnRequest, QObject *Parent)
    : QObject(Parent), FOnRequest(std::move(OnRequest)) {
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    FNotifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        char bytes[64];
        // Emptying the pipe merges signals that arrived close together into one call of
        // FOnRequest.
        while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
        }
        if (FOnRequest)
            FOnRequest();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previous);
}

TTerminationWatch::~TTerminationWatch() {
    if (!FNotifier)
        return;
    ::sigaction(SIGTERM, &previous, nullptr);
    // Deleted before the pipe is closed, so that it does not watch a closed descriptor.
    delete FNotifier;
    ::close(wakePipe[0]);
    ::close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
}

void RejectOpenDialogs() {
    while (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        dialog->reject();
        if (QApplication::activeModalWidget() == dialog)
            return; // it refuses to close; nothing else can be done for it
    }
}
