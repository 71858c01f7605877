/*
 * Serves canned answers over TLS to a client in the same test process. The constructor makes a
 * self-signed certificate, writes it out for the client, binds a loopback port and starts the
 * accept thread, which gives each connection a thread running serve(). Those threads share the
 * answer table and request list under FLock, and watch FStop so the destructor can join them.
 */
#include "HttpsTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace {

// Upper bound of one wait, so an idle thread sees FStop within about 20 ms.
constexpr int kPollMs = 20;

void check(bool ok, const char *step) {
    if (!ok)
        throw std::runtime_error(std::string("HttpsTestServer: ") + step + " failed");
}

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so the extension made here is still ours to free.
void addExtension(X509 *cert, int nid, const char *value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(extension != nullptr, "X509V3_EXT_conf_nid");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// Waits until the socket is readable or the server stops; false when it stops.
bool waitReadable(int socket, const std::atomic<bool> &stop) {
    while (!stop) {
        pollfd p{socket, POLLIN, 0};
        const int ready = poll(&p, 1, kPollMs);
        if (ready > 0)
            return true;
        // A poll error looks like a stop to the callers, which then end their loops.
        if (ready < 0)
            return false;
    }
    return false;
}

} // namespace

struct HttpsTestServer::TTls {
    EVP_PKEY *Key = nullptr;
    X509 *Cert = nullptr;
    SSL_CTX *Context = nullptr;
    // The OpenSSL free functions accept null, so this also cleans up when the constructor throws
    // halfway.
    ~TTls() {
        SSL_CTX_free(Context);
        X509_free(Cert);
        EVP_PKEY_free(Key);
    }
};

