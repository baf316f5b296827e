/*
 * Checks the value animators. A player turns elapsed time into a value, normally from 0 to 1, and
 * applies it to the animator on its object; component animators blend their states at that value,
 * and a group passes it on to other animators. A probe component records what it receives, and the
 * engine is stepped by hand with fixed frames, so the tests can predict both the values and how
 * many are applied.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "ui/anim/GroupAlphaAnimator.h"
#include "ui/anim/TransformAnimator1.h"
#include "ui/anim/uAnimatorEditorPlayer.h"
#include "ui/anim/uAnimatorGroup.h"
#include "ui/anim/uAnimatorPlayer.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// Records every value it is given.
class ValueProbe : public uAnimator {
    LUDO_COMPONENT(ValueProbe)
  public:
    // One entry per applied value, in order, so a test can count applications as well as look at
    // the latest value.
    std::vector<float> seen;

  protected:
    void Animate(float value) override { seen.push_back(value); }
};

class AnimatorPlayerTest : public testing::Test {
  protected:
    void SetUp() override {
        engine.BeginBuild();
        object = engine.CreateObject("anim");
        // The probe and the player share an object and nothing else links them, so the player
        // finds its animator there by itself.
        probe = object->AddComponent<ValueProbe>();
        player = object->AddComponent<uAnimatorPlayer>();
        engine.EndBuild();
    }
    engine::Engine engine;
    engine::GameObject* object = nullptr;
    ValueProbe* probe = nullptr;
    uAnimatorPlayer* player = nullptr;
};

TEST_F(AnimatorPlayerTest, DoubleSpeedEndsHalfwayThroughTheDuration) {
    player->duration = 2;
    player->speed = 2;
    player->initialDelay = 0.5f;
    int ended = 0, completed = 0, started = 0;
    player->OnStart.AddListener([&] { ++started; });
    player->OnEnd.AddListener([&] { ++ended; });
    player->Restart([&] { ++completed; });
    // OnStart waits for the initial delay and is not raised by Restart itself.
    EXPECT_EQ(started, 0);
    // Two seconds at double speed take 1 s, which after the 0.5 s delay ends at 1.5 s. This stops
    // at 1.45 s, just short of the end, and the next 0.1 s passes it.
    engine.Advance(0.5 + 0.95, kFrame);
    EXPECT_EQ(started, 1);
    EXPECT_LT(probe->value(), 1.f);
    EXPECT_EQ(completed, 0);
    engine.Advance(0.1, kFrame);
    EXPECT_FLOAT_EQ(probe->value(), 1.f);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(AnimatorPlayerTest, AScrubHandleAppliesOnlyAChangedValueAndLeavesThePlayerAlone) {
    engine.BeginBuild();
    auto* scrub = object->AddComponent<uAnimatorEditorPlayer>();
    engine.EndBuild();
    scrub->value = 0.25f;
    engine.Step(kFrame);
    EXPECT_FLOAT_EQ(probe->value(), 0.25f);
    // The first step has applied 0.25. A further step with the handle unmoved must add no entry.
    const std::size_t applied = probe->seen.size();
    engine.Step(kFrame);
    EXPECT_EQ(probe->seen.size(), applied);
    // The player runs the animator on its own while the handle stays where it is.
    player->duration = 1;
    player->Play();
    engine.Advance(0.5, kFrame);
    // Had the handle applied its 0.25 again on each frame, it would have pulled the value back
    // from about 0.5.
    EXPECT_GT(probe->value(), 0.4f);
    scrub->value = 0.1f;
    // Stopped before the step, so that only the moved handle writes a value in it.
    player->Stop();
    engine.Step(kFrame);
    EXPECT_FLOAT_EQ(probe->value(), 0.1f);
}

TEST_F(AnimatorPlayerTest, PlayWhileRunningStartsOverWithOneRun) {
    player->duration = 1;
    player->Play();
    engine.Advance(0.5, kFrame);
    player->Play();
    // Play applies the start value at once, before any engine step.
    EXPECT_FLOAT_EQ(probe->value(), 0.f);
    probe->seen.clear();
    // If the first run were still alive, this single step would record two values instead of one.
    engine.Step(0.1);
    ASSERT_EQ(probe->seen.size(), 1u);  // one run advances
    EXPECT_NEAR(probe->value(), 0.1f, 1e-4);
}

TEST_F(AnimatorPlayerTest, PauseKeepsTheTimeAndResumeGoesOn) {
    player->Play();
    engine.Advance(0.4, 0.1);
    player->Pause();
    engine.Advance(0.3, 0.1);
    // The 0.3 s spent paused is not counted. The tolerance allows for rounding as frame times are
    // added up.
    EXPECT_NEAR(player->timeElapsed, 0.4f, 1e-4);
    player->Resume();
    engine.Advance(0.2, 0.1);
    // 0.4 s before the pause and 0.2 s after it make 0.6, which relies on the player's default
    // duration being 1 s.
    EXPECT_NEAR(probe->value(), 0.6f, 1e-4);
}

TEST_F(AnimatorPlayerTest, StopAndResetSetTheElapsedTime) {
    player->duration = 3;
    // The argument is a fraction of the run and not seconds: 0.5 of 3 s sets the elapsed time to
    // 1.5 s.
    player->Play(0.5f);
    EXPECT_FLOAT_EQ(player->timeElapsed, 1.5f);
    EXPECT_FLOAT_EQ(probe->value(), 0.5f);
    player->Stop();
    // Stop leaves the time at the end of the run, while Reset below takes it back to 0.
    EXPECT_FLOAT_EQ(player->timeElapsed, 3.f);
    EXPECT_FALSE(player->isPlaying());
    player->Reset();
    EXPECT_FLOAT_EQ(player->timeElapsed, 0.f);
    EXPECT_FLOAT_EQ(probe->value(), 0.f);
}

TEST_F(AnimatorPlayerTest, ALoopStartsAgainWithoutCompleting) {
    player->duration = 0.5f;
    player->loop = true;
    int ended = 0, completed = 0;
    player->OnEnd.AddListener([&] { ++ended; });
    player->Restart([&] { ++completed; });
    // Passes of 0.5 s end twice within 1.3 s, leaving a third under way. OnEnd is raised for each
    // pass, but the callback given to Restart is not called while the player loops.
    engine.Advance(1.3, 0.1);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(AnimatorPlayerTest, ACurveThatNeverReachesOneKeepsRunning) {
    // The run ends when the value reaches 1, not when the time is up. This curve stops at 0.9, so
    // after five times its duration the player still counts as playing.
    player->curve = engine::AnimationCurve::Linear(0, 0, 1, 0.9f);
    player->duration = 0.2f;
    player->Play();
    engine.Advance(1, 0.1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FLOAT_EQ(probe->value(), 0.9f);
}

TEST_F(AnimatorPlayerTest, StartsByItselfWhenEnabledFromItsStartValue) {
    // Enabling is what starts the run, so the object is switched off while the fields are set.
    object->SetActive(false);
    player->startOnEnable = true;
    player->startVal = 0.25f;
    object->SetActive(true);
    EXPECT_FLOAT_EQ(probe->value(), 0.25f);
    EXPECT_TRUE(player->isPlaying());
    object->SetActive(false);
    EXPECT_FALSE(player->isPlaying());
}

TEST(ComponentAnimatorTest, ThreeStatesBlendTheTwoAroundTheValue) {
    engine::Engine engine;
    engine::GameObject* target = engine.CreateObject("target");
    auto* anim = engine.CreateObject("anim")->AddComponent<TransformAnimator1>();
    anim->components = {target};
    anim->properties.scale = Space::Local;
    TransformAnimatorState1 a, b, c;
    a.value = 1;
    a.scale = {3, 3, 3};
    b.value = 0;
    b.scale = {1, 1, 1};
    c.value = 0.5f;
    c.scale = {2, 2, 2};
    anim->properties.states = {a, b, c};  // sorted on first use
    // Sorted, the scales are 1 at 0, 2 at 0.5 and 3 at 1. The value 0.75 lies halfway between the
    // last two, which gives 2.5.
    anim->SetValue(0.75f);
    EXPECT_FLOAT_EQ(target->localScale().x, 2.5f);
    // The blend is not clamped: 1 + 1.5 * (3 - 1) = 4.
    anim->SetValue(1.5f);  // above every state: first to last, rescaled
    EXPECT_FLOAT_EQ(target->localScale().x, 4.f);
    anim->SetValue(-1);  // below the first: the first alone
    EXPECT_FLOAT_EQ(target->localScale().x, 1.f);
}

TEST(ComponentAnimatorTest, TwoStatesAreNotRescaledAndModifiersApply) {
    struct Half : ComponentAnimatorValueModifier {
        float GetModifiedValue(int, int, float v) const override { return v / 2; }
    };
    engine::Engine engine;
    auto* group = engine.CreateObject("g")->AddComponent<engine::CanvasGroup>();
    auto* anim = engine.CreateObject("anim")->AddComponent<GroupAlphaAnimator>();
    anim->components = {group};
    // Must come first, because the lines below index states 0 and 1 directly.
    anim->properties.EnsureTwoStates();
    anim->properties.states[0].alpha = 0;
    anim->properties.states[1].alpha = 1;
    anim->SetValue(0.6f);
    EXPECT_FLOAT_EQ(group->alpha, 0.6f);
    anim->properties.valueModifiers = {std::make_shared<Half>()};
    // The same input now gives half the alpha: the modifier turns 0.6 into 0.3 before the states
    // are blended.
    anim->SetValue(0.6f);
    EXPECT_FLOAT_EQ(group->alpha, 0.3f);
}

TEST(AnimatorGroupTest, PassesTheValueToEveryAnimator) {
    engine::Engine engine;
    engine::GameObject* o = engine.CreateObject("o");
    auto* first = o->AddComponent<ValueProbe>();
    auto* second = engine.CreateObject("p")->AddComponent<ValueProbe>();
    auto* group = engine.CreateObject("g")->AddComponent<uAnimatorGroup>();
    // An empty entry is skipped, and the animators may sit on objects other than the group's own.
    group->animators = {first, nullptr, second};
    group->SetValue(0.4f);
    EXPECT_EQ(first->seen, std::vector<float>{0.4f});
    EXPECT_EQ(second->seen, std::vector<float>{0.4f});
}

}  // namespace
