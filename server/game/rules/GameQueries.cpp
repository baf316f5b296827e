#include "server/game/rules/Game.h"

namespace ludo::rules {

int Game::TokensHome(int slot) const {
    int n = 0;
    for (int place : players_[slot].tokens) n += place == kHomePlace ? 1 : 0;
    return n;
}

int Game::Progress(int slot) const {
    int sum = 0;
    for (int place : players_[slot].tokens) sum += place;
    return sum;
}

int Game::MovesLeft(int slot) const {
    return HasMoveLimit(setup_.mode) ? setup_.movesPerPlayer - players_[slot].movesUsed : 0;
}

std::span<const std::uint8_t> Game::DealtDice(int slot) const {
    if (setup_.mode != Mode::kNinja || !IsSeated(slot)) return {};
    return {players_[slot].dealt.data(), static_cast<std::size_t>(setup_.movesPerPlayer)};
}

int Game::SeatedCount() const {
    int n = 0;
    for (const Player& p : players_) n += p.status != PlayerStatus::kEmpty ? 1 : 0;
    return n;
}

TokenView Game::View(int slot, int token, int viewer) const {
    TokenView v;
    const int place = players_[slot].tokens[token];
    v.tokenId = token;
    v.tokenPlace = place;
    v.tokenCurrentIndex = place;
    v.isOpen = place > 0;
    v.home = place == kHomePlace;
    v.boardIndex = board::PlaceOnPath(board::SeatForViewer(slot, viewer), place);
    v.isSafe = place > 0 && board::IsSafePlace(v.boardIndex);
    v.moveCount = slot == turn_ ? StepsFor(token) : 0;
    return v;
}

std::array<int, kSlotCount> Game::Places() const { return phase_ == Phase::kOver ? finalPlaces_ : ComputePlaces(); }

// The ranking: classic and quick finishers in finishing order; then the other players still in the
// game, by points (point modes) or by how far their tokens have come (classic, quick), equal values
// sharing a place; then removed players, the last removed first. A place is 1 + the number of players
// ranked strictly ahead, so ties take the same place and the next place is skipped (1, 2, 2, 4).
std::array<int, kSlotCount> Game::ComputePlaces() const {
    struct Rank {
        int group;  // 0 finishers, 1 still in the game, 2 removed
        int key;    // smaller is better within the group
    };
    std::array<Rank, kSlotCount> ranks{};
    for (int s = 0; s < kSlotCount; ++s) {
        const Player& p = players_[s];
        if (p.place > 0)
            ranks[s] = {0, p.place};
        else if (p.status == PlayerStatus::kRemoved)
            ranks[s] = {2, -p.removedOrder};
        else
            ranks[s] = {1, HasPoints(setup_.mode) ? -p.points : -Progress(s)};
    }
    std::array<int, kSlotCount> places{};
    for (int s = 0; s < kSlotCount; ++s) {
        if (players_[s].status == PlayerStatus::kEmpty) continue;
        int ahead = 0;
        for (int o = 0; o < kSlotCount; ++o) {
            if (o == s || players_[o].status == PlayerStatus::kEmpty) continue;
            if (ranks[o].group < ranks[s].group || (ranks[o].group == ranks[s].group && ranks[o].key < ranks[s].key))
                ++ahead;
        }
        places[s] = ahead + 1;
    }
    return places;
}

}  // namespace ludo::rules
