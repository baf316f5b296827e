#pragma once

// A small HTTP/1.1 server for the web side of the local setup: GET and HEAD of fixed resources, one request
// per connection (Connection: close). Runs on the network thread's io_context.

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

// A GET whose answer is computed: its path and its query's fields, decoded.
struct Request {
    std::string path;
    std::map<std::string, std::string> query;
};
struct Reply {
    int status = 200;  // 200, 400, 404 or 409
    Resource resource;
};
using Handler = std::function<Reply(const Request&)>;

class HttpServer {
  public:
    explicit HttpServer(asio::io_context& io);
    ~HttpServer();

    // Serves `resource` at `path` ("/health"); replaces an earlier one.
    void Add(const std::string& path, Resource resource);
    // Answers GETs of `path` with `handler`, on the network thread; replaces an earlier one.
    void Handle(const std::string& path, Handler handler);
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
};

}  // namespace server::http
