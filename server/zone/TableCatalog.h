#pragma once

// What the lobby is told at run time ("atd"): the five table lists, the outbound links, the money limits
// and the share text, taken from the settings. Also answers which published table a join request names.

#include <optional>
#include <string>

#include "platform/gameserver/Params.h"
#include "server/Settings.h"

namespace server::zone {

// One kind of quick table: a published table of one mode.
struct TableKind {
    TableMode mode = TableMode::Classic;
    TableSetting table;

    friend bool operator==(const TableKind& a, const TableKind& b) {
        return a.mode == b.mode && a.table.boot == b.table.boot && a.table.commission == b.table.commission &&
               a.table.totalPlayer == b.table.totalPlayer && a.table.totalWinPlayer == b.table.totalWinPlayer;
    }
};

class TableCatalog {
  public:
    explicit TableCatalog(const Settings& settings);

    // The "atd" parameters: "cl", "sc", "qi", "t", "ni" (string arrays of table JSON), "link", "limit" and
    // "content" (JSON texts).
    const gs::Params& Published() const { return published_; }

    // The published table of that mode with exactly this fee and seat count, if any.
    std::optional<TableKind> Find(TableMode mode, double boot, int totalPlayer) const;

  private:
    Settings settings_;
    gs::Params published_;
};

// The JSON text of one table entry as the lists carry it.
std::string TableJson(TableMode mode, const TableSetting& table);

}  // namespace server::zone
