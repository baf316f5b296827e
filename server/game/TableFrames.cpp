// The full game state ("Info", "getInfo") and the result ("winner") as the client reads them.

#include <nlohmann/json.hpp>

#include "server/game/Prizes.h"
#include "server/game/Table.h"
#include "server/game/TableSeat.h"

namespace server::game {

using ludo::rules::Mode;

namespace {

// Money is kept in whole paise and leaves in the frames as rupees, so 2550 becomes 25.5. Sums are
// done in paise before this conversion, which keeps floating-point rounding out of them.
double Rupees(int64_t paise) { return static_cast<double>(paise) / 100.0; }

}  // namespace

const char* ModeTitle(Mode mode) {
    switch (mode) {
        case Mode::kClassic:
            return "Classic";
        case Mode::kQuick:
            return "Quick";
        case Mode::kScore:
            return "Score";
        case Mode::kTurbo:
            return "Turbo";
        case Mode::kNinja:
            return "Ninja";
    }
    // Reached only by a value outside the listed modes. As the switch has no default label, a
    // compiler can warn when a new mode lacks its case.
    return "";
}

// The tokens of `slot` as JSON records in the client's field order, with square numbers on the board of
// the player in `viewerSlot` (every client shows itself in seat 0).
std::string Table::TokenDataJson(int slot, int viewerSlot) const {
    using Json = nlohmann::ordered_json;
    Json tokens = Json::array();
    // An unshown slot gives the text "[]" and not an empty string, so its entry in "tokenData"
    // still parses as JSON.
    if (!IsShown(slot)) return tokens.dump();
    const int viewer = viewerSlot < 0 ? 0 : viewerSlot;
    for (int t = 0; t < ludo::rules::kTokenCount; ++t) {
        ludo::rules::TokenView v;
        if (game_) {
            v = game_->View(slot, t, viewer);
        } else {
            // Before the game: every token where the mode starts it.
            v.tokenId = t;
            // A mode that starts its tokens open gives place 1 and isOpen true; the others give
            // place 0, and isSafe is then false whatever the square. home and moveCount keep the
            // defaults of TokenView.
            v.tokenPlace = ludo::rules::TokensStartOpen(config_.mode) ? 1 : 0;
            v.tokenCurrentIndex = v.tokenPlace;
            v.isOpen = v.tokenPlace > 0;
            // The square depends on the viewer's seat, so one viewer's JSON cannot be reused for a
            // viewer in another slot.
            v.boardIndex = ludo::board::PlaceOnPath(ludo::board::SeatForViewer(slot, viewer), v.tokenPlace);
            v.isSafe = v.isOpen && ludo::board::IsSafePlace(v.boardIndex);
        }
        // ordered_json keeps the keys in the order they are inserted, so the order of these
        // assignments is the field order on the wire.
        Json record;
        record["tokenId"] = v.tokenId;
        record["tokenPlace"] = v.tokenPlace;
        record["isOpen"] = v.isOpen;
        record["isSafe"] = v.isSafe;
        record["home"] = v.home;
        record["moveCount"] = v.moveCount;
        record["boardIndex"] = v.boardIndex;
        record["tokenCurrentIndex"] = v.tokenCurrentIndex;
        tokens.push_back(std::move(record));
    }
    return tokens.dump();
}

// Builds parallel arrays with one entry per slot, indexed by the table's own slot number for every
// viewer; only the squares inside "tokenData" are turned to the viewer.
gs::Params Table::InfoFor(int viewerSlot) const {
    std::vector<std::string> username, tokenData, nickName, kicked, dices;
    std::vector<bool> isPlayer;
    std::vector<double> amount;
    std::vector<int32_t> seatIndex, avatar, missCount, points, moves, movesCount;
    const bool ninja = config_.mode == Mode::kNinja;
    const bool limited = ludo::rules::HasMoveLimit(config_.mode);
    for (int s = 0; s < kSlots; ++s) {
        const Seat& seat = *seats_[s];
        const bool shown = IsShown(s);
        // Guards the engine queries below: game_ may be empty before the start, and a slot without
        // a seat in the game gets defaults instead.
        const bool inGame = shown && game_ && game_->IsSeated(s);
        // Unshown slots push blanks so that the arrays stay aligned. isPlayer is false both for a
        // bot and for an unshown slot; seatIndex -1 tells them apart.
        username.push_back(shown ? seat.name : "");
        isPlayer.push_back(shown && seat.kind == Seat::Kind::kHuman);
        // A seat shows what is at stake for it: the entry fee.
        amount.push_back(shown ? Rupees(config_.bootPaise) : 0.0);
        seatIndex.push_back(shown ? s : -1);
        avatar.push_back(shown ? seat.avatar : 0);
        tokenData.push_back(TokenDataJson(s, viewerSlot));
        nickName.push_back(shown ? seat.nick : "");
        missCount.push_back(inGame ? game_->misses(s) : 0);
        points.push_back(inGame ? game_->points(s) : 0);
        // Unlike the other arrays this one holds names only, without a place per slot, and it does
        // not depend on the seat being shown.
        if (seat.gone && seat.kind == Seat::Kind::kHuman) kicked.push_back(seat.name);
        if (ninja) {
            // Dealt dice 3, 5 and 1 become "3,5,1"; the text stays empty while the slot is not in
            // a game.
            std::string faces;
            if (inGame) {
                for (uint8_t f : game_->DealtDice(s)) faces += (faces.empty() ? "" : ",") + std::to_string(f);
            }
            dices.push_back(faces);
        }
        // Before the game a shown seat has its full allowance: with movesPerPlayer 20 it reports
        // 20 left and 0 used.
        const int movesLeft = inGame ? game_->MovesLeft(s) : (shown ? config_.movesPerPlayer : 0);
        moves.push_back(movesLeft);
        movesCount.push_back(inGame ? game_->movesUsed(s) : 0);
    }
    // The pool counts all configured seats, filled or not: a fee of 1000 paise at a table for 4
    // passes 4000 to PrizePool.
    int64_t win = PrizePool(config_.bootPaise * config_.totalPlayer, config_.commissionPercent);
    // Fixed prizes replace the pool altogether: 50000 and 30000 paise give 80000, sent as 800
    // rupees.
    if (!config_.fixedPrizesPaise.empty()) {
        win = 0;
        for (int64_t p : config_.fixedPrizesPaise) win += p;
    }
    gs::Params info;
    // The vectors are moved into the parameters and must not be read afterwards. "isTournament"
    // follows the score mode, not config_.isContest.
    info.SetBool("status", true)
        .SetUtfStringArray("username", std::move(username))
        .SetBoolArray("isPlayer", std::move(isPlayer))
        .SetDoubleArray("amount", std::move(amount))
        .SetIntArray("seatIndex", std::move(seatIndex))
        .SetIntArray("avatar", std::move(avatar))
        .SetInt("totalPlayer", config_.totalPlayer)
        .SetUtfStringArray("tokenData", std::move(tokenData))
        .SetUtfStringArray("nickName", std::move(nickName))
        .SetIntArray("missCount", std::move(missCount))
        .SetUtfString("code", config_.code)
        .SetBool("isPrivate", config_.isPrivate)
        .SetBool("isTournament", config_.mode == Mode::kScore)
        .SetBool("isQuickMode", config_.mode == Mode::kQuick)
        .SetBool("isNinjaMode", ninja)
        .SetBool("isTurboMode", config_.mode == Mode::kTurbo)
        .SetIntArray("TournamentPoints", std::move(points));
    if (ninja) info.SetUtfStringArray("dices", std::move(dices));
    // Both arrays are filled in every mode but sent only where moves are limited, so a reader has
    // to check that the keys exist.
    if (limited) {
        info.SetIntArray("moves", std::move(moves)).SetIntArray("movesCount", std::move(movesCount));
    }
    info.SetDouble("boot", Rupees(config_.bootPaise));
    if (!kicked.empty()) info.SetUtfStringArray("kickeduser", std::move(kicked));
    info.SetDouble("win", Rupees(win)).SetUtfString("gameType", ModeTitle(config_.mode));
    AddDiceKeys(info);
    return info;
}

void Table::AddDiceKeys(gs::Params& params) const {
    if (!committed_) return;
    params.SetUtfString("diceCommit", committed_->commitment());
    // Until the seeds are fixed only the commitment goes out. The secret is not added here at any
    // stage; WinnerFrame does that.
    if (!committed_->fixed()) return;
    std::vector<std::string> seeds;
    std::vector<int32_t> slots;
    std::vector<bool> fromServer;
    // Entry i of the three arrays describes the same seed. The slot is sent along, so the position
    // in the list need not match it.
    for (const auto& s : committed_->seeds()) {
        seeds.push_back(s.seed);
        slots.push_back(s.slot);
        fromServer.push_back(s.fromServer);
    }
    params.SetUtfStringArray("diceSeeds", std::move(seeds))
        .SetIntArray("diceSeedSlots", std::move(slots))
        .SetBoolArray("diceSeedServer", std::move(fromServer));
}

// Reads places_ and prizes_, which must be filled before the call, as they start at zero. Only
// slots seated in the game get an entry, so the arrays are compact: seats 0 and 2 give two entries
// with "colorIndex" 0 and 2.
gs::Params Table::WinnerFrame() const {
    std::vector<std::string> username, nick;
    std::vector<int32_t> place, colour, avatar;
    std::vector<double> amount;
    for (int s = 0; s < kSlots; ++s) {
        if (!game_ || !game_->IsSeated(s)) continue;
        const Seat& seat = *seats_[s];
        username.push_back(seat.name);
        nick.push_back(seat.nick);
        place.push_back(places_[s]);
        colour.push_back(s);
        amount.push_back(Rupees(prizes_[s]));
        avatar.push_back(seat.avatar);
    }
    gs::Params winner;
    winner.SetUtfStringArray("username", std::move(username))
        .SetUtfStringArray("winnerName", std::move(nick))
        .SetInt("totalPlayer", config_.totalPlayer)
        .SetIntArray("winnerCount", std::move(place))
        .SetIntArray("colorIndex", std::move(colour))
        .SetDoubleArray("amount", std::move(amount))
        .SetIntArray("avatar", std::move(avatar));
    if (committed_) {
        // The reveal: with the seed every roll of the game can be checked.
        AddDiceKeys(winner);
        const auto& rolls = committed_->rolls();
        // Once this frame is sent the secret is public, so it may be built only when no roll is
        // left to make.
        winner.SetUtfString("diceSeed", committed_->RevealSecret())
            .SetIntArray("diceRolls", std::vector<int32_t>(rolls.begin(), rolls.end()));
    }
    return winner;
}

}  // namespace server::game
