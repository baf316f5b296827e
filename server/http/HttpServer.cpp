#include "server/http/HttpServer.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/read_until.hpp>
#include <asio/steady_timer.hpp>
#include <asio/streambuf.hpp>
#include <asio/write.hpp>
#include <exception>
#include <sstream>

#include "server/net/Await.h"
#include "server/net/Log.h"

namespace server::http {

namespace {

constexpr size_t kMaxRequestHead = 8192;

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

}  // namespace

HttpServer::HttpServer(asio::io_context& io) : io_(io), acceptor_(io) {}

HttpServer::~HttpServer() { Close(); }

void HttpServer::Add(const std::string& path, Resource resource) {
    resources_[path] = std::make_shared<const Resource>(std::move(resource));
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
    port_ = acceptor_.local_endpoint().port();
    asio::co_spawn(io_, AcceptLoop(), asio::detached);
    return port_;
}

void HttpServer::Close() {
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
            asio::steady_timer pause(io_, std::chrono::milliseconds(50));
            co_await pause.async_wait(net::kAsTuple);
            continue;
        }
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
    deadline.async_wait([&socket](asio::error_code ec) {
        if (!ec) {
            asio::error_code ignored;
            socket.close(ignored);
        }
    });
    asio::streambuf buffer(kMaxRequestHead);
    auto [ec, n] = co_await asio::async_read_until(socket, buffer, "\r\n\r\n", net::kAsTuple);
    std::string reply;
    if (ec) {
        if (ec != asio::error::not_found) {
            deadline.cancel();
            co_return;
        }
        reply = Response(431, "Request Header Fields Too Large", "text/plain", "too large\n", true);
    } else {
        std::istream head(&buffer);
        std::string method, target, version;
        head >> method >> target >> version;
        std::string path = target.substr(0, target.find('?'));
        const bool isHead = method == "HEAD";
        if (method != "GET" && !isHead) {
            reply = Response(405, "Method Not Allowed", "text/plain", "method not allowed\n", true);
        } else if (auto it = resources_.find(path); it != resources_.end()) {
            reply = Response(200, "OK", it->second->contentType, it->second->body, !isHead);
        } else {
            reply = Response(404, "Not Found", "text/plain", "not found\n", !isHead);
        }
    }
    co_await asio::async_write(socket, asio::buffer(reply), net::kAsTuple);
    asio::error_code ignored;
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    deadline.cancel();
}

}  // namespace server::http
