/*
 * Downloads one HTTPS address into memory with libcurl, either blocking in Get or on a worker
 * thread through THttpTransfer. Get checks the address, sets up the handle, lets perform drive it
 * while watching the cancel flag, and sorts the outcome into a TResult. THttpTransfer runs Get on
 * its thread and posts the result to the receiver's event loop. The worker, the posted call and
 * the transfer share one small state object, whose cancel flag is tested again just before the
 * answer is delivered.
 */
#include "platform/http/Http.h"

#include <curl/curl.h>

#include <QMetaObject>

#include <mutex>

namespace platform::http {

namespace {

// How often the worker looks at the cancel flag while it waits on the network.
constexpr int kPollMs = 50;

// Several workers may get here together; call_once lets one initialise curl while the others wait
// for it to finish.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TEasyDeleter {
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};
struct TMultiDeleter {
    void operator()(CURLM *multi) const { curl_multi_cleanup(multi); }
};

// Collects the body for writeBody. Overflow records that the cap ended the transfer, which curl's
// own write error would not tell.
struct TSink {
    std::vector<uint8_t> *Body;
    std::size_t Max;
    bool Overflow = false;
};

size_t writeBody(char *data, size_t size, size_t count, void *user) {
    auto *sink = static_cast<TSink *>(user);
    const size_t bytes = size * count;
    // curl delivers the body in pieces, so the cap applies to the running total. With a cap of
    // 1000 and 900 bytes held, a piece of 100 still fits and one of 101 is refused.
    if (sink->Body->size() + bytes > sink->Max) {
        sink->Overflow = true;
        return 0; // curl ends the transfer with a write error
    }
    sink->Body->insert(sink->Body->end(), data, data + bytes);
    return bytes;
}

bool isHttpsAddress(const std::string &url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size())
        return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return false;
    return true;
}

TResult failure(std::string error, long status = 0) {
    TResult result;
    result.Status = status;
    result.Error = std::move(error);
    return result;
}

// Runs the easy handle through a multi handle so that a cancel is seen within kPollMs.
CURLcode perform(CURL *easy, const std::atomic<bool> *cancel, bool &cancelled) {
    std::unique_ptr<CURLM, TMultiDeleter> multi(curl_multi_init());
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi.get(), easy);
    CURLcode code = CURLE_OK;
    for (;;) {
        // Tested before any network work, so a transfer cancelled early sends nothing. The code
        // stays CURLE_OK on this path, so the caller must look at cancelled first.
        if (cancel && cancel->load()) {
            cancelled = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        bool done = false;
        while (CURLMsg *message = curl_multi_info_read(multi.get(), &left)) {
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
                done = true;
            }
        }
        if (done || running == 0)
            break;
        // Returns early when the connection has something to do; otherwise the wait ends after
        // kPollMs and the flag is tested again.
        curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
    }
    curl_multi_remove_handle(multi.get(), easy);
    return code;
}

} // namespace

TResult Get(const TRequest &Request, const std::atomic<bool> *Cancel) {
    if (!isHttpsAddress(Request.Url))
        return failure("not an HTTPS address: \"" + Request.Url + "\"");
    initCurlOnce();
    std::unique_ptr<CURL, TEasyDeleter> easy(curl_easy_init());
    if (!easy)
        return failure("HTTP: curl_easy_init failed");

    std::vector<uint8_t> body;
    TSink sink{&body, Request.MaxBodyBytes};
    char errorText[CURL_ERROR_SIZE] = {};
    CURL *e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, Request.Url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(Request.MaxRedirects));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Request.ConnectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Request.TotalTimeoutMs);
    // Lets curl refuse an answer whose announced length is over the cap; writeBody catches one
    // that announces no length.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Request.MaxBodyBytes));
    // Keeps curl from using signals for its time-outs, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "KalvarisPRO");
    if (!Request.CaFile.empty())
        curl_easy_setopt(e, CURLOPT_CAINFO, Request.CaFile.c_str());

    bool cancelled = false;
    const CURLcode code = perform(e, Cancel, cancelled);
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    // The order of these checks matters: a cancelled run can carry CURLE_OK with half a body, and
    // an overflow would otherwise be reported as a plain write error.
    if (cancelled)
        return failure("HTTP: cancelled", status);
    if (sink.Overflow || code == CURLE_FILESIZE_EXCEEDED)
        return failure("HTTP: the answer of " + Request.Url + " is larger than " +
                           std::to_string(Request.MaxBodyBytes) + " bytes",
                       status);
    if (code != CURLE_OK)
        return failure("HTTP: " + Request.Url + ": " +
                           (errorText[0] ? std::string(errorText) : curl_easy_strerror(code)),
                       status);
    // curl counts a 404 as a completed transfer, so the status needs its own check. The failure
    // keeps the number but not the body.
    if (status < 200 || status > 299)
        return failure("HTTP: " + Request.Url + ": status " + std::to_string(status), status);
    TResult result;
    result.Ok = true;
    result.Status = status;
    result.Body = std::move(body);
    return result;
}

THttpTransfer::THttpTransfer() = default;

THttpTransfer::~THttpTransfer() {
    // Cancelling first keeps the join short; otherwise it could last until the total time-out. The
    // join itself is required, since destroying a joinable std::thread ends the program.
    Cancel();
    if (FThread.joinable())
        FThread.join();
}

void THttpTransfer::Start(TRequest Request, QObject *Receiver, TOnDone OnDone) {
    // The state is never reset, so a second Start does nothing, even after the first has finished
    // or was cancelled.
    if (FState)
        return;
    FState = std::make_shared<TState>();
    // The thread holds its own reference to the state, and so does the call it posts, which may
    // still be queued after the transfer is gone.
    FThread = std::thread([state = FState, request = std::move(Request), receiver = Receiver,
                           onDone = std::move(OnDone)]() mutable {
        TResult result;
        // An exception leaving a thread function would end the program, so it is turned into a
        // failed result.
        try {
            result = Get(request, &state->Cancelled);
        } catch (const std::exception &error) {
            result = failure(std::string("HTTP: ") + error.what());
        }
        if (state->Cancelled) {
            state->Finished = true;
            return;
        }
        // Queued to the receiver: Qt drops the call when the receiver is destroyed first, and
        // the flag drops it when the transfer was cancelled after the answer was queued.
        QMetaObject::invokeMethod(
            receiver,
            [state, onDone = std::move(onDone), result = std::move(result)]() mutable {
                // This runs on the receiver's thread, where Cancel is called too, so the flag
                // cannot change between the test and the call.
                if (!state->Cancelled)
                    onDone(std::move(result));
            },
            Qt::QueuedConnection);
        state->Finished = true; // after the post, so a finished transfer has its answer queued
    });
}

void THttpTransfer::Cancel() {
    // Before Start there is no state to mark, so an early Cancel has no effect on a later Start.
    if (FState)
        FState->Cancelled = true;
}

} // namespace platform::http
