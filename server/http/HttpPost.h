#pragma once

// One HTTP/1.1 POST to an "http://host:port/path" address, for the web side's outgoing calls (the sandbox
// gateway's notifications). Bounded in time: connecting, writing and reading the answer together take at
// most `timeout`. Runs on the caller's executor.

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace server::http {

struct PostAnswer {
    int status = 0;  // 0 when no answer came (bad address, refused, timed out)
    std::string body;
};

asio::awaitable<PostAnswer> Post(asio::io_context& io, std::string url,
                                 std::vector<std::pair<std::string, std::string>> headers, std::string body,
                                 std::chrono::milliseconds timeout);

}  // namespace server::http
