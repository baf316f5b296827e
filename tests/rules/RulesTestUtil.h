#pragma once

// Small helpers for the rules tests: scripted dice, set-ups and event look-ups.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <vector>

#include "server/game/rules/Game.h"

namespace ludo::rules {

// Test names and failure messages show modes by name.
inline void PrintTo(Mode mode, std::ostream* os) { *os << ModeName(mode); }

}  // namespace ludo::rules

namespace ludo::rules::testing {

// Hands out the given faces in order; past the end it fails the test and returns 1.
class ScriptedFaces final : public FaceSource {
  public:
    ScriptedFaces(std::initializer_list<int> faces) : faces_(faces) {}
    int NextFace() override {
        if (next_ >= faces_.size()) {
            ADD_FAILURE() << "scripted dice ran out";
            return 1;
        }
        return faces_[next_++];
    }
    std::size_t used() const { return next_; }

  private:
    std::vector<int> faces_;
    std::size_t next_ = 0;
};

inline GameSetup SetupFor(Mode mode, std::initializer_list<int> slots, int movesPerPlayer = 0) {
    GameSetup setup;
    setup.mode = mode;
    for (int s : slots) setup.seated[s] = true;
    setup.movesPerPlayer = movesPerPlayer;
    return setup;
}

// A game from `position`; fails the test when it is refused.
inline Game Arrange(const GameSetup& setup, const Position& position) {
    Events events;
    ScriptedFaces none{};
    SetupError error = SetupError::kNone;
    auto game = Game::Resume(setup, position, none, events, &error);
    EXPECT_TRUE(game.has_value()) << SetupErrorName(error);
    return game ? *game : *Game::Resume(SetupFor(Mode::kClassic, {0, 2}), Position{}, none, events);
}

template <class T>
std::vector<T> All(const Events& events) {
    std::vector<T> found;
    for (const Event& e : events)
        if (const T* t = std::get_if<T>(&e)) found.push_back(*t);
    return found;
}

template <class T>
std::optional<T> First(const Events& events) {
    for (const Event& e : events)
        if (const T* t = std::get_if<T>(&e)) return *t;
    return std::nullopt;
}

inline TokenSet Tokens(std::initializer_list<int> tokens) {
    TokenSet set;
    for (int t : tokens) set.Add(t);
    return set;
}

}  // namespace ludo::rules::testing
