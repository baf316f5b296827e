#pragma once

// A small HTTP/1.1 server for the web side of the local setup: GET and HEAD of fixed resources, one request
// per connection (Connection: close). Runs on the network thread's io_context.

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/gameserver/Expected.h"

namespace server::http {

struct Resource {
    std::string contentType;
    std::string body;
};

class HttpServer {
  public:
    explicit HttpServer(asio::io_context& io);
    ~HttpServer();

    // Serves `resource` at `path` ("/health"); replaces an earlier one.
    void Add(const std::string& path, Resource resource);
    gs::Expected<uint16_t, std::string> Listen(const std::string& bind, uint16_t port);
    uint16_t Port() const { return port_; }
    void Close();

  private:
    asio::awaitable<void> AcceptLoop();
    asio::awaitable<void> Serve(asio::ip::tcp::socket socket);

    asio::io_context& io_;
    asio::ip::tcp::acceptor acceptor_;
    uint16_t port_ = 0;
    bool closed_ = false;
    std::unordered_map<std::string, std::shared_ptr<const Resource>> resources_;
};

}  // namespace server::http
