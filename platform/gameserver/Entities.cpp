/*
 * Answers membership questions from two lists: the room's users and each user's own role entries.
 * The room's player and spectator lists join them by asking every user about the room's id, so
 * both must agree for a user to show up.
 */
#include "platform/gameserver/Entities.h"

#include <algorithm>

namespace gs {

bool User::IsPlayerInRoom(int32_t roomId) const {
    return std::any_of(roles_.begin(), roles_.end(), [&](const auto& r) { return r.first == roomId && r.second; });
}

// Not the negation of IsPlayerInRoom: with roles_ {(3, true), (7, false)}, both return false for
// room 5.
bool User::IsSpectatorInRoom(int32_t roomId) const {
    return std::any_of(roles_.begin(), roles_.end(), [&](const auto& r) { return r.first == roomId && !r.second; });
}

std::vector<UserPtr> Room::PlayerList() const {
    std::vector<UserPtr> out;
    for (const UserPtr& u : users_) {
        if (u->IsPlayerInRoom(id_)) {
            out.push_back(u);
        }
    }
    return out;
}

// Keeps the order of users_; a user without a role entry for this room appears in neither list.
std::vector<UserPtr> Room::SpectatorList() const {
    std::vector<UserPtr> out;
    for (const UserPtr& u : users_) {
        if (u->IsSpectatorInRoom(id_)) {
            out.push_back(u);
        }
    }
    return out;
}

UserPtr Room::GetUserById(int32_t id) const {
    auto it = std::find_if(users_.begin(), users_.end(), [&](const UserPtr& u) { return u->Id() == id; });
    return it == users_.end() ? nullptr : *it;
}

UserPtr Room::GetUserByName(std::string_view name) const {
    auto it = std::find_if(users_.begin(), users_.end(), [&](const UserPtr& u) { return u->Name() == name; });
    return it == users_.end() ? nullptr : *it;
}

std::string Describe(const Room& room) {
    return "[Room: " + room.Name() + ", Id: " + std::to_string(room.Id()) + ", Group: " + room.GroupId() + "]";
}

std::string Describe(const User& user) {
    return "[User: " + user.Name() + ", Id: " + std::to_string(user.Id()) + (user.IsItMe() ? ", isItMe: true]" : "]");
}

}  // namespace gs
