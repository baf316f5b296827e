#pragma once

// One Ludo table from the first arrival to the result: seats and the waiting count, bots for empty seats,
// the entry fees, turns with their clock, rolls, moves, missed turns and removals, the game clock, the
// result with prizes, and players who drop and come back. The rules themselves are the rules engine's
// (rules::Game); the table drives it from the players' requests and the clock, and tells the room what to
// send through its TableHost. Time comes in with every call (a manual clock in tests).
//
// What players do arrives as user variables, as the client sets them: "dd" asks for a roll, "Token" and
// "user" name the token to move, "turnOver" (with "turnId" and "turnOverPlayer") hands the turn back. A
// request that is out of turn, malformed or not allowed is logged and changes nothing.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/game/GameSettings.h"
#include "server/game/TableHost.h"
#include "server/game/rules/CommittedDice.h"
#include "server/game/rules/Game.h"
#include "server/game/rules/SeededRandom.h"

namespace server::game {

enum class TablePhase {
    kWaiting,   // seats fill while the count runs
    kStarting,  // the entry fees are being taken
    kPlaying,
    kOver,    // the result is out (or being paid); the room closes soon
    kClosed,  // no game (gave up or failed); the room closes soon
};

// `count` names for a table's bots: from `names` in turn starting at `first`, none equal to another or to one
// in `taken` (the people's nicknames at the table); when the list runs out, a name gets a number ("Robo
// Raja 2").
std::vector<std::string> DistinctBotNames(const std::vector<std::string>& names, size_t count, size_t first,
                                          const std::vector<std::string>& taken);

class Table {
  public:
    static constexpr int kSlots = ludo::rules::kSlotCount;

    Table(TableConfig config, const GameSettings& settings, TableHost& host, ludo::rules::FaceSource& dice,
          uint64_t botSeed, Clock::time_point now);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // ---- Inputs ----
    // A user joined the room (userId: this login; accountId 0 for an anonymous session).
    void OnJoin(int32_t userId, const std::string& name, int64_t accountId, Clock::time_point now);
    void OnLeave(int32_t userId, const std::string& name, Clock::time_point now);
    // The answer to TableHost::LoadProfile; nothing when the account could not be read.
    void OnProfile(const std::string& name, std::optional<Profile> profile, Clock::time_point now);
    // An extension request of a member.
    void OnRequest(const std::string& name, const std::string& cmd, const gs::Params& params, Clock::time_point now);
    // A member changed its user variables: `vars` are all of them now, `changed` the names set.
    void OnVariables(const std::string& name, const gs::Params& vars, const std::vector<std::string>& changed,
                     Clock::time_point now);
    void OnFeesCollected(std::vector<FeeOutcome> outcomes, Clock::time_point now);
    void OnPaidOut(bool ok, Clock::time_point now);
    void Tick(Clock::time_point now);
    // Lets a user take a seat at an admitted-only table (private tables, contests).
    void Admit(const std::string& name);
    // The room is going away: fees that are held are given back.
    void OnRoomRemoved();

    // ---- Queries ----
    TablePhase phase() const { return phase_; }
    const TableConfig& config() const { return config_; }
    const ludo::rules::Game* game() const { return game_ ? &*game_ : nullptr; }
    // The slot of a seated player (waiting, playing or away), -1 when none.
    int SlotOf(const std::string& name) const;
    // True while the game runs and `name` still holds a seat in it (connected or not): a player who comes
    // back may take that seat again.
    bool HoldsSeatInPlay(const std::string& name) const;
    bool IsBot(int slot) const;
    // People with a seat (arrived and shown), and seats free for more.
    int HumanCount() const;
    int FreeSeats() const;
    // The "Info" parameters as the player in `viewerSlot` sees them (-1: a spectator, shown slot 0's view).
    gs::Params InfoFor(int viewerSlot) const;
    // The committed dice of this table; null when the table was given other dice (tests).
    const ludo::rules::CommittedDice* committedDice() const { return committed_; }

  private:
    struct Seat;
    enum class Step { kNone, kTurn, kHandBack };

    // Seating (Table.cpp).
    void SeatNewcomer(int32_t userId, const std::string& name, int64_t accountId, Clock::time_point now);
    void Refuse(const std::string& name, const std::string& message);
    void EndWait(Clock::time_point now);
    void GiveUp(Clock::time_point now);
    void Start(Clock::time_point now);
    void BeginGame(Clock::time_point now);
    // Begins the game once every person's dice seed is in, or when the wait for them is over.
    void BeginWhenSeeded(Clock::time_point now);
    bool SeedsComplete() const;
    void FailStart(Clock::time_point now);
    void ClassifyLeavers(Clock::time_point now);
    void Finish(Clock::time_point now);
    void SubmitPayout();
    void SendResult(Clock::time_point now);
    void CloseSoon(Clock::time_point now, int seconds);
    void SendInfoToAll();
    void SendWaitCount(int count, bool botsActive);
    std::vector<std::string> People() const;

