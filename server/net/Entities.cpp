/*
 * Answers questions about a room's members and held seats by scanning its containers on each call,
 * so no separate counter has to be kept in step with them. It also builds the objects that
 * describe rooms and users to clients, and ToWire takes its player and spectator numbers from the
 * same counts.
 */
#include "server/net/Entities.h"

#include <algorithm>

#include "server/net/RoomContextImpl.h"
#include "server/net/RoomExtension.h"

namespace server::net {

bool User::HasJoined(int32_t roomId) const {
    return std::find(joined_.begin(), joined_.end(), roomId) != joined_.end();
}

// Defined here, where RoomContextImpl and RoomExtension are complete types, because unique_ptr
// needs the full type to delete its object.
Room::Room() = default;
Room::~Room() = default;

int Room::PlayerCount() const {
    return static_cast<int>(std::count_if(members_.begin(), members_.end(), [](const Member& m) { return m.player; }));
}

int Room::SpectatorCount() const { return static_cast<int>(members_.size()) - PlayerCount(); }

// Expired holds may still be in the map, so each is checked against now; one expiring exactly at
// now no longer counts.
int Room::HeldSeats(Clock::time_point now) const {
    return static_cast<int>(std::count_if(holds_.begin(), holds_.end(), [&](const auto& h) { return h.second > now; }));
}

bool Room::HoldsSeatFor(const std::string& userName, Clock::time_point now) const {
    auto it = holds_.find(userName);
    return it != holds_.end() && it->second > now;
}

const Member* Room::FindMember(int32_t userId) const {
    // The result points into members_, so a later join or leave can invalidate it.
    auto it = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.user->Id() == userId; });
    return it == members_.end() ? nullptr : &*it;
}

gs::Params Room::ToWire() const {
    gs::Params room;
    room.SetInt("id", id_)
        .SetUtfString("n", spec_.name)
        .SetUtfString("g", spec_.group)
        .SetBool("game", spec_.isGame)
        .SetInt("max", spec_.maxUsers)
        .SetInt("uc", PlayerCount())
        .SetInt("sc", SpectatorCount())
        .SetParams("vars", vars_);
    return room;
}

gs::Params UserToWire(const User& user, bool player) {
    gs::Params object;
    object.SetInt("id", user.Id())
        .SetUtfString("n", user.Name())
        .SetBool("pl", player)
        .SetParams("vars", user.Variables());
    return object;
}

}  // namespace server::net
