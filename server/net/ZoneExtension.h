#pragma once

// The zone's extension: it decides logins and answers the zone-level extension requests (op 8 with "r" −1).
// Its coroutines run on the network thread; while one is suspended (e.g. on the store), the session's
// later frames wait, so each session's requests are handled one at a time and in order.

#include <asio/awaitable.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gameserver/Ops.h"
#include "platform/gameserver/Params.h"
#include "server/net/Entities.h"

namespace server::net {

struct LoginRequest {
    std::string zone;
    std::string userName;
    std::string password;
    gs::Params params;  // "p" of the login
};

struct LoginDecision {
    bool accepted = false;
    std::string error;  // login_error "e" when refused
    int32_t errorCode = gs::login_error::kRefused;
    std::string userName;  // the name as the server knows it (accepted only)
    bool guest = true;     // an anonymous session with the sign-in commands only
    int64_t accountId = 0;
    gs::Params extra;  // login_ok "p"
};

class ZoneExtension {
  public:
    virtual ~ZoneExtension() = default;
    virtual asio::awaitable<LoginDecision> OnLogin(LoginRequest request) = 0;
    // `user` stays valid while the coroutine runs only if it checks user->IsOnline() after each suspension.
    virtual asio::awaitable<void> OnRequest(std::shared_ptr<User> user, std::string cmd, gs::Params params) = 0;
    // The user logged out, disconnected or was taken over; called after it left its rooms.
    virtual void OnUserGone(User& /*user*/) {}
};

}  // namespace server::net
