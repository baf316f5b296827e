// The turns of a running game: the turn clock and its "TurnStatus" ticks, rolls on "dd" (and the admin
// dice), moves on "Token"/"user", the hand-back on "turnOver", missed turns and removals, and the bots.

#include <algorithm>

#include "server/game/Table.h"
#include "server/game/TableSeat.h"
#include "server/game/TableTexts.h"
#include "server/game/rules/Bot.h"
#include "server/net/Log.h"

namespace server::game {

using ludo::rules::Events;
using ludo::rules::Phase;
using ludo::rules::Refusal;

namespace {

template <class T>
const T* FindEvent(const Events& events) {
    for (const auto& e : events) {
        if (const T* found = std::get_if<T>(&e)) return found;
    }
    return nullptr;
}

}  // namespace

void Table::BeginTurn(Clock::time_point now) {
    if (!game_ || game_->IsOver()) return;
    step_ = Step::kTurn;
    turnSlot_ = game_->turnSlot();
    deadline_ = now + std::chrono::seconds(settings_.turnSeconds);
    lastCounter_ = -1;
    awaitTurnOver_ = false;
    botActAt_.reset();
    // Points and moves left show only through the full state, so point games get it every turn.
    if (infoDirty_ || ludo::rules::HasPoints(config_.mode)) SendInfoToAll();
    SendTurnStatus(now);
    if (IsBot(turnSlot_)) botActAt_ = now + std::chrono::milliseconds(settings_.botRollDelayMilliseconds);
}

void Table::SendTurnStatus(Clock::time_point now) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now).count();
    const int counter = left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
    if (counter == lastCounter_) return;
    lastCounter_ = counter;
    gs::Params status;
    // The client draws its turn ring as counter / (turnTimer - 1), so a turn of N seconds is sent as N + 1.
    status.SetUtfString("username", seats_[turnSlot_]->name)
        .SetDouble("turnTimer", static_cast<double>(settings_.turnSeconds + 1))
        .SetDouble("counter", static_cast<double>(counter))
        .SetBool("diceActive", game_->phase() == Phase::kRoll)
        .SetBool("extraMove", game_->extraRoll());
    host_.SendToRoom("TurnStatus", status);
}

void Table::TickTurn(Clock::time_point now) {
    if (step_ == Step::kTurn) {
        if (now >= deadline_) return MissTurn(now);
        if (botActAt_ && now >= *botActAt_) {
            BotAct(now);
            if (phase_ != TablePhase::kPlaying || step_ != Step::kTurn) return;
        }
        SendTurnStatus(now);
    } else if (step_ == Step::kHandBack && now >= deadline_) {
        if (awaitTurnOver_) {
            net::LogInfo("room " + config_.roomName + ": no \"turnOver\" from " + seats_[turnSlot_]->name +
                         "; the next turn starts");
        }
        BeginTurn(now);
    }
}

// ---- Requests ----

void Table::OnRequest(const std::string& name, const std::string& cmd, const gs::Params& params,
                      Clock::time_point now) {
    // Any room request may carry the client's seed for the dice; the first one that does counts.
    if (auto seed = params.GetUtfString("clientSeed")) {
        OfferClientSeed(name, *seed);
        if (phase_ == TablePhase::kStarting && seedsDueAt_) BeginWhenSeeded(now);
    }
    if (cmd == "getInfo") {
        host_.Send(name, "getInfo", InfoFor(SlotOf(name)));
    } else if (cmd == "dnu") {
        // The admin dice: a chosen face, for admins and only where the settings allow it.
        const int slot = SlotOf(name);
        auto face = params.GetInt("n");
        if (!settings_.adminDice || slot < 0 || !seats_[slot]->isAdmin) return RefuseRequest(name, "admin dice");
        if (!face) return RefuseRequest(name, "admin dice without \"n\"");
        TryRoll(name, *face, now);
    } else if (cmd == "ping" || cmd == "BetPlaced") {
        // Keep-alives and a record the client never needs answered.
    } else {
        RefuseRequest(name, "unknown command \"" + cmd + "\"");
    }
}

void Table::OnVariables(const std::string& name, const gs::Params& vars, const std::vector<std::string>& changed,
                        Clock::time_point now) {
    auto has = [&](const char* key) { return std::find(changed.begin(), changed.end(), key) != changed.end(); };
    if (has("dd")) {
        auto dd = vars.GetUtfString("dd");
        if (!dd || *dd != name) {
            RefuseRequest(name, "\"dd\" that does not name the sender");
        } else {
            TryRoll(name, std::nullopt, now);
        }
    }
    if (has("Token") || has("user")) {
        // Every client has already seen the variables and moved that token on its board; a refused move
        // therefore sends the true state to put the boards right.
        if (!has("Token") || !has("user")) {
            RefuseRequest(name, "a move without both \"Token\" and \"user\"");
        } else {
            TryMove(name, vars, now);
        }
    }
    if (has("turnOver")) TryTurnOver(name, vars, now);
}

void Table::RefuseRequest(const std::string& name, const std::string& what) const {
    net::LogInfo("room " + config_.roomName + ": refused " + what + " from " + name);
}

