// The record of a game for its replay: the seats when the game starts, every roll (with its number of
// the committed dice), move, capture, token home, points, missed turn, removal and finish, and the
// result with the dice's proof. Kept as JSON with a version field, so that later readers know the shape.

#include <nlohmann/json.hpp>

#include "server/game/Table.h"
#include "server/game/TableSeat.h"

namespace server::game {

namespace {

using Json = nlohmann::ordered_json;

// The record's format; readers accept every version up to theirs.
constexpr int kRecordVersion = 1;
// A game has a few hundred actions; a runaway table stops recording rather than grow without end.
constexpr std::size_t kMostEvents = 20000;

Json EventJson(const ludo::rules::Event& event, int rollNumber) {
    using namespace ludo::rules;
    if (const auto* e = std::get_if<Rolled>(&event)) {
        Json j{{"e", "roll"}, {"s", e->slot}, {"f", e->face}};
        if (rollNumber >= 0) j["n"] = rollNumber;
        return j;
    }
    if (const auto* e = std::get_if<TurnStarted>(&event)) return Json{{"e", "turn"}, {"s", e->slot}};
    if (const auto* e = std::get_if<TokenMoved>(&event))
        return Json{{"e", "move"}, {"s", e->slot}, {"t", e->token}, {"from", e->from}, {"to", e->to}};
    if (const auto* e = std::get_if<TokenCaptured>(&event))
        return Json{{"e", "capture"},  {"s", e->slot}, {"t", e->token},
                    {"from", e->from}, {"to", e->to},  {"by", e->bySlot}};
    if (const auto* e = std::get_if<TokenHome>(&event)) return Json{{"e", "home"}, {"s", e->slot}, {"t", e->token}};
    if (const auto* e = std::get_if<PointsChanged>(&event))
        return Json{{"e", "points"}, {"s", e->slot}, {"total", e->total}};
    if (const auto* e = std::get_if<TurnMissed>(&event)) return Json{{"e", "miss"}, {"s", e->slot}, {"c", e->misses}};
    if (const auto* e = std::get_if<PlayerRemoved>(&event)) return Json{{"e", "remove"}, {"s", e->slot}};
    if (const auto* e = std::get_if<PlayerFinished>(&event))
        return Json{{"e", "finish"}, {"s", e->slot}, {"place", e->place}};
    if (std::holds_alternative<GameOver>(event)) return Json{{"e", "over"}};
    return Json();  // a turn's end is told by what follows
}

}  // namespace

void Table::RecordStart() { recorded_.clear(); }

void Table::Record(const ludo::rules::Events& events, int rollNumber) {
    for (const auto& event : events) {
        if (recorded_.size() >= kMostEvents) return;
        Json j = EventJson(event, rollNumber);
        if (!j.is_null()) recorded_.push_back(j.dump());
    }
}

void Table::SaveRecord() {
    if (!game_) return;
    Json record;
    record["v"] = kRecordVersion;
    record["gameId"] = config_.gameId;
    record["mode"] = ludo::rules::ModeName(config_.mode);
    record["totalPlayer"] = config_.totalPlayer;
    record["movesPerPlayer"] = config_.movesPerPlayer;
    record["firstSlot"] = game_->setup().firstSlot;
    record["winners"] = game_->setup().winners;
    Json seats = Json::array();
    ReplayJob job;
    job.gameId = config_.gameId;
    job.mode = ludo::rules::ModeName(config_.mode);
    for (int s = 0; s < kSlots; ++s) {
        if (!game_->IsSeated(s)) continue;
        const Seat& seat = *seats_[s];
        const bool bot = seat.kind == Seat::Kind::kBot;
        seats.push_back(
            Json{{"slot", s}, {"name", seat.name}, {"nick", seat.nick}, {"avatar", seat.avatar}, {"bot", bot}});
        if (!bot && seat.accountId != 0) job.accountIds.push_back(seat.accountId);
    }
    record["seats"] = std::move(seats);
    Json events = Json::array();
    for (const std::string& e : recorded_) events.push_back(Json::parse(e));
    record["events"] = std::move(events);
    Json places = Json::array();
    Json prizes = Json::array();
    for (int s = 0; s < kSlots; ++s) {
        places.push_back(places_[s]);
        prizes.push_back(prizes_[s]);
    }
    record["result"] = Json{{"places", std::move(places)}, {"prizesPaise", std::move(prizes)}};
    if (committed_) {
        record["dice"] = Json::parse(ludo::dice_proof::ProofToJson(committed_->Proof(config_.gameId)));
    }
    job.record = record.dump();
    host_.SaveReplay(std::move(job));
}

}  // namespace server::game
