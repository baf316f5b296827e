/*
 * Matches players to rooms: Place drops the entries of vanished rooms, scans kinds_ for a room
 * where the user already has a place or one with space left, and otherwise calls CreateRoom.
 * kinds_ is the shared record that CreateRoom fills, Place scans and KindOf reads, so rooms made
 * elsewhere are not considered. Seats held for players still on their way count as taken.
 */
#include "server/zone/QuickTables.h"

#include <vector>

namespace server::zone {

// Score, Quick, Turbo and Ninja each turn on one flag; a Classic table has all four false.
gs::Params TableRoomVariables(const TableKind& kind) {
    gs::Params vars;
    vars.SetDouble("ef", kind.table.boot)
        .SetInt("totalPlayer", kind.table.totalPlayer)
        .SetBool("it", kind.mode == TableMode::Score)
        .SetBool("iqm", kind.mode == TableMode::Quick)
        .SetBool("tm", kind.mode == TableMode::Turbo)
        .SetBool("nm", kind.mode == TableMode::Ninja);
    return vars;
}

// The result points into kinds_, so it must not be kept across a later Place, where Forget may
// erase the entry.
const TableKind* QuickTables::KindOf(int32_t roomId) const {
    auto it = kinds_.find(roomId);
    return it == kinds_.end() ? nullptr : &it->second;
}

void QuickTables::Forget() {
    std::erase_if(kinds_, [&](const auto& entry) { return zone_.FindRoom(entry.first) == nullptr; });
}

net::Room* QuickTables::Place(const net::User& user, const TableKind& kind) {
    // Has to come first: the loop below uses what FindRoom returns without a null test.
    Forget();
    const auto now = net::Clock::now();
    std::vector<net::Room*> candidates;
    net::Room* seated = nullptr;
    for (const auto& [id, roomKind] : kinds_) {
        net::Room* room = zone_.FindRoom(id);
        const bool mine = room->HoldsSeatFor(user.Name(), now) || room->FindMember(user.Id()) != nullptr;
        if (roomKind == kind && room->IsOpen()) {
            // Tested before the space check because the user's own seat is part of the room's
            // total: a full room can still be theirs.
            if (mine) {
                seated = room;
            } else if (room->PlayerCount() + room->HeldSeats(now) < room->MaxUsers()) {
                // With 4 seats, 2 players and 1 held seat make 3, so one more fits.
                candidates.push_back(room);
            }
        } else if (mine && room->FindMember(user.Id()) == nullptr) {
            // A player sits at one table at a time: a seat held elsewhere is given up.
            zone_.ReleaseSeat(*room, user.Name());
        }
    }
    net::Room* room = seated;
    if (room == nullptr && !candidates.empty()) {
        // The fullest room first, so that tables start as soon as possible; the older one on a tie.
        room = candidates.front();
        for (net::Room* c : candidates) {
            int fill = c->PlayerCount() + c->HeldSeats(now);
            int best = room->PlayerCount() + room->HeldSeats(now);
            if (fill > best || (fill == best && c->Id() < room->Id())) {
                room = c;
            }
        }
    }
    if (room == nullptr) {
        room = CreateRoom(kind);
    }
    // A member needs no held seat; for anyone else the hold is requested again, even if one
    // exists.
    if (room != nullptr && room->FindMember(user.Id()) == nullptr) {
        zone_.HoldSeat(*room, user.Name(), seatHold_);
    }
    return room;
}

net::Room* QuickTables::CreateRoom(const TableKind& kind) {
    net::RoomSpec roomSpec;
    roomSpec.group = "default";
    roomSpec.isGame = true;
    roomSpec.maxUsers = kind.table.totalPlayer;
    roomSpec.maxSpectators = 0;
    roomSpec.variables = TableRoomVariables(kind);
    roomSpec.removeWhenEmpty = true;
    roomSpec.config.SetUtfString("mode", TableModeName(kind.mode))
        .SetDouble("boot", kind.table.boot)
        .SetDouble("commission", kind.table.commission)
        .SetInt("totalPlayer", kind.table.totalPlayer)
        .SetInt("totalWinPlayer", kind.table.totalWinPlayer);
    // Each try uses up a number, taken or not: if "ludo-7" exists, the next try is "ludo-8". A
    // free name for which the zone makes no room ends the search with null at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        roomSpec.name = "ludo-" + std::to_string(nextNumber_++);
        if (zone_.FindRoomByName(roomSpec.name) == nullptr) {
            net::Room* room = zone_.CreateRoom(roomSpec);
            if (room != nullptr) {
                kinds_[room->Id()] = kind;
            }
            return room;
        }
    }
    return nullptr;
}

}  // namespace server::zone
