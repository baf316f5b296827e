/*
 * Follows objects along paths of several legs and compares their positions part way through a leg,
 * at its end and after the path is over. KeyPointMove and Tween take a list of points with a time
 * for each, while MoveToChildren heads for the children of another object at a fixed speed.
 * Components are configured inside a build, so a path that starts on enable sees its full
 * settings. The point-based tests use frames of a sixtieth of a second and looser tolerances.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "ui/tween/KeyPointMove.h"
#include "ui/tween/MoveToChildren.h"
#include "ui/tween/Tween.h"

namespace {

using engine::Vec3;

void ExpectVec(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

constexpr double kFrame = 1.0 / 60;

class PathTweenTest : public ::testing::Test {
  protected:
    KeyPointMove* MakeKeyPointMove(bool loop) {
        engine.BeginBuild();
        auto* move = object->AddComponent<KeyPointMove>();
        // The time stored with a point is that of the leg leading to it. The first point is taken
        // up at once, so its second matters only when a loop returns to it.
        move->points = {{{0, 0, 0}, 1}, {{10, 0, 0}, 1}, {{10, 10, 0}, 0.5f}};
        move->loop = loop;
        engine.EndBuild();
        return move;
    }

    engine::Engine engine;
    engine::GameObject* object = engine.CreateObject("walker");
};

TEST_F(PathTweenTest, KeyPointMoveStartsOnTheFirstPointAndWalksTheOthers) {
    object->SetLocalPosition({-5, -5, 0});
    MakeKeyPointMove(false);
    ExpectVec(object->localPosition(), {0, 0, 0});
    engine.Advance(0.5, kFrame);
    ExpectVec(object->localPosition(), {5, 0, 0}, 0.05f);
    // In total 1.25 s: the first leg took 1 s, and 0.25 of the next 0.5 s is half of the way up, y
    // = 5.
    engine.Advance(0.75, kFrame);  // a quarter second into the half-second leg
    ExpectVec(object->localPosition(), {10, 5, 0}, 0.05f);
    engine.Advance(2, kFrame);
    ExpectVec(object->localPosition(), {10, 10, 0}, 0.05f);
    const Vec3 end = object->localPosition();
    engine.Advance(1, kFrame);
    // An exact comparison, since a finished path must stop moving the object altogether.
    EXPECT_EQ(object->localPosition(), end);
}

TEST_F(PathTweenTest, KeyPointMoveLoopsBackTowardsTheFirstPoint) {
    MakeKeyPointMove(true);
    engine.Advance(1.5, kFrame);
    ExpectVec(object->localPosition(), {10, 10, 0}, 0.05f);
    engine.Advance(0.5, kFrame);  // half of the first point's second
    ExpectVec(object->localPosition(), {5, 5, 0}, 0.1f);
    // The first half second completes the return to (0, 0, 0); the second covers half of the leg
    // to (10, 0, 0).
    engine.Advance(1, kFrame);
    ExpectVec(object->localPosition(), {5, 0, 0}, 0.1f);
}

// Disabling has to stop the leg's own movement as well as the path; otherwise the object would
// still glide on to the next point.
TEST_F(PathTweenTest, DisablingStopsThePathAndTheLegUnderWay) {
    auto* move = MakeKeyPointMove(true);
    engine.Advance(0.5, kFrame);
    move->SetEnabled(false);
    const Vec3 stopped = object->localPosition();
    engine.Advance(2, kFrame);
    EXPECT_EQ(object->localPosition(), stopped);
}

// With nowhere to go after the first point, the path ends without a leg, and its time of 1 s plays
// no part.
TEST_F(PathTweenTest, ASinglePointPathOnlyPlacesTheObject) {
    engine.BeginBuild();
    auto* move = object->AddComponent<KeyPointMove>();
    move->points = {{{3, 4, 0}, 1}};
    move->loop = false;
    engine.EndBuild();
    ExpectVec(object->localPosition(), {3, 4, 0});
    engine.Advance(1, kFrame);
    ExpectVec(object->localPosition(), {3, 4, 0});
}

class TweenTypeTest : public PathTweenTest, public ::testing::WithParamInterface<Tween::Type> {};

// One set of key points serves the three types, since half way from (1, 1, 1) to (3, 5, 7) is (2,
// 3, 4) whichever property is driven.
TEST_P(TweenTypeTest, InterpolatesTheValueOfItsType) {
    engine.BeginBuild();
    auto* tween = object->AddComponent<Tween>();
    tween->type = GetParam();
    tween->keyPoints = {{{1, 1, 1}, 1}, {{3, 5, 7}, 1}};
    tween->loop = false;
    engine.EndBuild();
    auto read = [this] {
        switch (GetParam()) {
            case Tween::Type::Position:
                return object->localPosition();
            case Tween::Type::Eulers:
                return object->localEulerAngles();
            case Tween::Type::Scale:
                return object->localScale();
        }
        // Reached only for a value outside the enum cases; it gives the lambda a result on that
        // path.
        return Vec3{};
    };
    ExpectVec(read(), {1, 1, 1});
    engine.Advance(0.5, kFrame);
    ExpectVec(read(), {2, 3, 4}, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Types, TweenTypeTest,
                         ::testing::Values(Tween::Type::Position, Tween::Type::Eulers, Tween::Type::Scale));

class MoveToChildrenTest : public PathTweenTest {
  protected:
    MoveToChildren* Make(bool loop) {
        engine::GameObject* parent = engine.CreateObject("stops");
        // From the origin the first leg is 10 units and the second 20, so at speed 10 they take 1
        // s and 2 s.
        engine.CreateObject("a", parent)->SetPosition({10, 0, 0});
        engine.CreateObject("b", parent)->SetPosition({10, 20, 0});
        object->SetPosition({0, 0, 0});
        engine.BeginBuild();
        auto* move = object->AddComponent<MoveToChildren>();
        move->parent = parent;
        move->speed = 10;
        move->loop = loop;
        engine.EndBuild();
        return move;
    }
};

// The move waits for Begin. It is at (10, 10, 0) after 2 s, half way through the second leg, and
// stays on the last child once it arrives after 3 s.
TEST_F(MoveToChildrenTest, VisitsEachChildAtItsSpeed) {
    Make(false)->Begin();
    engine.Advance(0.5, 0.25);
    ExpectVec(object->position(), {5, 0, 0});
    engine.Advance(0.5, 0.25);
    ExpectVec(object->position(), {10, 0, 0});
    engine.Advance(1, 0.25);
    ExpectVec(object->position(), {10, 10, 0});
    engine.Advance(1, 0.25);
    ExpectVec(object->position(), {10, 20, 0});
    engine.Advance(1, 0.25);
    ExpectVec(object->position(), {10, 20, 0});
}

TEST_F(MoveToChildrenTest, LoopsBackToTheFirstChild) {
    Make(true)->Begin();
    engine.Advance(3, 0.25);
    // The loop heads for the first child, not the starting position, so 1 s of the 2 s leg back
    // from (10, 20, 0) leaves it at y = 10.
    engine.Advance(1, 0.25);
    ExpectVec(object->position(), {10, 10, 0});
}

TEST_F(MoveToChildrenTest, BeginsOnEnableWhenAskedAndStopsWhenDisabled) {
    engine::GameObject* parent = engine.CreateObject("stops");
    engine.CreateObject("a", parent)->SetPosition({0, 10, 0});
    object->SetPosition({0, 0, 0});
    engine.BeginBuild();
    auto* move = object->AddComponent<MoveToChildren>();
    move->parent = parent;
    move->speed = 5;
    move->beginOnEnable = true;
    engine.EndBuild();
    engine.Advance(1, 0.25);
    ExpectVec(object->position(), {0, 5, 0});
    // At speed 5 the child 10 units away needs 2 s, so the object is stopped half way and stays at
    // y = 5.
    move->SetEnabled(false);
    engine.Advance(1, 0.25);
    ExpectVec(object->position(), {0, 5, 0});
}

// The parent disappears in the middle of the first leg. That leg must still finish at its
// destination, but no further child is looked up, even though the move loops.
TEST_F(MoveToChildrenTest, EndsWhenTheParentGoes) {
    auto* move = Make(true);
    move->Begin();
    engine.Advance(0.5, 0.25);
    engine.Destroy(move->parent);
    engine.Advance(2, 0.25);
    ExpectVec(object->position(), {10, 0, 0});  // the leg under way ends, then the trip
}

}  // namespace
