/*
 * Answers HTTP/1.1 requests, one per connection, with asio coroutines. Listen binds the port and
 * starts AcceptLoop, which starts a Serve coroutine for each accepted socket. Serve reads the head
 * and looks the path up among the async handlers, which also get the headers and the body; other
 * paths go to AnswerTo, which tries the plain handlers, then the fixed resources. The tables
 * behind this are filled by Add, Handle and HandleAsync and matched on the exact path without its
 * query. Response builds each reply, and Serve writes it and closes the socket.
 */
#include "server/http/HttpServer.h"

// GCC 12 takes the sized delete of an asio coroutine frame for a mismatch once it inlines the frame's
// destruction; the allocation and the deallocation are both asio's own.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/read.hpp>
#include <asio/read_until.hpp>
#include <asio/steady_timer.hpp>
#include <asio/streambuf.hpp>
#include <asio/write.hpp>
#include <cstdlib>
#include <exception>
#include <sstream>

#include "server/net/Await.h"
#include "server/net/Log.h"

namespace server::http {

namespace {

// Counts the request line and the closing blank line too; a longer head is answered with 431.
constexpr size_t kMaxRequestHead = 8192;

// Content-Length gives the full body size even when `withBody` is false, so a HEAD reply has the
// same header as the GET reply would have.
std::string Response(int status, const char* reason, const std::string& type, const std::string& body, bool withBody) {
    std::ostringstream out;
    out << "HTTP/1.1 " << status << " " << reason << "\r\n"
        << "Content-Type: " << type << "\r\n"
        << "Content-Length: " << body.size() << "\r\n"
        << "Cache-Control: no-cache\r\n"
        << "Connection: close\r\n\r\n";
    if (withBody) {
        out << body;
    }
    return out.str();
}

// A status missing from the list still gets a valid status line, with "Error" as its reason.
const char* ReasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 401:
            return "Unauthorized";
        case 405:
            return "Method Not Allowed";
        case 409:
            return "Conflict";
        case 413:
            return "Payload Too Large";
        case 503:
            return "Service Unavailable";
    }
    return "Error";
}

// -1 marks a character that is no hex digit; Unescape relies on it to tell a broken escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes "%41" escapes and "+" (a blank); a broken escape is kept as it stands.
std::string Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter A. The loop's own step passes the percent
            // sign, the line below the two digits.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "a=1&b&a=2" gives a = "2" and b = "": a repeated name keeps its last value, and a name without
// "=" gets an empty one. Splitting comes before unescaping, so an escaped "&" or "=" stays part of
// its name or value.
std::map<std::string, std::string> ParseQuery(std::string_view query) {
    std::map<std::string, std::string> fields;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const size_t eq = pair.find('=');
        if (pair.empty()) continue;
        fields[Unescape(pair.substr(0, eq))] = eq == std::string_view::npos ? "" : Unescape(pair.substr(eq + 1));
    }
    return fields;
}

// Header names are case-insensitive in HTTP; folding them lets Serve find "Content-Length" under
// one spelling.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The header lines after the request line: names in lower case, values without the blanks around them.
std::map<std::string, std::string> ParseHeaders(std::istream& head) {
    std::map<std::string, std::string> headers;
    std::string line;
    std::getline(head, line);  // the rest of the request line
    // getline strips only the line feed, so the blank line that ends the head reads as a lone
    // carriage return. Stopping right there leaves the stream at the first byte of the body, where
    // Serve goes on reading.
    while (std::getline(head, line) && line != "\r" && !line.empty()) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        const size_t begin = value.find_first_not_of(" \t");
        const size_t end = value.find_last_not_of(" \t\r");
        headers[Lower(line.substr(0, colon))] = begin == std::string::npos ? "" : value.substr(begin, end - begin + 1);
    }
    return headers;
}

}  // namespace

HttpServer::HttpServer(asio::io_context& io) : io_(io), acceptor_(io) {}

HttpServer::~HttpServer() { Close(); }

// Adding the same path again replaces the earlier resource.
void HttpServer::Add(const std::string& path, Resource resource) {
    resources_[path] = std::make_shared<const Resource>(std::move(resource));
}

void HttpServer::Handle(const std::string& path, Handler handler) { handlers_[path] = std::move(handler); }

void HttpServer::HandleAsync(const std::string& path, AsyncHandler handler) {
    asyncHandlers_[path] = std::move(handler);
}

// Kept out of the coroutine: GCC 12 misreads the frame's allocation when handlers run inside it.
std::string HttpServer::AnswerTo(const std::string& method, const std::string& target) {
    const size_t question = target.find('?');
    const std::string path = target.substr(0, question);
    const bool isHead = method == "HEAD";
    if (method != "GET" && !isHead) {
        // The handlers behind this check see only GET and HEAD. Async handlers are called from
        // Serve instead, with whatever method came.
        return Response(405, "Method Not Allowed", "text/plain", "method not allowed\n", true);
    }
    if (auto handler = handlers_.find(path); handler != handlers_.end()) {
        Request request;
        request.path = path;
        request.query = ParseQuery(question == std::string::npos ? "" : target.substr(question + 1));
        request.method = method;
        Reply answer = handler->second(request);
        return Response(answer.status, ReasonOf(answer.status), answer.resource.contentType, answer.resource.body,
                        !isHead);
    }
    if (auto it = resources_.find(path); it != resources_.end()) {
        return Response(200, "OK", it->second->contentType, it->second->body, !isHead);
    }
    return Response(404, "Not Found", "text/plain", "not found\n", !isHead);
}

