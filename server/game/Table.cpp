// The table's seats and phases: arrivals and departures, the waiting count, bots, the entry fees, the start
// of the game, the result and the close. Turns are in TableTurns.cpp, the frames in TableFrames.cpp.

#include "server/game/Table.h"

#include <algorithm>

#include "server/game/Prizes.h"
#include "server/game/TableSeat.h"
#include "server/game/TableTexts.h"
#include "server/net/Log.h"

namespace server::game {

using ludo::rules::Game;
using ludo::rules::GameSetup;
using ludo::rules::Mode;

namespace {

// Rounds up, so a countdown shows 1 until the end: 1 ms left gives 1, 1001 ms gives 2 and 2000 ms
// gives 2. It returns 0 once less than a millisecond is left.
int SecondsLeft(Clock::time_point now, Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
    return left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
}

}  // namespace

Table::Table(TableConfig config, const GameSettings& settings, TableHost& host, ludo::rules::FaceSource& dice,
             uint64_t botSeed, Clock::time_point now)
    : config_(std::move(config)),
      settings_(settings),
      host_(host),
      dice_(dice),
      committed_(dynamic_cast<ludo::rules::CommittedDice*>(&dice)),
      botRandom_(botSeed) {
    // Every slot has a Seat object from the start, also the slots a two-player table does not use.
    // A seat is emptied by assigning Seat{}, so the pointers can be followed without a null check.
    for (auto& seat : seats_) seat = std::make_unique<Seat>();
    // Two players sit opposite each other.
    slotOrder_ = config_.totalPlayer == 2 ? std::vector<int>{0, 2} : std::vector<int>{0, 1, 2, 3};
    // The wait runs from the table's creation, not from the first arrival.
    waitEndsAt_ = now + std::chrono::seconds(config_.waitSeconds);
}

Table::~Table() = default;

// Also finds seats still arriving, bots and players marked as gone, so callers have to check the
// kind themselves. Returns -1 for a name without a seat.
int Table::SlotOf(const std::string& name) const {
    for (int s = 0; s < kSlots; ++s) {
        if (seats_[s]->kind != Seat::Kind::kEmpty && seats_[s]->name == name) return s;
    }
    return -1;
}

bool Table::HoldsSeatInPlay(const std::string& name) const {
    if (phase_ != TablePhase::kStarting && phase_ != TablePhase::kPlaying) return false;
    const int slot = SlotOf(name);
    return slot >= 0 && seats_[slot]->kind == Seat::Kind::kHuman && !seats_[slot]->gone;
}

// The range test lets callers pass the -1 of SlotOf directly.
bool Table::IsBot(int slot) const { return slot >= 0 && slot < kSlots && seats_[slot]->kind == Seat::Kind::kBot; }

// Leaves out seats still arriving and players gone from the game. The slot is not range-checked
// and must be a valid index.
bool Table::IsShown(int slot) const {
    const Seat& seat = *seats_[slot];
    return (seat.kind == Seat::Kind::kHuman || seat.kind == Seat::Kind::kBot) && !seat.gone;
}

// A player who dropped but may come back still counts; only one marked as gone does not.
int Table::HumanCount() const {
    int n = 0;
    for (const auto& seat : seats_) n += seat->kind == Seat::Kind::kHuman && !seat->gone ? 1 : 0;
    return n;
}

// Looks only at the slots this table uses, so an empty two-player table has 2 free seats, not 4. A
// seat still arriving counts as taken.
int Table::FreeSeats() const {
    int n = 0;
    for (int slot : slotOrder_) n += seats_[slot]->kind == Seat::Kind::kEmpty ? 1 : 0;
    return n;
}

std::vector<std::string> Table::People() const {
    std::vector<std::string> names;
    for (const auto& seat : seats_) {
        if (seat->kind == Seat::Kind::kHuman && !seat->gone) names.push_back(seat->name);
    }
    return names;
}

// Keeps names unique. PrivateTables::Join compares the length of this list with the number of
// seats, so a name entered twice would use up the friend's place.
void Table::Admit(const std::string& name) {
    for (const std::string& n : config_.admitted) {
        if (n == name) return;
    }
    config_.admitted.push_back(name);
}

// ---- Arrivals and departures ----

void Table::OnJoin(int32_t userId, const std::string& name, int64_t accountId, Clock::time_point now) {
    // Known names are handled before the phase check, or a player reconnecting during a game would
    // be refused as a latecomer. A seat marked as gone falls through to the checks for newcomers.
    if (const int slot = SlotOf(name); slot >= 0) {
        Seat& seat = *seats_[slot];
        if (seat.kind == Seat::Kind::kArriving) {
            seat.userId = userId;  // a second login while the first one's details load
            return;
        }
        if (seat.kind == Seat::Kind::kHuman && !seat.gone) {
            // Back in the seat (a reconnect): the whole state, and the move counts when it is this player's move.
            seat.userId = userId;
            // Cancels a departure that the next tick would otherwise classify.
            seat.leftAt.reset();
            host_.Send(name, "Info", InfoFor(slot));
            if (phase_ == TablePhase::kPlaying && step_ == Step::kTurn && turnSlot_ == slot &&
                game_->phase() == ludo::rules::Phase::kMove) {
                SetMoveCounts(slot, handBackTurnId_);
            }
            net::LogInfo("room " + config_.roomName + ": " + name + " is back in slot " + std::to_string(slot));
            return;
        }
    }
    if (phase_ != TablePhase::kWaiting) return Refuse(name, text::kGameStarted);
    if (accountId == 0) return Refuse(name, text::kSignInFirst);
    if (config_.admittedOnly) {
        bool admitted = false;
        for (const std::string& n : config_.admitted) admitted = admitted || n == name;
        if (!admitted) return Refuse(name, text::kNotInvited);
    }
    if (FreeSeats() == 0) return Refuse(name, text::kRoomFull);
    SeatNewcomer(userId, name, accountId, now);
}

// The seat is reserved as kArriving while the profile loads, so nobody else can take it; OnProfile
// then confirms or frees it. Slots fill in the order of slotOrder_, so a two-player table seats
// slot 0 and then slot 2.
void Table::SeatNewcomer(int32_t userId, const std::string& name, int64_t accountId, Clock::time_point /*now*/) {
    for (int slot : slotOrder_) {
        Seat& seat = *seats_[slot];
        if (seat.kind != Seat::Kind::kEmpty) continue;
        seat = Seat{};
        seat.kind = Seat::Kind::kArriving;
        seat.name = name;
        seat.accountId = accountId;
        seat.userId = userId;
        host_.LoadProfile(name, accountId);
        return;
    }
}

// The answer may come after the player left or after the wait ended and the seat was emptied. Only
// a seat that is still arriving is completed.
void Table::OnProfile(const std::string& name, std::optional<Profile> profile, Clock::time_point now) {
    const int slot = SlotOf(name);
    if (slot < 0 || seats_[slot]->kind != Seat::Kind::kArriving) return;
    Seat& seat = *seats_[slot];
    if (!profile || phase_ != TablePhase::kWaiting) {
        seat = Seat{};
        return Refuse(name, profile ? text::kGameStarted : text::kTryAgain);
    }
    seat.kind = Seat::Kind::kHuman;
    seat.nick = profile->nickName.empty() ? name : profile->nickName;
    seat.avatar = profile->avatar;
    seat.isAdmin = profile->isAdmin;
    net::LogInfo("room " + config_.roomName + ": " + name + " takes slot " + std::to_string(slot));
    SendInfoToAll();
    host_.SendToRoom("joined", gs::Params());
    lastWaitCount_ = -1;  // the newcomer gets the count at the next tick
    if (config_.startWhenFull && FreeSeats() == 0) {
        // FreeSeats counts an arriving seat as taken, so a full table may still be waiting for a
        // profile. The start is then left to the OnProfile call that completes the last seat.
        bool arriving = false;
        for (const auto& s : seats_) arriving = arriving || s->kind == Seat::Kind::kArriving;
        if (!arriving) Start(now);
    }
}

// The reason is sent before the removal, while the player is still in the room to receive it.
void Table::Refuse(const std::string& name, const std::string& message) {
    gs::Params info;
    info.SetBool("status", false).SetUtfString("message", message);
    host_.Send(name, "Info", info);
    host_.RemoveFromRoom(name);
    net::LogInfo("room " + config_.roomName + ": no seat for " + name + " (" + message + ")");
}

void Table::OnLeave(int32_t userId, const std::string& name, Clock::time_point now) {
    const int slot = SlotOf(name);
    // A departure of an older login is ignored once a newer one has the seat: if the seat now
    // belongs to user 12, the leaving of user 11 must not empty it.
    if (slot < 0 || seats_[slot]->userId != userId) return;
    Seat& seat = *seats_[slot];
    switch (phase_) {
        case TablePhase::kWaiting:
            // No fee has been taken yet, so the seat is free for others at once.
            seat = Seat{};
            SendInfoToAll();
            break;
        case TablePhase::kStarting:
        case TablePhase::kPlaying:
            // Kept until the next tick tells a drop (the login is gone: the player may come back) from a
            // player who left the table on purpose.
            seat.userId = 0;
            seat.leftAt = now;
            // userId is cleared to stop Info frames to this login, so the id is kept here for
            // ClassifyLeavers to ask the host about.
            seat.leftUserId = userId;
            if (!seat.gone) host_.HoldSeat(name);
            break;
        case TablePhase::kOver:
        case TablePhase::kClosed:
            // The seat itself stays, because the result still refers to its player.
            seat.userId = 0;
            break;
    }
}

// Runs at each tick of a game in play. A departure during kStarting therefore keeps its mark until
// the first tick after the game has begun.
void Table::ClassifyLeavers(Clock::time_point now) {
    for (int slot = 0; slot < kSlots; ++slot) {
        Seat& seat = *seats_[slot];
        if (!seat.leftAt || seat.gone) continue;
        // Cleared first, so each departure is judged only once. A dropped player keeps the seat
        // without a further check here.
        seat.leftAt.reset();
        if (host_.IsLoggedIn(seat.leftUserId)) {
            net::LogInfo("room " + config_.roomName + ": " + seat.name + " left the game");
            host_.ReleaseSeat(seat.name);
            RemoveFromGame(slot, now);
            // Once a removal has taken the table out of play, the remaining leavers must not be
            // removed from a finished game.
            if (phase_ != TablePhase::kPlaying) return;
        } else {
            net::LogInfo("room " + config_.roomName + ": " + seat.name + " dropped; the seat waits");
        }
    }
}

// ---- Time ----

void Table::Tick(Clock::time_point now) {
    switch (phase_) {
        case TablePhase::kWaiting: {
            const int count = SecondsLeft(now, waitEndsAt_);
            // Checked before the count is sent, so the zero comes from Start or GiveUp and not
            // from here.
            if (count == 0) return EndWait(now);
            // Ticks may come more often than once a second; a frame goes out only when the rounded
            // count changes.
            if (count != lastWaitCount_ && HumanCount() > 0) {
                lastWaitCount_ = count;
                SendWaitCount(count, config_.botsActive);
            }
            return;
        }
        case TablePhase::kStarting:
            // The deadline is set only while seeds are awaited. Without it the table is waiting
            // for OnFeesCollected, and a tick has nothing to do.
            if (seedsDueAt_) BeginWhenSeeded(now);
            return;
        case TablePhase::kPlaying:
            ClassifyLeavers(now);
            // ClassifyLeavers may have ended the game, and then neither the timer nor the turn may
            // run.
            if (phase_ != TablePhase::kPlaying) return;
            if (gameEndsAt_) {
                const int left = SecondsLeft(now, *gameEndsAt_);
                if (left != lastTimerSent_) {
                    lastTimerSent_ = left;
                    gs::Params timer;
                    timer.SetInt("time", left);
                    host_.SendToRoom("TournamentTimer", timer);
                }
                // Time is up: the rules engine closes the game, and its last events are recorded
                // and announced before Finish reads the places. The return keeps TickTurn away
                // from the finished game.
                if (left == 0) {
                    ludo::rules::Events events;
                    game_->EndNow(events);
                    Record(events);
                    Announce(events, now);
                    return Finish(now);
                }
            }
            return TickTurn(now);
        case TablePhase::kOver:
            // Set by OnPaidOut after a failed payout. It is cleared before the new attempt, so
            // each failure leads to one retry.
            if (retryPayoutAt_ && now >= *retryPayoutAt_) {
                retryPayoutAt_.reset();
                SubmitPayout();
                return;
            }
            [[fallthrough]];
        case TablePhase::kClosed:
            if (closing_ && now >= closeAt_) {
                // Cleared before the call, so the host is asked to close only once however many
                // ticks follow.
                closing_ = false;
                host_.Close();
            }
            return;
    }
}

// A later call replaces the earlier deadline. With 0 seconds the table closes at the next tick.
void Table::CloseSoon(Clock::time_point now, int seconds) {
    closing_ = true;
    closeAt_ = now + std::chrono::seconds(seconds);
}

// ---- From the wait to the game ----

void Table::SendWaitCount(int count, bool botsActive) {
    // Reckoned for a full table, whoever has arrived so far. With a fee of 2500 paise, two players
    // and a commission of 10 percent, the pot is 5000 and the prize shown is 4500 paise, sent as
    // 45.0.
    const int64_t pot = config_.bootPaise * config_.totalPlayer;
    int64_t win = PrizePool(pot, config_.commissionPercent);
    if (!config_.fixedPrizesPaise.empty()) {
        win = 0;
        for (int64_t p : config_.fixedPrizesPaise) win += p;
    }
    gs::Params wait;
    wait.SetInt("Count", count)
        .SetDouble("boot", static_cast<double>(config_.bootPaise) / 100.0)
        .SetDouble("win", static_cast<double>(win) / 100.0)
        .SetInt("totalPlayer", config_.totalPlayer)
        .SetUtfString("gameType", ModeTitle(config_.mode))
        .SetBool("botsActive", botsActive);
    host_.SendToRoom("WaitCounter", wait);
}

void Table::EndWait(Clock::time_point now) {
    for (auto& seat : seats_) {
        if (seat->kind != Seat::Kind::kArriving) continue;
        // Copied, because emptying the seat would wipe the name that Refuse still needs.
        const std::string name = seat->name;
        *seat = Seat{};
        Refuse(name, text::kGameStarted);
    }
    const int humans = HumanCount();
    // Without a human there is no game, even if bots could fill the table, and nobody to send a
    // count to.
    if (humans == 0) {
        phase_ = TablePhase::kClosed;
        host_.SetOpen(false);
        host_.OnGaveUp({});
        return CloseSoon(now, 0);
    }
    // Seats whose profile did not arrive in time were emptied above, so bots may take them too.
    const int bots = config_.botsActive ? FreeSeats() : 0;
    if (humans + bots < 2) return GiveUp(now);
    int botNumber = 0;
    std::vector<std::string> people;
    for (const auto& seat : seats_) {
        if (seat->kind == Seat::Kind::kHuman) people.push_back(seat->nick);
    }
    // The nicks of the seated people are passed as taken, so no bot shares a name with a player.
    // The lower bound of 1 keeps the random range from being empty when no names are configured.
    const std::vector<std::string> botNames = DistinctBotNames(
        settings_.botNames, static_cast<size_t>(std::max(bots, 0)),
        botRandom_.Below(static_cast<uint32_t>(std::max<size_t>(settings_.botNames.size(), 1))), people);
    for (int slot : slotOrder_) {
        Seat& seat = *seats_[slot];
        if (seat.kind != Seat::Kind::kEmpty || botNumber >= bots) continue;
        seat = Seat{};
        seat.kind = Seat::Kind::kBot;
        // The slot number makes the name unique at the table, which OnFeesCollected relies on when
        // it matches outcomes to seats by name.
        seat.name = "BOT" + std::to_string(slot);
        seat.nick = botNames[static_cast<size_t>(botNumber)];
        seat.avatar = static_cast<int>(botRandom_.Below(8));
        ++botNumber;
    }
    Start(now);
}

// Walks the names in a circle from `first` and appends the round number from the second round on.
// With names Ann and Bob, count 3, first 1 and Ann taken, it gives "Bob", "Bob 2" and "Ann 2".
// Each round brings new names, so the loop ends even when more are wanted than configured.
std::vector<std::string> DistinctBotNames(const std::vector<std::string>& names, size_t count, size_t first,
                                          const std::vector<std::string>& taken) {
    std::vector<std::string> picked;
    std::vector<std::string> used = taken;
    auto free = [&used](const std::string& name) { return std::find(used.begin(), used.end(), name) == used.end(); };
    const std::vector<std::string> pool = names.empty() ? std::vector<std::string>{"Bot"} : names;
    for (size_t round = 1; picked.size() < count; ++round) {
        for (size_t i = 0; i < pool.size() && picked.size() < count; ++i) {
            const std::string& base = pool[(first + i) % pool.size()];
            const std::string name = round == 1 ? base : base + " " + std::to_string(round);
            if (free(name)) {
                picked.push_back(name);
                used.push_back(name);
            }
        }
    }
    return picked;
}

// Reached when the wait ends with too few players and before any fee is asked for, so there is
// nothing to refund. The five seconds leave clients time to show the outcome.
void Table::GiveUp(Clock::time_point now) {
    net::LogInfo("room " + config_.roomName + ": the wait ended without a game");
    host_.SetOpen(false);
    SendWaitCount(0, false);
    host_.OnGaveUp(People());
    phase_ = TablePhase::kClosed;
    CloseSoon(now, 5);
}

void Table::Start(Clock::time_point /*now*/) {
    // The phase changes before anything else: from now on newcomers are refused, and a departure
    // keeps its seat instead of emptying it.
    phase_ = TablePhase::kStarting;
    host_.SetOpen(false);
    SendWaitCount(0, true);
    SendInfoToAll();
    std::vector<FeeCharge> charges;
    for (const auto& seat : seats_) {
        if (seat->kind == Seat::Kind::kHuman) {
            charges.push_back({seat->name, seat->accountId, config_.bootPaise});
            host_.HoldSeat(seat->name);
        } else if (seat->kind == Seat::Kind::kBot) {
            // Account 0 marks a bot's seat, which has no purse of its own.
            charges.push_back({seat->name, 0, config_.bootPaise});
        }
    }
    net::LogInfo("room " + config_.roomName + ": taking the entry fees of game " + config_.gameId);
    // The game goes on in OnFeesCollected when the outcomes arrive; until then the table stays in
    // kStarting.
    host_.CollectFees(config_.gameId, std::move(charges));
}

void Table::OnFeesCollected(std::vector<FeeOutcome> outcomes, Clock::time_point now) {
    if (phase_ != TablePhase::kStarting) {
        // The table gave up meanwhile: whatever was taken goes back.
        RefundJob refund{config_.gameId, {}};
        for (const FeeOutcome& o : outcomes) {
            if (o.paid) refund.fees.push_back(o);
        }
        if (!refund.fees.empty()) host_.Refund(std::move(refund));
        return;
    }
    fees_.clear();
    for (const FeeOutcome& o : outcomes) {
        const int slot = SlotOf(o.name);
        if (slot < 0) continue;
        Seat& seat = *seats_[slot];
        if (o.paid) {
            // Only fees really paid are kept. This list is both the pot that Finish shares out and
            // what a refund gives back.
            fees_.push_back(o);
            seat.feePaise = o.fromDeposit + o.fromWinnings;
            continue;
        }
        if (seat.kind == Seat::Kind::kHuman && o.fenced) {
            // The node is leaving the cluster; its players hear why when it ends its tables.
            host_.ReleaseSeat(seat.name);
        } else if (seat.kind == Seat::Kind::kHuman) {
            gs::Params boot;
            boot.SetUtfString("message", text::kNoBalance);
            host_.Send(seat.name, "BootPlayer", boot);
            host_.ReleaseSeat(seat.name);
            net::LogInfo("room " + config_.roomName + ": " + seat.name + " could not pay the entry fee");
        }
        // An unpaid seat is emptied, a bot's as well, and the game may still start with those who
        // paid.
        seat = Seat{};
    }
    // True as long as the pot holds money that has to be either paid out or refunded. Every path
    // that settles the pot clears it.
    feesHeld_ = !fees_.empty();
    int participants = 0;
    // Counted anew, because unpaid seats were emptied above. A game needs two participants, at
    // least one of them human.
    for (int s = 0; s < kSlots; ++s) participants += IsShown(s) ? 1 : 0;
    if (participants < 2 || HumanCount() == 0) return FailStart(now);
    BeginWhenSeeded(now);
}

// Bots have no client seed, so only humans still in the game are waited for.
bool Table::SeedsComplete() const {
    for (const auto& seat : seats_) {
        if (seat->kind == Seat::Kind::kHuman && !seat->gone && seat->clientSeed.empty()) return false;
    }
    return true;
}

void Table::BeginWhenSeeded(Clock::time_point now) {
    // A client sends its seed with its first room request, which may still be on its way when the last
    // seat fills; the game waits a moment for it. Old clients send none and start on the server's seed.
    constexpr auto kSeedWait = std::chrono::milliseconds(1500);
    // The game begins at once with dice that take no seeds or when every seed is there, and
    // otherwise when the deadline passes. Tick calls this again until one of these holds.
    if (!committed_ || SeedsComplete() || (seedsDueAt_ && now >= *seedsDueAt_)) {
        seedsDueAt_.reset();
        return BeginGame(now);
    }
    // Set only on the first call; renewing it at each tick would push the deadline off forever.
    if (!seedsDueAt_) seedsDueAt_ = now + kSeedWait;
}

void Table::FailStart(Clock::time_point now) {
    net::LogWarn("room " + config_.roomName + ": game " + config_.gameId + " could not start");
    if (feesHeld_) {
        host_.Refund(RefundJob{config_.gameId, fees_});
        // Cleared so that OnRoomRemoved does not refund the same fees a second time.
        feesHeld_ = false;
    }
    host_.SendToRoom("GameFail", gs::Params());
    host_.OnGaveUp(People());
    phase_ = TablePhase::kClosed;
    CloseSoon(now, 5);
}

void Table::BeginGame(Clock::time_point now) {
    GameSetup setup;
    setup.mode = config_.mode;
    std::vector<int> seated;
    for (int s = 0; s < kSlots; ++s) {
        setup.seated[s] = IsShown(s);
        if (setup.seated[s]) seated.push_back(s);
    }
    // The draw picks a position in the list of seated slots, not a slot: with slots 0 and 2
    // seated, a draw of 1 means slot 2.
    setup.firstSlot = seated[botRandom_.Below(static_cast<uint32_t>(seated.size()))];
    // At least one participant must lose. A table set up for 3 winners that starts with 3 players
    // has only 2. The range needs two seated players, which OnFeesCollected has checked.
    setup.winners = std::clamp(config_.winners, 1, static_cast<int>(seated.size()) - 1);
    setup.movesPerPlayer = config_.movesPerPlayer;
    setup.missLimit = settings_.missLimit;
    if (committed_) {
        // The seeds are fixed now, before the first die (ninja games deal theirs right here).
        std::array<std::string, kSlots> clientSeeds;
        for (int s = 0; s < kSlots; ++s)
            clientSeeds[s] = seats_[s]->kind == Seat::Kind::kHuman ? seats_[s]->clientSeed : "";
        committed_->Fix(setup.seated, clientSeeds);
    }
    ludo::rules::Events events;
    RecordStart();
    game_ = Game::Start(setup, dice_, events);
    if (!game_) {
        net::LogError("room " + config_.roomName +
                      ": the rules refused the set-up: " + ludo::rules::SetupErrorName(Game::Check(setup)));
        // The fees are already in the pot at this point, so the failure has to go through
        // FailStart, which refunds them.
        return FailStart(now);
    }
    Record(events);
    phase_ = TablePhase::kPlaying;
    gs::Params boot;
    boot.SetDouble("amount", static_cast<double>(config_.bootPaise) / 100.0);
    AddDiceKeys(boot);
    host_.SendToRoom("CollectBoot", boot);
    // Left unset for a game without a time limit, and Tick then skips the timer.
    if (config_.gameSeconds > 0) gameEndsAt_ = now + std::chrono::seconds(config_.gameSeconds);
    SendInfoToAll();
    host_.OnGameStarted(People());
    net::LogInfo("room " + config_.roomName + ": game " + config_.gameId + " starts");
    BeginTurn(now);
}

// ---- The result ----

void Table::Finish(Clock::time_point /*now*/) {
    // Lets the game be settled only once, whichever path reaches its end first.
    if (phase_ != TablePhase::kPlaying) return;
    phase_ = TablePhase::kOver;
    step_ = Step::kNone;
    places_ = game_->Places();
    PrizeRule rule;
    rule.commissionPercent = config_.commissionPercent;
    // Only classic tables have several prize places; the other modes have one winner.
    rule.winners = config_.mode == Mode::kClassic ? game_->setup().winners : 1;
    if (!config_.fixedPrizesPaise.empty()) {
        rule.fixedPaise = config_.fixedPrizesPaise;
        // With fixed prizes the length of the list decides how many places are paid.
        rule.winners = static_cast<int>(rule.fixedPaise.size());
    } else {
        rule.sharePercent = config_.prizeSharePercent;
    }
    int64_t pot = 0;
    // The pot is what was really collected, bots' stakes included, and may be less than the full
    // table announced during the wait: three paid seats at 2500 paise make 7500, even at a table
    // for four.
    for (const FeeOutcome& o : fees_) pot += o.fromDeposit + o.fromWinnings;
    const PrizeSplit split = SplitPot(pot, places_, rule);
    prizes_ = split.prize;
    payout_ = PayoutJob{};
    payout_.gameId = config_.gameId;
    payout_.mode = config_.mode;
    payout_.housePaise = split.house;
    SaveRecord();
    for (int s = 0; s < kSlots; ++s) {
        if (!game_->IsSeated(s)) continue;
        const Seat& seat = *seats_[s];
        payout_.prizes.push_back(
            {seat.name, seat.kind == Seat::Kind::kHuman ? seat.accountId : 0, prizes_[s], places_[s]});
    }
    SubmitPayout();
}

// payout_ stays stored, so a retry submits exactly the same job.
void Table::SubmitPayout() {
    ++payoutTries_;
    payoutInFlight_ = true;
    host_.PayOut(payout_);
}

void Table::OnPaidOut(bool ok, Clock::time_point now) {
    // Ignores an answer that no running payout is waiting for, so a repeated one cannot announce
    // the result twice.
    if (phase_ != TablePhase::kOver || !payoutInFlight_) return;
    payoutInFlight_ = false;
    if (ok) {
        feesHeld_ = false;
        return SendResult(now);
    }
    // At most three attempts are made, with two seconds between a failure and the next try.
    if (payoutTries_ < 3) {
        retryPayoutAt_ = now + std::chrono::seconds(2);
        return;
    }
    net::LogError("room " + config_.roomName + ": the prizes of game " + config_.gameId + " could not be paid");
    // feesHeld_ stays set here, so the fees still go back to the players through OnRoomRemoved
    // when the room closes.
    host_.SendToRoom("WinnerFail", gs::Params());
    CloseSoon(now, settings_.resultSeconds);
}

// Called only after the payout succeeded, so clients never see a winner whose prize was not
// booked.
void Table::SendResult(Clock::time_point now) {
    SendInfoToAll();
    host_.SendToRoom("winner", WinnerFrame());
    for (const auto& seat : seats_) {
        if (seat->kind == Seat::Kind::kHuman) host_.ReleaseSeat(seat->name);
    }
    net::LogInfo("room " + config_.roomName + ": game " + config_.gameId + " is over");
    CloseSoon(now, settings_.resultSeconds);
}

void Table::OnRoomRemoved() {
    // With a payout still under way its outcome is unknown, and a refund on top of it could give
    // the same money out twice.
    if (!feesHeld_ || payoutInFlight_) return;
    // The room went away with fees in the pot (for example at shutdown): they go back.
    host_.Refund(RefundJob{config_.gameId, fees_});
    feesHeld_ = false;
}

void Table::SendInfoToAll() {
    for (int s = 0; s < kSlots; ++s) {
        const Seat& seat = *seats_[s];
        // Each player gets a frame made for the own slot. Dropped players have userId 0 and are
        // skipped; OnJoin sends them the whole state when they return.
        if (seat.kind == Seat::Kind::kHuman && seat.userId != 0) host_.Send(seat.name, "Info", InfoFor(s));
    }
    infoDirty_ = false;
}

}  // namespace server::game
