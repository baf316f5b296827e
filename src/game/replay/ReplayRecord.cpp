/*
 * Turns the server's JSON text into a record that can be played, then answers what the board and
 * the captions show at a given step. Parse is strict about what it cannot do without (an object, a
 * supported version, one to four seats with valid slots) and lenient about the rest: odd fields
 * fall back to defaults and unusable events are dropped. The queries change nothing in the record;
 * StateAfter rebuilds each state from an empty board.
 */
#include "game/replay/ReplayRecord.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// A game has a few thousand steps at most; a record with more is not one.
constexpr std::size_t kMostSteps = 20000;

// Also takes a j that is not an object: contains is then false and the fallback comes back, so a
// seat given as a bare number gets slot -1 and is refused.
int IntOf(const Json& j, const char* key, int fallback = 0) {
    return j.contains(key) && j[key].is_number_integer() ? j[key].get<int>() : fallback;
}

bool ValidSlot(int slot) { return slot >= 0 && slot < 4; }

}  // namespace

std::optional<ReplayRecord> ReplayRecord::Parse(const std::string& text, std::string* error) {
    auto fail = [error](const std::string& why) -> std::optional<ReplayRecord> {
        if (error) *error = why;
        return std::nullopt;
    };
    // With exceptions switched off, malformed text gives a discarded value, so it ends in nullopt
    // and not in a throw.
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("The replay could not be read.");
    ReplayRecord r;
    r.version_ = IntOf(j, "v");
    if (r.version_ < 1 || r.version_ > kReplayVersion) return fail("This replay needs a newer version of the app.");
    if (j.contains("gameId") && j["gameId"].is_string()) r.gameId_ = j["gameId"];
    if (j.contains("mode") && j["mode"].is_string()) r.mode_ = j["mode"];
    if (!j.contains("seats") || !j["seats"].is_array() || j["seats"].empty() || j["seats"].size() > 4)
        return fail("The replay could not be read.");
    for (const Json& s : j["seats"]) {
        ReplaySeat seat;
        seat.slot = IntOf(s, "slot", -1);
        if (!ValidSlot(seat.slot)) return fail("The replay could not be read.");
        if (s.contains("name") && s["name"].is_string()) seat.name = s["name"];
        if (s.contains("nick") && s["nick"].is_string()) seat.nick = s["nick"];
        seat.avatar = IntOf(s, "avatar");
        seat.bot = s.contains("bot") && s["bot"].is_boolean() && s["bot"].get<bool>();
        r.seats_.push_back(std::move(seat));
    }
    if (j.contains("events") && j["events"].is_array()) {
        if (j["events"].size() > kMostSteps) return fail("The replay could not be read.");
        for (const Json& e : j["events"]) {
            if (!e.is_object() || !e.contains("e") || !e["e"].is_string()) continue;
            const std::string kind = e["e"];
            ReplayStep step;
            // The -1 makes an event without a seat fail the slot check below, whereas a missing
            // token counts as token 0.
            step.slot = IntOf(e, "s", -1);
            step.token = IntOf(e, "t");
            if (kind == "roll") {
                step.kind = ReplayStep::Kind::kRoll;
                step.face = IntOf(e, "f");
                step.rollNumber = IntOf(e, "n", -1);
            } else if (kind == "move") {
                step.kind = ReplayStep::Kind::kMove;
                step.to = IntOf(e, "to");
            } else if (kind == "capture") {
                step.kind = ReplayStep::Kind::kCapture;
                step.to = IntOf(e, "to");
                step.by = IntOf(e, "by", -1);
            } else if (kind == "home") {
                step.kind = ReplayStep::Kind::kHome;
            } else if (kind == "miss") {
                step.kind = ReplayStep::Kind::kMiss;
                step.value = IntOf(e, "c");
            } else if (kind == "remove") {
                step.kind = ReplayStep::Kind::kRemove;
            } else if (kind == "finish") {
                step.kind = ReplayStep::Kind::kFinish;
                step.value = IntOf(e, "place");
            } else if (kind == "over") {
                step.kind = ReplayStep::Kind::kOver;
                // The end of the game belongs to no seat; slot 0 only gets the step past the slot
                // check below.
                step.slot = 0;
            } else {
                continue;  // kinds this version does not show ("turn", "points", later ones)
            }
            // StateAfter indexes its 4 by 4 arrays with slot and token unchecked, so they must be
            // in range here. A dropped event leaves no gap: step indexes count kept steps and can
            // be lower than the event's position in the JSON.
            if (!ValidSlot(step.slot) || step.token < 0 || step.token > 3 || step.to < 0 || step.to > 57) continue;
            r.steps_.push_back(step);
        }
    }
    if (j.contains("result") && j["result"].is_object()) {
        const Json& result = j["result"];
        // Entries go by slot, and slots past the end of a short list stay 0: [2, 1] gives 2, 1, 0,
        // 0.
        if (result.contains("places") && result["places"].is_array())
            for (std::size_t i = 0; i < 4 && i < result["places"].size(); ++i)
                r.places_[i] = result["places"][i].is_number_integer() ? result["places"][i].get<int>() : 0;
        if (result.contains("prizesPaise") && result["prizesPaise"].is_array())
            for (std::size_t i = 0; i < 4 && i < result["prizesPaise"].size(); ++i)
                r.prizes_[i] = result["prizesPaise"][i].is_number_integer() ? result["prizesPaise"][i].get<long long>() : 0;
    }
    if (j.contains("dice") && j["dice"].is_object()) {
        std::string diceError;
        // diceError goes no further: a proof that cannot be read does not make the record
        // unreadable.
        r.dice_ = ludo::dice_proof::ProofFromJson(j["dice"].dump(), &diceError);
    }
    return r;
}