gs::Expected<uint16_t, std::string> HttpServer::Listen(const std::string& bind, uint16_t port) {
    asio::error_code ec;
    auto address = asio::ip::make_address(bind, ec);
    if (ec) {
        return gs::MakeUnexpected("bad bind address " + bind);
    }
    asio::ip::tcp::endpoint endpoint(address, port);
    acceptor_.open(endpoint.protocol(), ec);
    if (!ec) {
        acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
        acceptor_.bind(endpoint, ec);
    }
    if (!ec) {
        acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        return gs::MakeUnexpected("cannot listen on " + bind + ":" + std::to_string(port) + ": " + ec.message());
    }
    // Read back from the socket, because port 0 lets the system choose a free one; the caller gets
    // the real number.
    port_ = acceptor_.local_endpoint().port();
    asio::co_spawn(io_, AcceptLoop(), asio::detached);
    return port_;
}

void HttpServer::Close() {
    // Set before the acceptor closes, so that AcceptLoop, woken by the aborted accept, sees it and
    // ends.
    closed_ = true;
    asio::error_code ec;
    acceptor_.close(ec);
}

asio::awaitable<void> HttpServer::AcceptLoop() {
    while (!closed_) {
        auto [ec, socket] = co_await acceptor_.async_accept(net::kAsTuple);
        if (ec) {
            if (closed_ || ec == asio::error::operation_aborted) {
                break;
            }
            // An accept can keep failing at once, for example while the process is out of file
            // descriptors; the pause keeps the loop from spinning.
            asio::steady_timer pause(io_, std::chrono::milliseconds(50));
            co_await pause.async_wait(net::kAsTuple);
            continue;
        }
        // Each connection runs on its own, so a slow one does not hold up the next accept. A
        // standard exception leaving Serve is logged and ends only that connection.
        asio::co_spawn(io_, Serve(std::move(socket)), [](std::exception_ptr error) {
            if (error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    net::LogWarn(std::string("http: ") + e.what());
                }
            }
        });
    }
}

asio::awaitable<void> HttpServer::Serve(asio::ip::tcp::socket socket) {
    // A request that does not arrive in time is dropped, so that idle connections do not pile up.
    asio::steady_timer deadline(io_, std::chrono::seconds(10));
    // The timer is cancelled only when Serve is done, so the time an async handler takes and the
    // writing of the reply count towards the ten seconds as well.
    deadline.async_wait([&socket](asio::error_code ec) {
        if (!ec) {
            asio::error_code ignored;
            socket.close(ignored);
        }
    });
    // Reading up to the blank line may already pull in part of the body, so the buffer has room
    // for the largest head and body together.
    asio::streambuf buffer(kMaxRequestHead + kMaxRequestBody);
    auto [ec, n] = co_await asio::async_read_until(socket, buffer, "\r\n\r\n", net::kAsTuple);
    std::string reply;
    if (ec || n > kMaxRequestHead) {
        // Two cases get the 431: the blank line was found, but past the limit (no error), or the
        // buffer filled up without one (not_found). On other errors, such as a closed connection,
        // there is nobody to answer.
        if (!ec || ec == asio::error::not_found) {
            reply = Response(431, "Request Header Fields Too Large", "text/plain", "too large\n", true);
        } else {
            deadline.cancel();
            co_return;
        }
    } else {
        std::istream head(&buffer);
        std::string method, target, version;
        head >> method >> target >> version;
        const size_t question = target.find('?');
        auto async = asyncHandlers_.find(target.substr(0, question));
        if (async == asyncHandlers_.end()) {
            reply = AnswerTo(method, target);
        } else {
            Request request;
            request.path = async->first;
            request.query = ParseQuery(question == std::string::npos ? "" : target.substr(question + 1));
            request.method = method;
            // Has to run before the body is measured: it consumes the rest of the head, after
            // which buffer.size() counts body bytes only.
            request.headers = ParseHeaders(head);
            const std::string lengthText = request.headers.count("content-length") ? request.headers["content-length"] : "0";
            // More than six characters count as too large without being parsed, which keeps huge
            // numbers away from strtoul. A missing header or text that is no number means length
            // 0.
            const size_t length = lengthText.size() > 6 ? kMaxRequestBody + 1 : std::strtoul(lengthText.c_str(), nullptr, 10);
            bool complete = true;
            if (length > kMaxRequestBody) {
                reply = Response(413, "Payload Too Large", "text/plain", "too large\n", true);
                complete = false;
            } else if (buffer.size() < length) {
                // Only the remainder is awaited: with a length of 300 and 120 bytes already
                // buffered, 180 more.
                auto [readError, read] =
                    co_await asio::async_read(socket, buffer, asio::transfer_exactly(length - buffer.size()), net::kAsTuple);
                complete = !readError;
            }
            if (complete) {
                request.body.resize(length);
                std::istream rest(&buffer);
                rest.read(request.body.data(), static_cast<std::streamsize>(length));
                const bool isHead = method == "HEAD";
                Reply answer = co_await async->second(std::move(request));
                reply = Response(answer.status, ReasonOf(answer.status), answer.resource.contentType,
                                 answer.resource.body, !isHead);
            } else if (reply.empty()) {
                deadline.cancel();
                co_return;
            }
        }
    }
    // The buffer only refers to `reply`, which therefore has to live until the write completes.
    co_await asio::async_write(socket, asio::buffer(reply), net::kAsTuple);
    asio::error_code ignored;
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    deadline.cancel();
}

}  // namespace server::http
