/*
 * Moves work to a worker thread while a local event loop occupies the window's thread, then joins
 * and passes on a failure.
 */
#include "core/WindowThreadWork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <thread>

void RunOffWindowThread(const std::function<void()> &Work) {
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        Work();
        return;
    }
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            Work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued: the loop ends after it started, even when the work ends first.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The join comes before failure is read and before loop, which the worker refers to, goes out
    // of scope.
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}
