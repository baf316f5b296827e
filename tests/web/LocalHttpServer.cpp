/*
 * Runs one accept thread plus one thread for each connection, all sharing the routes and the
 * record of requests under one mutex. A connection thread reads the whole request, records it,
 * wakes the waiting test, and then sends whatever the route says at that moment. Tests change
 * routes and read the record through the same mutex, so both may happen while requests are in
 * progress. The destructor stops and joins all threads before the members go away.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

namespace webtest {
namespace {

std::string Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// The cast to unsigned char matters, since tolower is undefined for negative values.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// One send may take only part of the data, so the rest is sent in further rounds. MSG_NOSIGNAL
// turns a write to a client that has gone into an error; otherwise SIGPIPE could end the test
// process.
void SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0) throw std::runtime_error("socket failed");
    int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; the number is read back below once the bind is
    // done.
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0)
        throw std::runtime_error("bind/listen failed");
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The thread starts last because it uses listenFd_, and the port is already known when the
    // constructor returns.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

// The order matters. The flag is set first, then the shutdown wakes the blocked accept. Only the
// accept thread adds to connections_, so it is joined before that list is walked. A held
// connection notices the flag after its current poll of at most 20 ms.
LocalHttpServer::~LocalHttpServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    ::shutdown(listenFd_, SHUT_RDWR);
    acceptThread_.join();
    ::close(listenFd_);
    for (auto& t : connections_) t.join();
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LocalHttpServer::Serve(const std::string& path, int status, const std::string& contentType,
                            const std::string& body) {
    std::lock_guard lock(mutex_);
    // The whole route is replaced, held flag included, so this also lets held requests go on.
    routes_[path] = Route{status, contentType, body, false};
    changed_.notify_all();
}

void LocalHttpServer::Hold(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Only the flag changes. A path not seen before gets a route with the 404 defaults, which
    // Release later replaces.
    routes_[path].held = true;
}

void LocalHttpServer::Release(const std::string& path, int status, const std::string& body) {
    {
        std::lock_guard lock(mutex_);
        routes_[path] = Route{status, "text/plain", body, false};
    }
    changed_.notify_all();
}

int LocalHttpServer::RequestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = seen_.find(path);
    return it == seen_.end() ? 0 : it->second.count;
}

std::string LocalHttpServer::LastMethod(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = seen_.find(path);
    return it == seen_.end() ? std::string() : it->second.method;
}

std::string LocalHttpServer::LastBody(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = seen_.find(path);
    return it == seen_.end() ? std::string() : it->second.body;
}

// Names are stored in lower case, so the lookup ignores case. An unknown path and an absent header
// both give an empty string.
std::string LocalHttpServer::LastHeader(const std::string& path, const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = seen_.find(path);
    if (it == seen_.end()) return {};
    auto h = it->second.headers.find(Lower(name));
    return h == it->second.headers.end() ? std::string() : h->second;
}

// The count runs from the server's start, so requests that came before this call also satisfy it.
// The wait gives up the mutex, which lets connection threads record new ones.
bool LocalHttpServer::WaitForRequests(const std::string& path, int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        auto it = seen_.find(path);
        return it != seen_.end() && it->second.count >= count;
    });
}

bool LocalHttpServer::WaitForHangUp(const std::string& path, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        auto it = seen_.find(path);
        return it != seen_.end() && it->second.hangUps > 0;
    });
}

void LocalHttpServer::AcceptLoop() {
    for (;;) {
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) return;  // shut down
        // The flag is checked under the lock, so no connection thread is added once stopping has
        // been seen.
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        connections_.emplace_back([this, fd] { HandleConnection(fd); });
    }
}

void LocalHttpServer::HandleConnection(int fd) {
    // No test waits this long for a client; it only keeps a stuck client from blocking the end.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // Read the head, then the body by its Content-Length.
    std::string data;
    char buf[4096];
    std::size_t headEnd = std::string::npos;
    while (headEnd == std::string::npos) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            ::close(fd);
            return;
        }
        // A read can end anywhere, even inside the blank line, so the search covers all data
        // gathered so far.
        data.append(buf, static_cast<std::size_t>(n));
        headEnd = data.find("\r\n\r\n");
    }
    const std::string head = data.substr(0, headEnd);
    // The last read may have brought part of the body along with the head; that part must be kept.
    std::string body = data.substr(headEnd + 4);
    const std::string requestLine = head.substr(0, head.find("\r\n"));
    const auto sp1 = requestLine.find(' ');
    const auto sp2 = requestLine.find(' ', sp1 + 1);
    const std::string method = requestLine.substr(0, sp1);
    // For "GET /a.png HTTP/1.1" the spaces are at 3 and 10, so the path is the 6 characters from
    // index 4.
    const std::string path = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    std::map<std::string, std::string> headers;
    // Here pos stands on the line break before a header. The last header has no break after it,
    // because head stops before the blank line, so it runs to the end. A repeated header keeps its
    // last value.
    for (std::size_t pos = head.find("\r\n"); pos != std::string::npos;) {
        const std::size_t next = head.find("\r\n", pos + 2);
        const std::string line = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
        if (const auto colon = line.find(':'); colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            headers[Lower(line.substr(0, colon))] = value;
        }
        pos = next;
    }
    // Without a Content-Length no more is read.
    const std::size_t length = headers.contains("content-length") ? std::stoul(headers["content-length"]) : 0;
    while (body.size() < length) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        body.append(buf, static_cast<std::size_t>(n));
    }

    Route route;
    {
        std::unique_lock lock(mutex_);
        // The request is recorded before any hold, so WaitForRequests can return while the client
        // still waits for its answer.
        Seen& seen = seen_[path];
        ++seen.count;
        seen.method = method;
        seen.body = body;
        seen.headers = headers;
        changed_.notify_all();
        // A held path waits for its release, watching for the client to hang up meanwhile.
        while (routes_[path].held && !stopping_) {
            // The mutex is free during the poll; otherwise Release, and every other connection,
            // would have to wait. The route is looked up anew on each round because it may have
            // changed meanwhile.
            lock.unlock();
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, 20);
            lock.lock();
            // A result of 0 means the client closed its side. Peeking leaves any real data in the
            // socket.
            if (ready > 0 && ::recv(fd, buf, sizeof buf, MSG_PEEK | MSG_DONTWAIT) == 0) {
                ++seen_[path].hangUps;
                changed_.notify_all();
                ::close(fd);
                return;
            }
        }
        if (stopping_) {
            ::close(fd);
            return;
        }
        // The copy lets the answer be sent without the lock. A path that no test has set gets the
        // default 404 route.
        route = routes_[path];
    }
    std::string answer = "HTTP/1.1 " + std::to_string(route.status) + " " + Reason(route.status) + "\r\n";
    answer += "Content-Type: " + route.contentType + "\r\n";
    answer += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n";
    answer += route.body;
    SendAll(fd, answer);
    ::shutdown(fd, SHUT_WR);
    // Let the client read everything before the socket goes.
    while (::recv(fd, buf, sizeof buf, 0) > 0) {
    }
    ::close(fd);
}

}  // namespace webtest
