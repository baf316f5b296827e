#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "util/SessionRecords.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine
class Tokens;

// One square of the board. Its place number is the shared geometry's: tokens of different seats
// meet (and capture) where their place numbers are equal. It keeps the tokens standing on it in
// arrival order and spreads them so that all stay visible.
class Waypoint : public engine::Component {
    LUDO_COMPONENT(Waypoint)
  public:
    int place = 0;
    bool isSafe = false;
    bool homePath = false;  // on a seat's own home column (or its home square)
    bool isHome = false;    // the final square of a path
    int sortingOrder = 0;   // the drawing layer (child of UIManager.sortingOrderParent) of its tokens
    std::vector<Tokens*> tokens;
    float multiChipsPosOffsetRadius = 0.1f;    // half the width over which stacked tokens spread
    engine::GameObject* animObject = nullptr;  // the flash; the first child when not set
    engine::Image* animObjImage = nullptr;
    bool test = false;

    // Adds a token (nothing when it, or a token of the same seat with the same tokenValue, is
    // already here), moves it under the square's drawing layer and lays the square out.
    void AddToken(Tokens* t);
    // Removes every entry of the token's seat and tokenValue and lays the square out; the
    // removed token returns to its resting scale 1. Nothing when the token is not here.
    void RemoveToken(Tokens* t);
    // Moves `t` under the square's drawing layer, then scales and spreads the shown tokens:
    // 1 token 1.0, 2 tokens 0.65, 3 or more 0.5, spread over -r … +r along x.
    void ResizeTokens(Tokens* t);
    // The flash of a passing token of that colour.
    void ShowAnim(TokenColor colour);

    // The offset of the i-th of n shown tokens, as a vector (not used by the board).
    engine::Vec3 PointOnLine(int i, int n) const;
    // (r cos a, r sin a, 0) with a in degrees (not used by the board).
    engine::Vec3 PointOnCircle(float angleInDegrees) const;
    void ResizeTokenWithDelay(float /*delay*/) {}

    bool Holds(const Tokens* t) const;
    // Scale factor and x offset of the shown token at `rank` of `count`.
    static float StackScale(int count);
    static float StackOffset(int rank, int count, float radius);

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void Awake() override;

  private:
    void Layout();
    engine::GameObject* Layer() const;
};

// The squares of the server game; nothing of its own.
class Waypoints_Multiplayer : public Waypoint {
    LUDO_COMPONENT(Waypoints_Multiplayer)
};