void Table::OfferClientSeed(const std::string& name, const std::string& seed) {
    const int slot = SlotOf(name);
    const bool open = phase_ == TablePhase::kWaiting || (phase_ == TablePhase::kStarting && !game_);
    if (slot < 0 || !open) return RefuseRequest(name, "a dice seed after the seeds were fixed");
    Seat& seat = *seats_[slot];
    if (!seat.clientSeed.empty()) return;
    if (!ludo::dice_proof::IsSeatSeed(seed)) return RefuseRequest(name, "a dice seed that is not 32 hex digits");
    seat.clientSeed = seed;
}

int Table::NextRollNumber(int slot) const {
    if (!committed_) return -1;
    if (config_.mode != ludo::rules::Mode::kNinja) return static_cast<int>(committed_->rolls().size());
    // Ninja dice were dealt at the start, movesPerPlayer per seated slot in slot order.
    int rank = 0;
    for (int s = 0; s < slot; ++s) rank += game_->IsSeated(s) ? 1 : 0;
    return rank * game_->setup().movesPerPlayer + game_->movesUsed(slot);
}

void Table::TryRoll(const std::string& name, std::optional<int> chosenFace, Clock::time_point now) {
    const int slot = SlotOf(name);
    if (phase_ != TablePhase::kPlaying || step_ != Step::kTurn) return RefuseRequest(name, "a roll outside a turn");
    if (slot != turnSlot_ || IsBot(slot)) return RefuseRequest(name, "a roll out of turn");
    const int turnId = game_->turnNumber();
    // A chosen face (the admin dice) is no roll of the committed dice and carries no number.
    const int rollNumber = chosenFace ? -1 : NextRollNumber(slot);
    Events events;
    const Refusal r = chosenFace ? game_->RollFace(slot, *chosenFace, events) : game_->Roll(slot, dice_, events);
    if (r != Refusal::kNone) return RefuseRequest(name, std::string("a roll (") + ludo::rules::RefusalName(r) + ")");
    AfterRoll(slot, turnId, rollNumber, events, now);
}

void Table::AfterRoll(int slot, int turnId, int rollNumber, const Events& events, Clock::time_point now) {
    Record(events, rollNumber);
    const auto* rolled = FindEvent<ludo::rules::Rolled>(events);
    if (rolled == nullptr) return;
    handBackTurnId_ = turnId;
    // The client reads the move counts and the turn id when the token is tapped, which may be at once
    // when "dnu" offers a single token: so they go out first.
    if (!IsBot(slot)) SetMoveCounts(slot, turnId);
    std::array<int, ludo::rules::kTokenCount> tokens{};
    const int count = rolled->playable.List(tokens);
    gs::Params dice;
    dice.SetUtfString("u", seats_[slot]->name)
        .SetInt("dn", rolled->face)
        .SetIntArray("pt", std::vector<int32_t>(tokens.begin(), tokens.begin() + count))
        .SetBool("cp", count > 0);
    if (rollNumber >= 0) dice.SetInt("rn", rollNumber);
    host_.SendToRoom("dnu", dice);
    if (count > 0) {
        deadline_ = std::max(deadline_, now + std::chrono::seconds(settings_.minMoveSeconds));
        if (IsBot(slot)) botActAt_ = now + std::chrono::milliseconds(settings_.botMoveDelayMilliseconds);
        SendTurnStatus(now);
        return;
    }
    if (Announce(events, now)) return Finish(now);
    HandBack(slot, !IsBot(slot), false, turnId, now);
}

void Table::SetMoveCounts(int slot, int turnId) {
    gs::Params vars;
    const bool moving = game_->turnSlot() == slot && game_->phase() == Phase::kMove;
    for (int t = 0; t < ludo::rules::kTokenCount; ++t) vars.SetInt(std::to_string(t), moving ? game_->StepsFor(t) : 0);
    vars.SetInt("turnId", turnId);
    host_.SetUserVariables(seats_[slot]->name, vars);
}

void Table::TryMove(const std::string& name, const gs::Params& vars, Clock::time_point now) {
    const int slot = SlotOf(name);
    auto token = vars.GetInt("Token");
    auto user = vars.GetUtfString("user");
    std::string problem;
    if (!token || !user) {
        problem = "a move with a malformed \"Token\" or \"user\"";
    } else if (*user != name) {
        problem = "a move for another player";
    } else if (phase_ != TablePhase::kPlaying || step_ != Step::kTurn || slot != turnSlot_) {
        problem = "a move out of turn";
    }
    Events events;
    if (problem.empty()) {
        const Refusal r = game_->Move(slot, *token, events);
        if (r != Refusal::kNone) problem = std::string("a move (") + ludo::rules::RefusalName(r) + ")";
    }
    if (!problem.empty()) {
        RefuseRequest(name, problem);
        if (phase_ == TablePhase::kPlaying || phase_ == TablePhase::kStarting) SendInfoToAll();
        return;
    }
    AfterMove(slot, events, now);
}