// Replays from the first step each time, so the cost grows with count.
ReplayState ReplayRecord::StateAfter(std::size_t count) const {
    ReplayState state;
    const std::size_t n = std::min(count, steps_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const ReplayStep& step = steps_[i];
        switch (step.kind) {
            case ReplayStep::Kind::kRoll:
                state.lastRollSlot = step.slot;
                state.lastFace = step.face;
                break;
            case ReplayStep::Kind::kMove:
            // For a capture, slot and token are those of the captured token, not of the capturer:
            // slot 2, token 1, to 0 puts tokens[2][1] back in the yard.
            case ReplayStep::Kind::kCapture:
                state.tokens[step.slot][step.token] = step.to;
                break;
            case ReplayStep::Kind::kRemove:
                state.removed[step.slot] = true;
                break;
            case ReplayStep::Kind::kFinish:
                state.places[step.slot] = step.value;
                break;
            case ReplayStep::Kind::kOver:
                state.places = places_;
                break;
            case ReplayStep::Kind::kHome:
            case ReplayStep::Kind::kMiss:
                break;
        }
    }
    // At the last step the recorded result replaces the places gathered from finish steps, even
    // without an "over" step. A record with no steps shows it at count 0 already.
    if (n == steps_.size()) state.places = places_;
    return state;
}

// Searches by slot, since seats may be fewer than four and in any order, so a slot is no index
// into the list. The pointer is into seats_ and must not outlive the record.
const ReplaySeat* ReplayRecord::SeatOf(int slot) const {
    for (const ReplaySeat& s : seats_)
        if (s.slot == slot) return &s;
    return nullptr;
}

std::string ReplayRecord::StepText(std::size_t index) const {
    if (index >= steps_.size()) return "";
    const ReplayStep& step = steps_[index];
    const ReplaySeat* seat = SeatOf(step.slot);
    // Parse checks that a step's slot is in range, not that a seat holds it; hence the "?".
    const std::string who = seat ? (seat->nick.empty() ? seat->name : seat->nick) : "?";
    switch (step.kind) {
        case ReplayStep::Kind::kRoll:
            return who + " rolled " + std::to_string(step.face);
        case ReplayStep::Kind::kMove:
            return who + " moved token " + std::to_string(step.token + 1);
        case ReplayStep::Kind::kCapture: {
            const ReplaySeat* by = SeatOf(step.by);
            return (by ? (by->nick.empty() ? by->name : by->nick) : "?") + " captured a token of " + who;
        }
        case ReplayStep::Kind::kHome:
            return who + " brought a token home";
        case ReplayStep::Kind::kMiss:
            return who + " missed a turn (" + std::to_string(step.value) + ")";
        case ReplayStep::Kind::kRemove:
            return who + " left the game";
        case ReplayStep::Kind::kFinish:
            return who + " finished in place " + std::to_string(step.value);
        case ReplayStep::Kind::kOver:
            return "The game is over";
    }
    return "";
}
