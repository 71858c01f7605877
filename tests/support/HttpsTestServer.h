#pragma once
// A small HTTPS server on 127.0.0.1 for tests of the downloads: it makes its own certificate for
// "localhost" (CaFile() names it for the client to trust) and answers each path from a table.
// Every connection is served on its own thread; the destructor stops and joins them all.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QTemporaryDir>

class HttpsTestServer {
public:
    struct Answer {
        int Status = 200;
        std::string Body;
        std::string Location;     // sent as a Location header when not empty
        bool NeverAnswer = false; // reads the request, then keeps the connection open silently

        static Answer Text(std::string body, int status = 200) {
            Answer a;
            a.Status = status;
            a.Body = std::move(body);
            return a;
        }
        static Answer Redirect(std::string location) {
            Answer a;
            a.Status = 302;
            a.Location = std::move(location);
            return a;
        }
        static Answer Silent() {
            Answer a;
            a.NeverAnswer = true;
            return a;
        }
    };

    HttpsTestServer();
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer &) = delete;
    HttpsTestServer &operator=(const HttpsTestServer &) = delete;

    void Set(const std::string &path, Answer answer);
    // "https://localhost:<port>" + path.
    std::string Url(const std::string &path) const;
    int Port() const { return FPort; }
    // The server's certificate as a PEM file.
    std::string CaFile() const { return FCaFile; }
    // How many requests reached the table (paths in order).
    std::vector<std::string> Requests() const;

private:
    void acceptLoop();
    void serve(int socket);

    struct TTls;
    std::unique_ptr<TTls> FTls;
    QTemporaryDir FFolder;
    std::string FCaFile;
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    mutable std::mutex FLock;
    std::map<std::string, Answer> FAnswers;
    std::vector<std::string> FRequests;
    std::vector<std::thread> FConnections;
    std::thread FAcceptThread;
};
