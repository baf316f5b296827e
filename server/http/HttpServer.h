#pragma once

// A small HTTP/1.1 server for the web side of the local setup: GET and HEAD of fixed resources and of
// computed pages, POSTs with a small body to handlers that take them, one request per connection
// (Connection: close). Runs on the network thread's io_context.

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/gameserver/Expected.h"

namespace server::http {

struct Resource {
    std::string contentType;
    std::string body;
};

// A request whose answer is computed: its path and its query's fields, decoded; for a POST also its
// headers (names in lower case) and its body.
struct Request {
    std::string path;
    std::map<std::string, std::string> query;
    std::string method = "GET";
    std::map<std::string, std::string> headers;
    std::string body;
};
struct Reply {
    int status = 200;  // 200, 400, 401, 404, 405, 409, 413 or 503
    Resource resource;
};
using Handler = std::function<Reply(const Request&)>;
// A handler that may wait (for the store, say) before it answers; it also receives POSTs.
using AsyncHandler = std::function<asio::awaitable<Reply>(Request)>;

// The largest POST body a handler is given; a longer one is answered 413.
inline constexpr size_t kMaxRequestBody = 16384;

class HttpServer {
  public:
    explicit HttpServer(asio::io_context& io);
    ~HttpServer();

    // Serves `resource` at `path` ("/health"); replaces an earlier one.
    void Add(const std::string& path, Resource resource);
    // Answers GETs of `path` with `handler`, on the network thread; replaces an earlier one.
    void Handle(const std::string& path, Handler handler);
    // Answers GETs and POSTs of `path` with `handler`, on the network thread; replaces an earlier one.
    void HandleAsync(const std::string& path, AsyncHandler handler);
    asio::io_context& Io() { return io_; }
    gs::Expected<uint16_t, std::string> Listen(const std::string& bind, uint16_t port);
    uint16_t Port() const { return port_; }
    void Close();

  private:
    asio::awaitable<void> AcceptLoop();
    asio::awaitable<void> Serve(asio::ip::tcp::socket socket);
    std::string AnswerTo(const std::string& method, const std::string& target);

    asio::io_context& io_;
    asio::ip::tcp::acceptor acceptor_;
    uint16_t port_ = 0;
    bool closed_ = false;
    std::unordered_map<std::string, std::shared_ptr<const Resource>> resources_;
    std::unordered_map<std::string, Handler> handlers_;
    std::unordered_map<std::string, AsyncHandler> asyncHandlers_;
};

}  // namespace server::http
