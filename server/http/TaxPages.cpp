#include "server/http/TaxPages.h"

#include <array>

#include "common/ludo/Crypto.h"
#include "server/http/HttpServer.h"

namespace server::http {

void TaxPages::Mount(HttpServer& http) {
    http.Handle("/tax-statement", [this](const Request& request) {
        Reply reply;
        const auto key = request.query.find("key");
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = key == request.query.end() ? pages_.end() : pages_.find(key->second);
        if (found == pages_.end() || found->second.expires < std::chrono::steady_clock::now()) {
            reply.status = 404;
            reply.resource = {"text/plain; charset=utf-8", "This statement link has expired. Open it again from the app.\n"};
            return reply;
        }
        reply.resource = {"text/html; charset=utf-8", found->second.html};
        return reply;
    });
}

std::string TaxPages::Put(std::string html) {
    std::array<uint8_t, 16> bytes{};
    ludo::crypto::RandomBytes(bytes);
    const std::string key = ludo::crypto::ToHex(bytes);
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = pages_.begin(); it != pages_.end();) it = it->second.expires < now ? pages_.erase(it) : std::next(it);
    while (pages_.size() >= kMostPages) {
        // The page that expires first goes.
        auto oldest = pages_.begin();
        for (auto it = pages_.begin(); it != pages_.end(); ++it)
            if (it->second.expires < oldest->second.expires) oldest = it;
        pages_.erase(oldest);
    }
    pages_[key] = Page{std::move(html), now + kLifetime};
    return key;
}

}  // namespace server::http