HttpsTestServer::HttpsTestServer() : FTls(std::make_unique<TTls>()) {
    // A client that goes away mid-answer (a window closed during its transfer) must fail the
    // server's write, not end the test process with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    TTls &tls = *FTls;
    tls.Key = EVP_EC_gen("P-256");
    check(tls.Key != nullptr, "EVP_EC_gen");
    tls.Cert = X509_new();
    // X.509 versions count from zero: 2 means version 3, which extensions require.
    X509_set_version(tls.Cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(tls.Cert), 1);
    // Valid from an hour ago until 24 hours ahead, counted from construction.
    X509_gmtime_adj(X509_getm_notBefore(tls.Cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(tls.Cert), 24 * 3600);
    X509_set_pubkey(tls.Cert, tls.Key);
    X509_NAME *name = X509_get_subject_name(tls.Cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("localhost"), -1, -1, 0);
    // Issuer equal to subject makes it self-signed, so the client can trust this one file without
    // a chain.
    X509_set_issuer_name(tls.Cert, name);
    addExtension(tls.Cert, NID_basic_constraints, "critical,CA:TRUE");
    // Clients match the host name against these entries, so Url() must use a name listed here.
    addExtension(tls.Cert, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    // Signing comes after every field and extension is set, because a later change would
    // invalidate the signature.
    check(X509_sign(tls.Cert, tls.Key, EVP_sha256()) > 0, "X509_sign");

    FCaFile = FFolder.filePath("server.pem").toStdString();
    FILE *file = std::fopen(FCaFile.c_str(), "w");
    check(file != nullptr, "writing the certificate");
    PEM_write_X509(file, tls.Cert);
    std::fclose(file);

    tls.Context = SSL_CTX_new(TLS_server_method());
    check(tls.Context != nullptr, "SSL_CTX_new");
    check(SSL_CTX_use_certificate(tls.Context, tls.Cert) == 1, "SSL_CTX_use_certificate");
    check(SSL_CTX_use_PrivateKey(tls.Context, tls.Key) == 1, "SSL_CTX_use_PrivateKey");

    FListen = socket(AF_INET, SOCK_STREAM, 0);
    check(FListen >= 0, "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so the kernel picks a free one and several servers can run side by side;
    // getsockname below reads back which.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    check(bind(FListen, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0, "bind");
    check(listen(FListen, 16) == 0, "listen");
    socklen_t length = sizeof address;
    getsockname(FListen, reinterpret_cast<sockaddr *>(&address), &length);
    FPort = ntohs(address.sin_port);
    // Started last, because the loop uses the listening socket and the TLS context at once.
    FAcceptThread = std::thread([this] { acceptLoop(); });
}

HttpsTestServer::~HttpsTestServer() {
    // The order matters: the accept thread is joined first, so FConnections can no longer grow
    // while its threads are joined.
    FStop = true;
    FAcceptThread.join();
    for (std::thread &connection : FConnections)
        connection.join();
    close(FListen);
}

// May be called while the server runs. It replaces an earlier answer for the path, but a request
// already looked up keeps its own copy.
void HttpsTestServer::Set(const std::string &path, Answer answer) {
    std::lock_guard lock(FLock);
    FAnswers[path] = std::move(answer);
}

std::string HttpsTestServer::Url(const std::string &path) const {
    return "https://localhost:" + std::to_string(FPort) + path;
}

std::vector<std::string> HttpsTestServer::Requests() const {
    std::lock_guard lock(FLock);
    return FRequests;
}

void HttpsTestServer::acceptLoop() {
    while (waitReadable(FListen, FStop)) {
        const int client = accept(FListen, nullptr, nullptr);
        if (client < 0)
            continue;
        // Only the accept thread touches this list until the destructor has joined it, so it needs
        // no lock. Finished threads stay in it until then.
        FConnections.emplace_back([this, client] { serve(client); });
    }
}

void HttpsTestServer::serve(int socket) {
    SSL *ssl = SSL_new(FTls->Context);
    SSL_set_fd(ssl, socket);
    std::string request;
    // Blocking reads, but only after poll said there is something, so a stop is seen.
    const bool accepted = waitReadable(socket, FStop) && SSL_accept(ssl) == 1;
    while (accepted && request.find("\r\n\r\n") == std::string::npos) {
        // Bytes that OpenSSL has already decrypted do not show up in poll, so they are checked
        // first; otherwise the loop could wait for data it already holds.
        if (SSL_pending(ssl) == 0 && !waitReadable(socket, FStop))
            break;
        char buffer[4096];
        const int read = SSL_read(ssl, buffer, sizeof buffer);
        if (read <= 0)
            break;
        request.append(buffer, static_cast<size_t>(read));
    }
    if (request.find("\r\n\r\n") != std::string::npos) {
        // Takes the text between the first two spaces: in "GET /a HTTP/1.1" begin is 4 and the
        // next space is at 6, giving "/a". A query string stays part of the table key.
        const size_t begin = request.find(' ') + 1;
        const std::string path = request.substr(begin, request.find(' ', begin) - begin);
        Answer answer = Answer::Text("not found", 404);
        {
            std::lock_guard lock(FLock);
            // Logged before the lookup, so unknown paths and silent answers are listed too. The
            // answer is copied out so that the lock is not held while sending.
            FRequests.push_back(path);
            if (auto found = FAnswers.find(path); found != FAnswers.end())
                answer = found->second;
        }
        if (answer.NeverAnswer) {
            char byte;
            // Discards whatever else arrives until the client closes, a read fails or the server
            // stops.
            while (waitReadable(socket, FStop) && SSL_read(ssl, &byte, 1) > 0) {
            }
        } else {
            // The length comes from the body's byte count, and each connection carries one
            // request, as the close header announces.
            std::string reply = "HTTP/1.1 " + std::to_string(answer.Status) + " Test\r\n" +
                                "Content-Length: " + std::to_string(answer.Body.size()) +
                                "\r\nConnection: close\r\n";
            if (!answer.Location.empty())
                reply += "Location: " + answer.Location + "\r\n";
            reply += "\r\n" + answer.Body;
            SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
            SSL_shutdown(ssl);
        }
    }
    SSL_free(ssl);
    close(socket);
}
