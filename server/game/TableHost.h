#pragma once

// What a table needs from the room it runs in, and what it is made of. The table (Table.h) is the game
// flow alone; the host delivers its frames, changes user variables, keeps seats and does the money work on
// the store, answering later through the table's On... calls. Users are named by their user names.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gameserver/Params.h"
#include "server/game/rules/Rules.h"

namespace server::game {

using Clock = std::chrono::steady_clock;

// What kind of table a room holds; made from the room's configuration by the game service.
struct TableConfig {
    std::string roomName;  // for the log
    ludo::rules::Mode mode = ludo::rules::Mode::kClassic;
    int64_t bootPaise = 0;  // entry fee
    double commissionPercent = 0;
    int totalPlayer = 2;        // seats: 2 or 4
    int winners = 1;            // prize places
    int waitSeconds = 15;       // from the room's creation until the table starts or gives up
    bool startWhenFull = true;  // contests start at their time, not when full
    bool botsActive = true;
    int gameSeconds = 0;                    // game clock ("TournamentTimer"); 0 = none
    int movesPerPlayer = 0;                 // turbo and ninja
    std::vector<double> prizeSharePercent;  // per prize place, of the pool after commission
    std::vector<int64_t> fixedPrizesPaise;  // contests: prize per place instead of shares
    bool isPrivate = false;
    std::string code;  // private tables
    bool isContest = false;
    bool admittedOnly = false;  // only admitted users may sit (private tables, contests)
    std::vector<std::string> admitted;
    std::string gameId;  // the ledger's order id of the game's transactions
};

// The entry fee of one seat. accountId 0 is a bot's seat, staked by the house.
struct FeeCharge {
    std::string name;
    int64_t accountId = 0;
    int64_t paise = 0;
};
struct FeeOutcome {
    std::string name;
    int64_t accountId = 0;
    bool paid = false;
    int64_t fromDeposit = 0;  // where the fee came from, for an exact refund
    int64_t fromWinnings = 0;
    bool fenced = false;  // not paid because the store no longer takes this node's money (it was claimed)
};
struct PrizePayment {
    std::string name;
    int64_t accountId = 0;  // 0: a bot, whose prize goes back to the house
    int64_t paise = 0;
    int place = 0;
};
struct PayoutJob {
    std::string gameId;
    ludo::rules::Mode mode = ludo::rules::Mode::kClassic;
    std::vector<PrizePayment> prizes;  // every participant, prize 0 included
    int64_t housePaise = 0;            // commission and rounding; negative when the house tops up
};
struct RefundJob {
    std::string gameId;
    std::vector<FeeOutcome> fees;  // paid fees, back to the purses they came from (accountId 0: the house)
};

// The record of a finished game for its replay: JSON (version field "v"), the accounts that took part.
struct ReplayJob {
    std::string gameId;
    std::string mode;
    std::vector<int64_t> accountIds;
    std::string record;
};

// A player's account details as the table shows them.
struct Profile {
    std::string nickName;
    int avatar = 0;
    bool isAdmin = false;
};

class TableHost {
  public:
    virtual ~TableHost() = default;

    // extension_response to one user (nothing when the user is not in the room) or to every member.
    virtual void Send(const std::string& user, const std::string& cmd, const gs::Params& params) = 0;
    virtual void SendToRoom(const std::string& cmd, const gs::Params& params) = 0;
    // Sets variables on a member (everyone in the room sees them); nothing when the user is not in the room.
    virtual void SetUserVariables(const std::string& user, const gs::Params& vars) = 0;
    // True while this login (user id) is still in the zone.
    virtual bool IsLoggedIn(int32_t userId) const = 0;
    // Keeps a player's seat in the room while the player is away (the room is not removed meanwhile).
    virtual void HoldSeat(const std::string& user) = 0;
    virtual void ReleaseSeat(const std::string& user) = 0;
    // Takes a member out of the room, after the current call has returned.
    virtual void RemoveFromRoom(const std::string& user) = 0;
    // Whether matchmaking may still place players here.
    virtual void SetOpen(bool open) = 0;

    // Asynchronous work: each answers through the table (OnProfile, OnFeesCollected, OnPaidOut).
    virtual void LoadProfile(const std::string& user, int64_t accountId) = 0;
    virtual void CollectFees(std::string gameId, std::vector<FeeCharge> charges) = 0;
    virtual void PayOut(PayoutJob job) = 0;
    // Fire and forget: fees back to where they came from.
    virtual void Refund(RefundJob job) = 0;
    // Fire and forget: the finished game's record is kept for its replay.
    virtual void SaveReplay(ReplayJob /*job*/) {}

    // The table is done with the room; it may be removed.
    virtual void Close() = 0;
    // The game started with these people, or the wait ended without a game for them.
    virtual void OnGameStarted(const std::vector<std::string>& /*people*/) {}
    virtual void OnGaveUp(const std::vector<std::string>& /*people*/) {}
};

}  // namespace server::game
