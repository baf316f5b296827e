/*
 * Builds a CurveTween on an engine object, advances simulated time by known amounts and compares
 * the moved object with values worked out by hand. Make configures the component between
 * BeginBuild and EndBuild, so its settings and the counting listeners are in place before the
 * tween can start. Tests then call Advance with a total time and a frame length. The start and end
 * counters belong to the fixture, so they add up over a whole test. The last two tests let a
 * CurveTweenRandom rewrite the tween's points and duration from leg to leg.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "ui/tween/CurveTween.h"
#include "ui/tween/CurveTweenRandom.h"

namespace {

using engine::Vec3;

// The tolerance absorbs float rounding from summed frame times and curve evaluation.
void ExpectVec(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
    EXPECT_NEAR(actual.z, expected.z, 1e-3);
}

class CurveTweenTest : public ::testing::Test {
  protected:
    template <class Setup>
    CurveTween* Make(Setup setup) {
        // The tween may start as soon as the build ends, so setup and both listeners must come
        // before EndBuild; a listener added later would miss the first onStart.
        engine.BeginBuild();
        auto* t = object->AddComponent<CurveTween>();
        setup(*t);
        t->onStart.AddListener([this] { ++starts; });
        t->onEnd.AddListener([this] { ++ends; });
        engine.EndBuild();
        return t;
    }

    engine::Engine engine;
    // Initialised from engine, which therefore has to stay declared above it.
    engine::GameObject* object = engine.CreateObject("moved");
    int starts = 0;
    int ends = 0;
};

TEST_F(CurveTweenTest, MovesTheLocalPositionAlongItsCurves) {
    Make([](CurveTween& t) {
        t.startPoint.valAbsolute = {0, 0, 0};
        t.endPoint.valAbsolute = {10, 20, 0};
        t.yCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    });
    EXPECT_EQ(starts, 1);
    ExpectVec(object->localPosition(), {0, 0, 0});
    engine.Advance(0.25, 0.25);
    // Only y was given an eased curve: at t = 0.25 it yields 0.1875 - 0.03125 = 0.15625, so y is
    // 3.125, while x runs straight to 2.5.
    ExpectVec(object->localPosition(), {2.5f, 20 * (3 * 0.0625f - 2 * 0.015625f), 0});
    engine.Advance(0.75, 0.25);
    ExpectVec(object->localPosition(), {10, 20, 0});
    EXPECT_EQ(ends, 1);
}

struct ScopeCase {
    CurveTween::Scope scope;
    CurveTween::Space space;
};

class CurveTweenScopeTest : public CurveTweenTest, public ::testing::WithParamInterface<ScopeCase> {};

TEST_P(CurveTweenScopeTest, WritesWhatTheScopeAndSpaceSay) {
    engine::GameObject* parent = engine.CreateObject("parent");
    // The parent is shifted but not turned, so a position written in the wrong space would be off
    // by 100 in x and y.
    parent->SetPosition({100, 100, 0});
    parent->SetLocalEulerAngles({0, 0, 0});
    object->SetParent(parent);
    Make([](CurveTween& t) {
        t.scope = GetParam().scope;
        t.space = GetParam().space;
        t.startPoint.valAbsolute = {1, 1, 1};
        t.endPoint.valAbsolute = {3, 5, 7};
    });
    engine.Advance(0.5, 0.25);
    // Half way between the two points: (1 + 3) / 2, (1 + 5) / 2 and (1 + 7) / 2.
    const Vec3 expected{2, 3, 4};
    switch (GetParam().scope) {
        case CurveTween::Scope::Position:
            ExpectVec(GetParam().space == CurveTween::Space::Local ? object->localPosition() : object->position(),
                      expected);
            break;
        case CurveTween::Scope::Eulers:
            ExpectVec(GetParam().space == CurveTween::Space::Local ? object->localEulerAngles() : object->eulerAngles(),
                      expected);
            break;
        // Scale is read back as a local value although its case passes Space::Global.
        case CurveTween::Scope::Scale:
            ExpectVec(object->localScale(), expected);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Scopes, CurveTweenScopeTest,
                         ::testing::Values(ScopeCase{CurveTween::Scope::Position, CurveTween::Space::Local},
                                           ScopeCase{CurveTween::Scope::Position, CurveTween::Space::Global},
                                           ScopeCase{CurveTween::Scope::Eulers, CurveTween::Space::Local},
                                           ScopeCase{CurveTween::Scope::Eulers, CurveTween::Space::Global},
                                           ScopeCase{CurveTween::Scope::Scale, CurveTween::Space::Global}));

// A point with valReference set takes its value from that object, and the 99s in valAbsolute are
// ignored. The goal is read again while the tween runs: half way to 4 is 2, and once the goal has
// grown to 8, three quarters of the way is 6.
TEST_F(CurveTweenTest, AReferencePointGivesItsCurrentValue) {
    engine::GameObject* goal = engine.CreateObject("goal");
    goal->SetLocalScale({4, 4, 4});
    Make([goal](CurveTween& t) {
        t.scope = CurveTween::Scope::Scale;
        t.startPoint.valAbsolute = {0, 0, 0};
        t.endPoint.valAbsolute = {99, 99, 99};
        t.endPoint.valReference = goal;
    });
    engine.Advance(0.5, 0.25);
    ExpectVec(object->localScale(), {2, 2, 2});
    goal->SetLocalScale({8, 8, 8});
    engine.Advance(0.25, 0.25);
    ExpectVec(object->localScale(), {6, 6, 6});
}

// The start value replaces (50, 50, 0) during the build, before a frame has run. The delay uses up
// the first half second, so after one second only half of the one-second run has passed: 0.5 * 4 =
// 2.
TEST_F(CurveTweenTest, AppliesTheStartThenWaitsTheInitialDelay) {
    object->SetLocalPosition({50, 50, 0});
    Make([](CurveTween& t) {
        t.startPoint.valAbsolute = {0, 0, 0};
        t.endPoint.valAbsolute = {4, 0, 0};
        t.initialDleay = 0.5f;
    });
    ExpectVec(object->localPosition(), {0, 0, 0});
    engine.Advance(0.5, 0.25);
    ExpectVec(object->localPosition(), {0, 0, 0});
    engine.Advance(0.5, 0.25);
    ExpectVec(object->localPosition(), {2, 0, 0});
}

// With legs of 0.5 s, 1.25 s holds ends at 0.5 and 1.0 and starts at 0, 0.5 and 1.0, leaving the
// third leg half done at x = 0.5. EndTween stops the loop without raising onEnd, so the count
// stays at 2.
TEST_F(CurveTweenTest, LoopsRaisingStartAndEndEachTime) {
    auto* t = Make([](CurveTween& t) {
        t.endPoint.valAbsolute = {1, 0, 0};
        t.duration = 0.5f;
        t.loop = true;
    });
    engine.Advance(1.25, 0.25);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(starts, 3);
    ExpectVec(object->localPosition(), {0.5f, 0, 0});
    t->EndTween();
    engine.Advance(1, 0.25);
    EXPECT_EQ(ends, 2);
}

// ApplyVal writes the value for the time already elapsed and does not need a running tween. Before
// StartTween that is the start point; after a quarter second it is 0.25 * 8 = 2, which overwrites
// the position set by hand.
TEST_F(CurveTweenTest, ApplyValWritesTheCurrentElapsedTime) {
    auto* t = Make([](CurveTween& t) {
        t.endPoint.valAbsolute = {8, 0, 0};
        t.startOnEnable = false;
    });
    EXPECT_EQ(starts, 0);
    object->SetLocalPosition({3, 3, 0});
    t->ApplyVal();
    ExpectVec(object->localPosition(), {0, 0, 0});
    t->StartTween();
    engine.Advance(0.25, 0.25);
    object->SetLocalPosition({3, 3, 0});
    t->ApplyVal();
    ExpectVec(object->localPosition(), {2, 0, 0});
}

// A zero duration puts the target on its end point as the build ends, so no Advance is needed.
TEST_F(CurveTweenTest, AnotherTargetIsMovedInsteadOfItsOwnObject) {
    engine::GameObject* other = engine.CreateObject("other");
    const Vec3 own = object->localPosition();
    Make([other](CurveTween& t) {
        t.target = other;
        t.endPoint.valAbsolute = {4, 0, 0};
        t.duration = 0;
    });
    ExpectVec(other->localPosition(), {4, 0, 0});
    ExpectVec(object->localPosition(), own);
}

TEST_F(CurveTweenTest, RandomLegsChainFromEndToEnd) {
    engine.BeginBuild();
    auto* tween = object->AddComponent<CurveTween>();
    // The tween must not start by itself, because the random component first has to set its points
    // and duration.
    tween->startOnEnable = false;
    tween->endPoint.valAbsolute = {1, 1, 1};
    auto* random = object->AddComponent<CurveTweenRandom>();
    random->tweenComp = tween;
    random->val = {10, 0, 0};
    // Equal minimum and maximum make the draw predictable: the end point's x is 10 * 0.5 = 5 and
    // the duration 2 * 0.25 = 0.5 s.
    random->multiplierMin = random->multiplierMax = 0.5f;
    random->duration = 2;
    random->durationMultiplierMin = random->durationMultiplierMax = 0.25f;
    engine.EndBuild();
    ExpectVec(tween->startPoint.valAbsolute, {1, 1, 1});
    ExpectVec(tween->endPoint.valAbsolute, {5, 0, 0});
    EXPECT_FLOAT_EQ(tween->duration, 0.5f);
    engine.Advance(0.5, 0.25);
    ExpectVec(object->localPosition(), {5, 0, 0});
    ExpectVec(tween->startPoint.valAbsolute, {5, 0, 0});  // the next leg has begun
    random->SetEnabled(false);
    // With the random component disabled, finishing the leg no longer draws a new end point, so
    // this hand-set value has to survive.
    tween->endPoint.valAbsolute = {7, 7, 7};
    engine.Advance(1, 0.25);
    ExpectVec(tween->endPoint.valAbsolute, {7, 7, 7});
}

TEST_F(CurveTweenTest, RandomValuesStayInTheirRanges) {
    engine.BeginBuild();
    auto* tween = object->AddComponent<CurveTween>();
    tween->startOnEnable = false;
    auto* random = object->AddComponent<CurveTweenRandom>();
    random->tweenComp = tween;
    random->val = {10, 0, 0};
    random->multiplierMin = 0.2f;
    random->multiplierMax = 0.4f;
    random->durationMultiplierMin = 0.1f;
    random->durationMultiplierMax = 0.2f;
    engine.EndBuild();
    for (int leg = 0; leg < 20; ++leg) {
        EXPECT_GE(tween->endPoint.valAbsolute.x, 2);
        EXPECT_LE(tween->endPoint.valAbsolute.x, 4);
        EXPECT_GE(tween->duration, 0.1f);
        EXPECT_LE(tween->duration, 0.2f);
        // The step is longer than the longest possible leg of 0.2 s, so the loop keeps meeting
        // newly drawn values.
        engine.Step(0.25);
    }
}

}  // namespace
