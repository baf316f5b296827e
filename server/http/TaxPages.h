#pragma once

// Printable tax statements on the web side: the zone renders a player's statement and puts it here
// under a random key; "/tax-statement?key=..." serves it for a while (the link is the only way to it,
// and it expires), so that the player can open and print it in a browser without signing in there.

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace server::http {

class HttpServer;

class TaxPages {
  public:
    static constexpr auto kLifetime = std::chrono::minutes(30);
    static constexpr std::size_t kMostPages = 512;

    void Mount(HttpServer& http);
    // Keeps the page and returns its key (32 hex digits).
    std::string Put(std::string html);

  private:
    struct Page {
        std::string html;
        std::chrono::steady_clock::time_point expires;
    };
    std::mutex mutex_;
    std::map<std::string, Page> pages_;
};

}  // namespace server::http
