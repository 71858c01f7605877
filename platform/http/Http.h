#pragma once
// HTTPS downloads into memory for the update check and the news: one GET per transfer on its own
// worker thread, its result handed to the thread of a receiving QObject. Only "https://"
// addresses are fetched, with certificate and host checks on, redirects followed only to HTTPS,
// connect and total time-outs and a cap on the body. Nothing downloaded is ever stored as a file.
//
// Threads: Get runs on the calling thread (blocking). THttpTransfer is made, started, cancelled
// and destroyed on the receiver's thread; its worker thread only runs Get.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QObject;

namespace platform::http {

struct TRequest {
    std::string Url;
    long ConnectTimeoutMs = 10000;
    long TotalTimeoutMs = 30000;
    std::size_t MaxBodyBytes = 1 << 20;
    int MaxRedirects = 5;
    // A PEM file of trusted certificates in place of the system's (tests); empty: the system's.
    std::string CaFile;
};

struct TResult {
    bool Ok = false;
    long Status = 0;           // HTTP status of the last answer, 0 when none came
    std::vector<uint8_t> Body; // empty unless Ok
    std::string Error;         // what failed, for the log; empty when Ok
};

// Fetches Request.Url. Any HTTP status other than 2xx, a refused address, a broken certificate,
// a time-out, a body over the cap or a cancel (Cancel set from another thread) is a failure.
TResult Get(const TRequest &Request, const std::atomic<bool> *Cancel = nullptr);

// One GET on a worker thread. The result reaches OnDone on Receiver's thread through its event
// loop, unless the transfer was cancelled or destroyed first, or Receiver was destroyed (Qt drops
// calls queued to it): a late answer never touches a closed window. Destroying the transfer
// cancels it and joins its thread, so Receiver must outlive it (make it a member of Receiver).
class THttpTransfer {
public:
    using TOnDone = std::function<void(TResult)>;

    THttpTransfer();
    ~THttpTransfer();
    THttpTransfer(const THttpTransfer &) = delete;
    THttpTransfer &operator=(const THttpTransfer &) = delete;

    // Starts the download; a transfer starts once.
    void Start(TRequest Request, QObject *Receiver, TOnDone OnDone);
    // Stops the download soon (the worker wakes at once) and drops its result.
    void Cancel();
    // True from Start until the worker is done; once false, the answer (if any) is queued.
    bool Running() const { return FState && !FState->Finished.load(); }

private:
    struct TState {
        std::atomic<bool> Cancelled{false};
        std::atomic<bool> Finished{false};
    };
    std::shared_ptr<TState> FState;
    std::thread FThread;
};

} // namespace platform::http
