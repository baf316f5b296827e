#pragma once

// Where the tables that players reach by name live, for every node that shares this store: a private
// table's code and the node that hosts it (codes are unique across the nodes), the home node of each
// contest start (claimed once, by the first node that seats a player) and the players who joined it.
// A single server keeps them too, under the node name "". Every function runs on the store's thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/Store.h"

namespace server::store {

// Records `code` for the room `room` on `node`; false when the code is taken (by any node).
DbResult<bool> ClaimPrivateCode(Database& db, std::string_view code, std::string_view node, std::string_view room,
                                int64_t now);
// The node that hosts the private table of `code`, or nothing when no table has it.
DbResult<std::optional<std::string>> PrivateCodeHome(Database& db, std::string_view code);
DbResult<void> ForgetPrivateCode(Database& db, std::string_view code);

// The home of the contest start `instance` (its lower-case key) starting at `startAt`: the node recorded
// for it, or `node` when none is (then recorded), or when the recorded node has been reaped as dead (its
// entries are dropped with it: their rooms went with that node). One write transaction decides, so two
// nodes asking at once get the same answer. Starts older than a day are cleared on the way.
DbResult<std::string> ClaimContestHome(Store& store, std::string_view instance, int64_t startAt, std::string_view node,
                                       int64_t now);
// Records that `username` joined the contest start (once).
DbResult<void> AddContestEntry(Database& db, std::string_view instance, std::string_view username, int64_t now);
// Who joined the contest start, in the order they joined.
DbResult<std::vector<std::string>> ContestEntries(Database& db, std::string_view instance);

// A node (re)starts with no tables: the codes and contest starts it recorded before are forgotten.
DbResult<void> ForgetTablesOf(Store& store, std::string_view node);

}  // namespace server::store
