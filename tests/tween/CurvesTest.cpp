/*
 * Pins down what curves and gradients give between, on and outside their keys. Most tests build
 * one from literal keys, evaluate it at a few times and compare the result with numbers worked out
 * by hand. The last test needs an engine, because there a component hands its curve over to a
 * static while objects are being built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Gradient.h"
#include "ui/tween/Curves.h"
#include "util/Interpolate.h"

namespace {

using engine::AnimationCurve;
using engine::Color;
using engine::Gradient;

struct CurvePoint {
    float t;
    float expected;
};

class DefaultCurveTest : public ::testing::TestWithParam<CurvePoint> {};

// The expected values follow 3t^2 - 2t^3: at t = 1/3 that is 9/27 - 2/27 = 7/27. The points -1 and
// 2 lie outside the keys and must give the end values 0 and 1.
TEST_P(DefaultCurveTest, IsTheSmoothStep) {
    EXPECT_NEAR(Interpolate::DefaultCurve().Evaluate(GetParam().t), GetParam().expected, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Points, DefaultCurveTest,
                         ::testing::Values(CurvePoint{0, 0}, CurvePoint{1.f / 3, 7.f / 27}, CurvePoint{0.5f, 0.5f},
                                           CurvePoint{2.f / 3, 20.f / 27}, CurvePoint{1, 1}, CurvePoint{-1, 0},
                                           CurvePoint{2, 1}));

TEST(AnimationCurveTest, LinearIsAStraightLineAndHoldsItsEnds) {
    const AnimationCurve line = AnimationCurve::Linear(1, 10, 3, 20);
    EXPECT_FLOAT_EQ(line.Evaluate(2), 15);
    EXPECT_FLOAT_EQ(line.Evaluate(1.5f), 12.5f);
    EXPECT_FLOAT_EQ(line.Evaluate(0), 10);
    EXPECT_FLOAT_EQ(line.Evaluate(9), 20);
}

TEST(AnimationCurveTest, HermiteSegmentsUseTheTangents) {
    // Slope 2 leaving 0 and arriving at 1: the cubic 2t - 3t^2 + 2t^3 (through 0 and 1).
    const AnimationCurve curve({{0, 0, 0, 2}, {1, 1, 2, 0}});
    // This is 0.5 - 0.1875 + 0.03125 = 0.34375. A straight line would give 0.25, so ignored
    // tangents show up here; at 0.5 the two agree.
    EXPECT_NEAR(curve.Evaluate(0.25f), 2 * 0.25f - 3 * 0.0625f + 2 * 0.015625f, 1e-6);
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-6);
}

TEST(AnimationCurveTest, KeysAreKeptInTimeOrder) {
    AnimationCurve curve;
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0);
    curve.AddKey(1, 4);
    EXPECT_FLOAT_EQ(curve.Evaluate(-3), 4);  // one key: its value everywhere
    // AddKey returns the index where the key ends up after sorting by time: 0 goes before the key
    // at 1, and 2 goes behind both.
    EXPECT_EQ(curve.AddKey(0, 2), 0);
    EXPECT_EQ(curve.AddKey(2, 0), 2);
    EXPECT_EQ(curve.length(), 3);
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 4);
    EXPECT_GT(curve.Evaluate(0.5f), 2);
    EXPECT_LT(curve.Evaluate(0.5f), 4);
}

TEST(AnimationCurveTest, AnInfiniteTangentMakesAStep) {
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve step({{0, 1, 0, inf}, {1, 5, inf, 0}});
    // The first key's value holds right up to the second key's time, where the curve jumps.
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1);
    EXPECT_FLOAT_EQ(step.Evaluate(1), 5);
}

TEST(GradientTest, BlendsColourAndAlphaKeysApart) {
    // Alpha keys are written alpha first, then time. Alpha falls from 1 to 0 by time 0.5, so it is
    // 0.5 at 0.25, while the colour has gone only a quarter of its way.
    const Gradient g({{Color(1, 0, 0), 0}, {Color(0, 0, 1), 1}}, {{1, 0}, {0, 0.5f}});
    const Color mid = g.Evaluate(0.25f);
    EXPECT_FLOAT_EQ(mid.r, 0.75f);
    EXPECT_FLOAT_EQ(mid.b, 0.25f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f);
    EXPECT_FLOAT_EQ(g.Evaluate(0.8f).a, 0);
    EXPECT_EQ(g.Evaluate(2), Color(0, 0, 1, 0));
}

TEST(GradientTest, FixedModeHoldsTheKeyBefore) {
    // Without alpha keys the colours are fully opaque.
    Gradient g({{Color(1, 0, 0), 0}, {Color(0, 1, 0), 0.5f}}, {});
    g.mode = Gradient::Mode::Fixed;
    EXPECT_EQ(g.Evaluate(0.4f), Color(1, 0, 0, 1));
    EXPECT_EQ(g.Evaluate(0.6f), Color(0, 1, 0, 1));
    EXPECT_EQ(Gradient().Evaluate(0.3f), Color::White());
}

TEST(CurvesTest, TheLinearCollectionCurveIsTheIdentity) {
    EXPECT_FLOAT_EQ(CurvesCollection::linear.Evaluate(0.3f), 0.3f);
}

TEST(CurvesTest, ACurvesComponentPublishesItsCurveWhenCreated) {
    engine::Engine engine;
    auto* holder = engine.CreateObject("curves");
    engine.BeginBuild();
    auto* curves = holder->AddComponent<Curves>();
    curves->m_linear = AnimationCurve::Linear(0, 0, 1, 2);
    engine.EndBuild();
    EXPECT_FLOAT_EQ(Curves::linear.Evaluate(0.5f), 1);
    // The static outlives this test's engine, so it gets a plain 0 to 1 line again for whatever
    // runs next in the process.
    Curves::linear = AnimationCurve::Linear(0, 0, 1, 1);
}

}  // namespace
