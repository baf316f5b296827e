#pragma once

// The records of finished games for their replays. A record is the game's JSON with a version field
// ("v"), kept as it was written; each row also carries the version so that a listing can tell which
// records a reader understands without opening them. The store only keeps and finds records.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/Store.h"

namespace server::store {

struct ReplaySummary {
    std::string gameId;
    std::string mode;
    int version = 0;
    int64_t finishedAt = 0;
};

// Saves the record once (a repeated save of the same game changes nothing) with the accounts that played.
DbResult<void> SaveReplay(Store& store, std::string_view gameId, std::string_view mode, int version,
                          std::string_view record, const std::vector<int64_t>& accountIds, int64_t now);
// The account's games with a record, newest first.
DbResult<std::vector<ReplaySummary>> ReplaysOf(Store& store, int64_t accountId, int limit);
// The record of a game the account played in; nothing for another's game or an unknown id.
DbResult<std::optional<std::string>> ReplayRecordFor(Store& store, int64_t accountId, std::string_view gameId);

}  // namespace server::store
