#pragma once

// Quick-table matchmaking: seats a player at a game room of the group "default" for the asked kind of table.
// Players asking for the same kind share a room until it is full; then a new room opens. A placed player
// holds a seat for a while (settings: tables.seat_hold_seconds) so that the room waits for their join.

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "server/net/Zone.h"
#include "server/zone/TableCatalog.h"

namespace server::zone {

class QuickTables {
  public:
    QuickTables(net::Zone& zone, std::chrono::seconds seatHold) : zone_(zone), seatHold_(seatHold) {}

    // The room the user is to join (created when needed), or null when no room could be made.
    net::Room* Place(const net::User& user, const TableKind& kind);

    // The kind of a room this matchmaker made (nothing for other rooms).
    const TableKind* KindOf(int32_t roomId) const;

  private:
    net::Room* CreateRoom(const TableKind& kind);
    void Forget();

    net::Zone& zone_;
    std::chrono::seconds seatHold_;
    std::unordered_map<int32_t, TableKind> kinds_;  // room id → kind
    uint64_t nextNumber_ = 1;
};

// The room variables the lobby reads: "ef", "totalPlayer", "it", "iqm", "tm", "nm".
gs::Params TableRoomVariables(const TableKind& kind);

}  // namespace server::zone
