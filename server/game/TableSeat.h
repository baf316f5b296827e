#pragma once

// A seat of a table (shared by the table's source files; not part of its interface).

#include <optional>
#include <string>

#include "server/game/Table.h"

namespace server::game {

struct Table::Seat {
    enum class Kind : uint8_t {
        kEmpty,
        kArriving,  // a user took it; the account's details are loading, so it is not shown yet
        kHuman,
        kBot,
    };
    Kind kind = Kind::kEmpty;
    std::string name;
    std::string nick;
    int avatar = 0;
    int64_t accountId = 0;
    int32_t userId = 0;  // the login in the seat; 0 while the player is away
    bool isAdmin = false;
    // Left, removed or unable to pay during the game: the slot shows empty from then on.
    bool gone = false;
    // Left the room during the game: the next tick tells a drop from a departure.
    std::optional<Clock::time_point> leftAt;
    int32_t leftUserId = 0;
    int64_t feePaise = 0;
    // The seed the client sent for the dice (32 hex digits), empty when it sent none.
    std::string clientSeed;
};

}  // namespace server::game
