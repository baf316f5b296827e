/*
 * Sends one POST over a fresh connection and reads the answer until the other side closes it. Post
 * splits the address with ParseUrl, then resolves, connects, writes and reads in turn, while a
 * single timer runs beside all of these steps. Failures are not thrown or described: a bad address
 * or a failed resolve, connect or write gives an answer with status 0 and an empty body.
 */
#include "server/http/HttpPost.h"

// GCC 12 takes the sized delete of an asio coroutine frame for a mismatch once it inlines the frame's
// destruction; the allocation and the deallocation are both asio's own.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>
#include <cstdlib>

#include "server/net/Await.h"

namespace server::http {

namespace {

// The answer to read is small (a status and a short JSON text); anything past this is not read.
constexpr size_t kMaxAnswer = 65536;

// The defaults stand when the address names no port or no path.
struct Address {
    std::string host;
    std::string port = "80";
    std::string path = "/";
};

// After the scheme, "host:8080/a?x=1" gives host "host", port "8080" and path "/a?x=1", so a query
// travels with the path. An address with another scheme, an empty host or a colon without a port
// is refused.
bool ParseUrl(const std::string& url, Address& out) {
    const std::string scheme = "http://";
    if (url.rfind(scheme, 0) != 0) {
        return false;
    }
    const std::string rest = url.substr(scheme.size());
    const size_t slash = rest.find('/');
    const std::string authority = rest.substr(0, slash);
    out.path = slash == std::string::npos ? "/" : rest.substr(slash);
    const size_t colon = authority.rfind(':');
    out.host = authority.substr(0, colon);
    if (colon != std::string::npos) {
        out.port = authority.substr(colon + 1);
    }
    return !out.host.empty() && !out.port.empty();
}

}  // namespace

asio::awaitable<PostAnswer> Post(asio::io_context& io, std::string url,
                                 std::vector<std::pair<std::string, std::string>> headers, std::string body,
                                 std::chrono::milliseconds timeout) {
    Address address;
    if (!ParseUrl(url, address)) {
        co_return PostAnswer{};
    }
    asio::ip::tcp::resolver resolver(io);
    asio::ip::tcp::socket socket(io);
    asio::steady_timer deadline(io, timeout);
    // Closing the socket makes the pending connect, write or read finish with an error, which is
    // how the timeout reaches the coroutine. A cancelled wait arrives with an error code and does
    // nothing.
    deadline.async_wait([&socket, &resolver](asio::error_code ec) {
        if (!ec) {
            resolver.cancel();
            asio::error_code ignored;
            socket.close(ignored);
        }
    });
    auto [resolveError, endpoints] = co_await resolver.async_resolve(address.host, address.port, net::kAsTuple);
    if (resolveError) {
        deadline.cancel();
        co_return PostAnswer{};
    }
    auto [connectError, endpoint] = co_await asio::async_connect(socket, endpoints, net::kAsTuple);
    if (connectError) {
        deadline.cancel();
        co_return PostAnswer{};
    }
    // "Connection: close" matters to the read loop below, which takes the end of the stream as the
    // end of the answer and does not look at the answer's own length.
    std::string request = "POST " + address.path + " HTTP/1.1\r\nHost: " + address.host + ":" + address.port +
                          "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers) {
        request += name + ": " + value + "\r\n";
    }
    request += "\r\n" + body;
    auto [writeError, written] = co_await asio::async_write(socket, asio::buffer(request), net::kAsTuple);
    if (writeError) {
        deadline.cancel();
        co_return PostAnswer{};
    }
    std::string raw;
    raw.reserve(1024);
    char chunk[4096];
    while (raw.size() < kMaxAnswer) {
        auto [readError, n] = co_await socket.async_read_some(asio::buffer(chunk), net::kAsTuple);
        // Appended before the error check, so bytes that came are kept. Any error ends the loop, a
        // normal end of stream included, and what has arrived by then is still parsed.
        raw.append(chunk, n);
        if (readError) {
            break;
        }
    }
    deadline.cancel();
    PostAnswer answer;
    // In "HTTP/1.1 200 OK" the three digits start at index 9. Without such a start the status
    // stays 0.
    if (raw.rfind("HTTP/1.", 0) == 0 && raw.size() > 12) {
        answer.status = std::atoi(raw.substr(9, 3).c_str());
    }
    if (const size_t split = raw.find("\r\n\r\n"); split != std::string::npos) {
        answer.body = raw.substr(split + 4);
    }
    co_return answer;
}

}  // namespace server::http
