#pragma once

// The nodes of a cluster that share this store, and the money of games a node left running when it
// died. A node's games carry its name in their ids (GameIdPrefix); a game whose pot still holds money has
// not been paid out or refunded. Closing such a pot gives every purse back what the game took from it
// (the pot's net effect undone, one refund transaction per account), inside one write transaction that
// finds the pots open: so however many nodes try, and whenever, each pot is refunded once.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/Store.h"

namespace server::store {

// "game-NODE-" for a node's games ("game-" on a server that is no node of a cluster).
std::string GameIdPrefix(std::string_view node);

// A node name is 1 to 32 letters, digits or '_', starting with a letter, so that no node's game prefix
// is the start of another's.
bool IsValidNodeName(std::string_view node);

struct RefundedGame {
    std::string gameId;
    std::vector<int64_t> accounts;  // players given their fees back (not the house)
    int64_t paise = 0;              // taken out of the pot
};

// Refunds every open pot of the games whose ids start with `gamePrefix`; each refunded player also
// gets a notice with `message`. Inside the caller's transaction when one is open.
DbResult<std::vector<RefundedGame>> RefundOpenPots(Store& store, std::string_view gamePrefix,
                                                   std::string_view message, int64_t now);

struct NodeStart {
    int64_t number = 0;                 // the node's own number, kept across restarts
    int64_t epoch = 0;                  // this start's epoch (one more than the last start's)
    std::vector<RefundedGame> refunds;  // games of its earlier run
};

// A node starts: it is recorded as alive (with a number of its own on its first start) under a new
// epoch, the store's money is fenced with that registration (Ledger::SetFence), and the open pots of
// its own earlier run (a crash, a kill) are refunded.
DbResult<NodeStart> RegisterNode(Store& store, std::string_view node, std::string_view message,
                                                 int64_t now);

struct Reaping {
    bool claimed = false;  // false: another node had claimed the dead node already (or it restarted)
    std::vector<RefundedGame> games;
    std::string selfClaimed;  // not empty: the survivor itself no longer holds its registration (why)
};

// A survivor claims the dead node (one survivor wins the claim) and refunds its open pots, unless its
// own registration (the store's fence) has ended meanwhile.
DbResult<Reaping> ReapNode(Store& store, std::string_view deadNode, std::string_view byNode,
                           std::string_view message, int64_t now);

}  // namespace server::store

namespace server::store {

// Why the store's fenced node may no longer move money (claimed as dead, registered anew), or nothing.
DbResult<std::optional<std::string>> ClaimOnThisNode(Store& store);

// The nodes recorded as alive (not reaped), for a node that starts and must watch for their heartbeats.
DbResult<std::vector<std::string>> LiveNodes(Store& store);

}  // namespace server::store
