/*
 * Runs the blocking Get and the event-driven THttpTransfer against a local HTTPS server. The Get
 * tests cover redirects, the body cap, time limits, certificates and error answers. The transfer
 * tests cover who receives an answer and when it must be dropped: after the transfer is destroyed,
 * or after its receiver is. They set up the application first, because answers reach the receiver
 * through its event queue.
 */
#include "platform/http/Http.h"

#include "tests/support/HttpsTestServer.h"
#include "tests/support/WidgetTestApp.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

using platform::http::Get;
using platform::http::THttpTransfer;
using platform::http::TRequest;
using platform::http::TResult;

namespace {

QCoreApplication &app() { return WidgetTestApp(); }

// The base request of most tests: it names the server's certificate file and has tight limits, so
// a hanging case ends after three seconds at the latest. Tests change their own copy where they
// need other values.
TRequest trusted(const HttpsTestServer &server, const std::string &path) {
    TRequest request;
    request.Url = server.Url(path);
    request.CaFile = server.CaFile();
    request.ConnectTimeoutMs = 2000;
    request.TotalTimeoutMs = 3000;
    request.MaxBodyBytes = 1000;
    return request;
}

// Runs the event loop until the transfer's answer arrived (or the transfer ends without one).
std::optional<TResult> waitForAnswer(THttpTransfer &transfer, QObject &receiver,
                                     const TRequest &request) {
    std::optional<TResult> answer;
    transfer.Start(request, &receiver, [&](TResult result) { answer = std::move(result); });
    while (!answer && transfer.Running())
        app().processEvents(QEventLoop::AllEvents, 20);
    // The transfer can stop running with its answer still queued, which ends the loop above; one
    // more pass delivers it.
    app().processEvents();
    return answer;
}

} // namespace

TEST(Http, FetchesTheBodyOfATrustedServer) {
    HttpsTestServer server;
    // The length of 4 keeps the NUL byte at the end in the string. The literal is split because
    // "\xFE1" would be read as one hex escape. The body has to arrive byte for byte, text or not.
    server.Set("/updates.txt", HttpsTestServer::Answer::Text(std::string("\xFF\xFE"
                                                                         "1\0",
                                                                         4)));
    const TResult result = Get(trusted(server, "/updates.txt"));
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Status, 200);
    EXPECT_EQ(std::string(result.Body.begin(), result.Body.end()), std::string("\xFF\xFE"
                                                                               "1\0",
                                                                               4));
}

TEST(Http, FollowsARedirectToHttps) {
    HttpsTestServer server;
    server.Set("/old", HttpsTestServer::Answer::Redirect(server.Url("/new")));
    server.Set("/new", HttpsTestServer::Answer::Text("moved"));
    const TResult result = Get(trusted(server, "/old"));
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(std::string(result.Body.begin(), result.Body.end()), "moved");
}

TEST(Http, FailuresEndWithAnErrorAndNoBody) {
    HttpsTestServer server;
    server.Set("/plain", HttpsTestServer::Answer::Redirect(
                             "http://localhost:" + std::to_string(server.Port()) + "/x"));
    // One byte over the cap of 1000 set in trusted(); the page below fills the cap exactly and has
    // to pass.
    server.Set("/big", HttpsTestServer::Answer::Text(std::string(1001, 'x')));
    server.Set("/fits", HttpsTestServer::Answer::Text(std::string(1000, 'x')));
    server.Set("/silent", HttpsTestServer::Answer::Silent());
    server.Set("/error", HttpsTestServer::Answer::Text("oops", 500));
    struct Case {
        const char *name;
        TRequest request;
        bool ok;
    };
    TRequest untrusted = trusted(server, "/fits");
    untrusted.CaFile.clear(); // the system's store does not know the test's certificate
    TRequest plainHttp = trusted(server, "/fits");
    // The same page and port as the case that succeeds, so the scheme is what gets this address
    // refused.
    plainHttp.Url = "http://localhost:" + std::to_string(server.Port()) + "/fits";
    TRequest silent = trusted(server, "/silent");
    // Shorter than the three seconds of trusted(), so the silent server costs the test little
    // time.
    silent.TotalTimeoutMs = 300;
    const Case cases[] = {
        {"body at the cap", trusted(server, "/fits"), true},
        {"body over the cap", trusted(server, "/big"), false},
        {"untrusted certificate", untrusted, false},
        {"redirect to plain HTTP", trusted(server, "/plain"), false},
        {"plain HTTP address", plainHttp, false},
        {"server that never answers", silent, false},
        {"server error", trusted(server, "/error"), false},
        {"missing page", trusted(server, "/nothing"), false},
    };
    for (const Case &c : cases) {
        const TResult result = Get(c.request);
        EXPECT_EQ(result.Ok, c.ok) << c.name << ": " << result.Error;
        if (!c.ok) {
            // A failure hands over no partial body, not even when an answer arrived, as with
            // "oops" and status 500, and it has to say why.
            EXPECT_TRUE(result.Body.empty()) << c.name;
            EXPECT_FALSE(result.Error.empty()) << c.name;
        }
    }
}

TEST(Http, RefusedConnectionFails) {
    int port;
    {
        // The server is started just to learn a port and is gone before the request, so nothing
        // listens there any more.
        HttpsTestServer gone;
        port = gone.Port();
    }
    TRequest request;
    request.Url = "https://localhost:" + std::to_string(port) + "/x";
    request.TotalTimeoutMs = 2000;
    EXPECT_FALSE(Get(request).Ok);
}

TEST(HttpTransfer, DeliversTheAnswerOnTheReceiversThread) {
    app();
    HttpsTestServer server;
    server.Set("/news/news.dat", HttpsTestServer::Answer::Text("news"));
    QObject receiver;
    THttpTransfer transfer;
    const auto answer = waitForAnswer(transfer, receiver, trusted(server, "/news/news.dat"));
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->Ok) << answer->Error;
}

TEST(HttpTransfer, DestroyingItDuringATransferCancelsAndDropsTheAnswer) {
    app();
    HttpsTestServer server;
    server.Set("/silent", HttpsTestServer::Answer::Silent());
    QObject receiver;
    bool called = false;
    {
        THttpTransfer transfer;
        TRequest request = trusted(server, "/silent");
        request.TotalTimeoutMs = 0; // none: only the cancel can end this transfer
        transfer.Start(request, &receiver, [&](TResult) { called = true; });
        // Waits until the request has reached the server, so the destructor meets a transfer that
        // is under way and not one that has yet to connect.
        while (server.Requests().empty())
            QThread::msleep(5);
    } // quitting: the destructor cancels and joins
    // Gives a wrongly queued answer the chance to run, without which the check below would prove
    // nothing.
    app().processEvents();
    EXPECT_FALSE(called);
}

TEST(HttpTransfer, AnswerQueuedToADestroyedReceiverIsDropped) {
    app();
    HttpsTestServer server;
    server.Set("/a", HttpsTestServer::Answer::Text("a"));
    bool called = false;
    // The transfer outlives the receiver, so here it is the receiver's end alone that has to drop
    // the answer.
    THttpTransfer transfer;
    {
        QObject receiver;
        transfer.Start(trusted(server, "/a"), &receiver, [&](TResult) { called = true; });
        // Sleeps without processing events: the worker can finish and queue its answer, but the
        // answer is not handled yet.
        while (transfer.Running())
            QThread::msleep(5);
    } // the window closed after the answer was queued, before it was handled
    app().processEvents();
    EXPECT_FALSE(called);
}
