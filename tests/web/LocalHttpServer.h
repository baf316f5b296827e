#pragma once

// A tiny HTTP/1.1 server on a free loopback port for the web tests. Each path answers with what
// the test set for it; a held path reads the request and never answers until released, and the
// server notes when the client hangs up on it. One connection per request ("Connection: close").
//
//     LocalHttpServer server;
//     server.Serve("/a.png", 200, "image/png", pngBytes);
//     std::string url = server.Url("/a.png");      // http://127.0.0.1:<port>/a.png
//
// The server runs its own threads; every member function may be called from the test's thread.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace webtest {

class LocalHttpServer {
  public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path) const;

    // Answers requests for `path` with this status and body.
    void Serve(const std::string& path, int status, const std::string& contentType, const std::string& body);
    // Requests for `path` get no answer until Release(path).
    void Hold(const std::string& path);
    // Answers the held requests of `path` (and later ones) with this status and body.
    void Release(const std::string& path, int status, const std::string& body);

    // How many requests for `path` arrived so far.
    int RequestCount(const std::string& path) const;
    // The method and body of the last request for `path`.
    std::string LastMethod(const std::string& path) const;
    std::string LastBody(const std::string& path) const;
    std::string LastHeader(const std::string& path, const std::string& name) const;
    // Waits until this many requests for `path` arrived; false when `timeout` passed first.
    bool WaitForRequests(const std::string& path, int count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Waits until a client hung up on a held request of `path`; false when `timeout` passed first.
    bool WaitForHangUp(const std::string& path, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  private:
    struct Route {
        int status = 404;
        std::string contentType = "text/plain";
        std::string body = "not found";
        bool held = false;
    };
    struct Seen {
        int count = 0;
        int hangUps = 0;
        std::string method;
        std::string body;
        std::map<std::string, std::string> headers;  // lower-case names
    };
    void AcceptLoop();
    void HandleConnection(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    bool stopping_ = false;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, Route> routes_;
    std::map<std::string, Seen> seen_;
    std::thread acceptThread_;
    std::vector<std::thread> connections_;
};

}  // namespace webtest