    // Turns (TableTurns.cpp).
    void BeginTurn(Clock::time_point now);
    void SendTurnStatus(Clock::time_point now);
    void TickTurn(Clock::time_point now);
    void TryRoll(const std::string& name, std::optional<int> chosenFace, Clock::time_point now);
    void AfterRoll(int slot, int turnId, int rollNumber, const ludo::rules::Events& events, Clock::time_point now);
    void TryMove(const std::string& name, const gs::Params& vars, Clock::time_point now);
    void AfterMove(int slot, const ludo::rules::Events& events, Clock::time_point now);
    void TryTurnOver(const std::string& name, const gs::Params& vars, Clock::time_point now);
    void MissTurn(Clock::time_point now);
    void BotAct(Clock::time_point now);
    void RemoveFromGame(int slot, Clock::time_point now);
    // Frames for the engine's events; returns true when the game ended.
    bool Announce(const ludo::rules::Events& events, Clock::time_point now);
    void HandBack(int slot, bool awaitClient, bool afterMove, int turnId, Clock::time_point now);
    void SetMoveCounts(int slot, int turnId);
    void RefuseRequest(const std::string& name, const std::string& what) const;
    void OfferClientSeed(const std::string& name, const std::string& seed);
    // The number of the roll `slot` is about to make (ninja: its next dealt die); -1 without committed dice.
    int NextRollNumber(int slot) const;

    // The replay's record (TableRecord.cpp): seats at the start, what each action did, the result.
    void RecordStart();
    void Record(const ludo::rules::Events& events, int rollNumber = -1);
    void SaveRecord();

    // Frames (TableFrames.cpp).
    gs::Params WinnerFrame() const;
    // The dice's commitment, and the seeds once fixed, as "Info" and "CollectBoot" carry them.
    void AddDiceKeys(gs::Params& params) const;
    std::string TokenDataJson(int slot, int viewerSlot) const;
    bool IsShown(int slot) const;

    TableConfig config_;
    const GameSettings& settings_;
    TableHost& host_;
    ludo::rules::FaceSource& dice_;
    ludo::rules::CommittedDice* committed_ = nullptr;
    ludo::rules::SeededRandom botRandom_;
    std::array<std::unique_ptr<Seat>, kSlots> seats_;
    std::vector<int> slotOrder_;  // the slots in the order they are handed out
    TablePhase phase_ = TablePhase::kWaiting;
    Clock::time_point waitEndsAt_;
    int lastWaitCount_ = -1;
    Clock::time_point closeAt_{};
    bool closing_ = false;

    std::optional<ludo::rules::Game> game_;
    bool feesHeld_ = false;  // fees are in the pot and not yet paid out or refunded
    // The fees are taken and the game waits for the seeds of clients that just sat down.
    std::optional<Clock::time_point> seedsDueAt_;
    std::vector<FeeOutcome> fees_;

    // The turn in progress.
    Step step_ = Step::kNone;
    int turnSlot_ = -1;
    Clock::time_point deadline_{};
    int lastCounter_ = -1;
    std::optional<Clock::time_point> botActAt_;
    // Hand-back: the mover's "turnOver" is awaited until deadline_.
    bool awaitTurnOver_ = false;
    bool strictTurnId_ = false;
    int handBackTurnId_ = 0;
    bool infoDirty_ = false;  // the players' boards need a full state at the next turn

    // The replay's events so far, JSON objects in order (bounded: a game has a few thousand).
    std::vector<std::string> recorded_;

    // The game clock.
    std::optional<Clock::time_point> gameEndsAt_;
    int lastTimerSent_ = -1;

    // The result.
    std::array<int, kSlots> places_{};
    std::array<int64_t, kSlots> prizes_{};
    PayoutJob payout_;
    int payoutTries_ = 0;
    bool payoutInFlight_ = false;
    std::optional<Clock::time_point> retryPayoutAt_;
};

// The name of a mode as "gameType" and the waiting screen show it ("Classic", "Score", ...).
const char* ModeTitle(ludo::rules::Mode mode);

}  // namespace server::game