void Table::AfterMove(int slot, const Events& events, Clock::time_point now) {
    Record(events);
    const bool bot = IsBot(slot);
    // A bot has no client to walk its token: the boards get the new state instead.
    if (bot) SendInfoToAll();
    if (Announce(events, now)) return Finish(now);
    if (FindEvent<ludo::rules::TokenCaptured>(events) != nullptr && !bot) {
        // The mover's client plays the capture and hands nothing back: the next turn starts at once.
        return BeginTurn(now);
    }
    HandBack(slot, !bot, true, handBackTurnId_, now);
}

void Table::HandBack(int slot, bool awaitClient, bool afterMove, int turnId, Clock::time_point now) {
    step_ = Step::kHandBack;
    turnSlot_ = slot;
    awaitTurnOver_ = awaitClient;
    strictTurnId_ = afterMove;
    handBackTurnId_ = turnId;
    botActAt_.reset();
    deadline_ = now + (awaitClient ? std::chrono::milliseconds(settings_.turnOverTimeoutSeconds * 1000)
                                   : std::chrono::milliseconds(settings_.botPauseMilliseconds));
}

void Table::TryTurnOver(const std::string& name, const gs::Params& vars, Clock::time_point now) {
    auto over = vars.GetBool("turnOver");
    auto player = vars.GetUtfString("turnOverPlayer");
    auto turnId = vars.GetInt("turnId");
    if (!over || !*over || !player || *player != name || !turnId) {
        return RefuseRequest(name, "a malformed \"turnOver\"");
    }
    if (phase_ != TablePhase::kPlaying || step_ != Step::kHandBack || !awaitTurnOver_ || SlotOf(name) != turnSlot_) {
        return RefuseRequest(name, "a \"turnOver\" that was not awaited");
    }
    // After a roll without a move the client echoes the turn id of its last move, so only a hand-back
    // after a move must carry this turn's id.
    if (strictTurnId_ && *turnId != handBackTurnId_) {
        return RefuseRequest(name, "a \"turnOver\" for turn " + std::to_string(*turnId));
    }
    BeginTurn(now);
}

void Table::MissTurn(Clock::time_point now) {
    Events events;
    if (game_->MissTurn(turnSlot_, events) != Refusal::kNone) return;
    Record(events);
    if (Announce(events, now)) return Finish(now);
    BeginTurn(now);
}

void Table::BotAct(Clock::time_point now) {
    botActAt_.reset();
    const int slot = turnSlot_;
    Events events;
    if (game_->phase() == Phase::kRoll) {
        const int turnId = game_->turnNumber();
        const int rollNumber = NextRollNumber(slot);
        if (game_->Roll(slot, dice_, events) == Refusal::kNone) AfterRoll(slot, turnId, rollNumber, events, now);
    } else if (game_->phase() == Phase::kMove) {
        const int token = ludo::rules::ChooseToken(*game_, botRandom_);
        if (game_->Move(slot, token, events) == Refusal::kNone) AfterMove(slot, events, now);
    }
}

void Table::RemoveFromGame(int slot, Clock::time_point now) {
    const bool inTurn = step_ != Step::kNone && slot == turnSlot_;
    Events events;
    if (game_->Remove(slot, events) != Refusal::kNone) return;
    Record(events);
    if (Announce(events, now)) return Finish(now);
    if (inTurn) BeginTurn(now);
}

bool Table::Announce(const Events& events, Clock::time_point /*now*/) {
    bool seatsChanged = false;
    bool over = false;
    for (const auto& event : events) {
        if (const auto* missed = std::get_if<ludo::rules::TurnMissed>(&event)) {
            const bool kicked = settings_.missLimit > 0 && missed->misses >= settings_.missLimit;
            gs::Params miss;
            miss.SetUtfString("username", seats_[missed->slot]->name)
                .SetInt("missCount", missed->misses)
                .SetBool("kickUser", kicked);
            host_.SendToRoom("TurnMiss", miss);
            if (kicked) {
                gs::Params remove;
                remove.SetUtfString("user", seats_[missed->slot]->name)
                    .SetUtfString("message", std::string(text::kRemovedForMisses) +
                                                 std::to_string(settings_.missLimit) + " turns.");
                host_.SendToRoom("RemoveUser", remove);
            }
        } else if (const auto* removed = std::get_if<ludo::rules::PlayerRemoved>(&event)) {
            Seat& seat = *seats_[removed->slot];
            seat.gone = true;
            seat.leftAt.reset();
            if (seat.kind == Seat::Kind::kHuman) host_.ReleaseSeat(seat.name);
            seatsChanged = true;
        } else if (std::holds_alternative<ludo::rules::PointsChanged>(event)) {
            infoDirty_ = true;
        } else if (std::holds_alternative<ludo::rules::GameOver>(event)) {
            over = true;
        }
    }
    if (seatsChanged) SendInfoToAll();
    if (!over && seatsChanged && HumanCount() == 0) {
        // Only bots are left: the game ends here, in the standing it has.
        Events end;
        game_->EndNow(end);
        Record(end);
        over = true;
    }
    return over;
}

}  // namespace server::game
