// The self-playing animations, the sequencer, the frame players and the lifecycle components,
// on the manual clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Image.h"
#include "ui/anim/ClipPlayer.h"
#include "ui/anim/GameAct.h"
#include "ui/anim/GameAnimation.h"
#include "ui/anim/LifecycleEvents.h"
#include "ui/anim/SpriteSlideShow.h"

namespace {

// Drives the animation components on a clock that moves only when a test advances it. Blends are
// checked by setting a value between 0 and 1 directly; players, the sequencer and the lifecycle
// components are started and then run for a stretch of simulated time. Objects and components are
// made through the fixture's helpers, configured, and only then played or enabled. Missing
// references are read back from the engine's log, which is why it is cleared before each test.
constexpr double kFrame = 1.0 / 60;

class AnimTest : public testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        // Several tests count "Unassigned reference" lines, so lines left by an earlier test would
        // spoil their totals.
        engine::Log::Clear();
    }
    // The echo setting outlives the fixture, so it is switched on again for whatever runs next.
    void TearDown() override { engine::Log::SetEchoToStderr(true); }

    engine::GameObject* Object(const std::string& name) {
        engine.BeginBuild();
        engine::GameObject* o = engine.CreateObject(name);
        engine.EndBuild();
        return o;
    }
    template <class T>
    T* Add(engine::GameObject* o) {
        engine.BeginBuild();
        T* c = o->AddComponent<T>();
        engine.EndBuild();
        return c;
    }
    // Time passes in steps of a sixtieth of a second, so an event may land up to a frame late. The
    // tests therefore look a little before or after the expected moment, not exactly at it.
    void Run(double seconds) { engine.Advance(seconds, kFrame); }

    engine::Engine engine;
};

// ---- Blends ----

struct SpriteCase {
    float f;
    std::string sprite;
};

// Four sprites give each a quarter of the range: 0.24 is still the first, 0.25 the second, and
// 0.74 (2.96 quarters) the third. A value of 1 would point past the end and stays on the last one.
TEST_F(AnimTest, SpriteAnimationPicksTheFrameOfTheValueClamped) {
    auto* anim = Add<SpriteAnimation>(Object("anim"));
    auto* image = Add<engine::Image>(Object("image"));
    anim->sprites = {"s0", "s1", "s2", "s3"};
    anim->targets = {image};
    for (const SpriteCase& c :
         {SpriteCase{0, "s0"}, SpriteCase{0.24f, "s0"}, SpriteCase{0.25f, "s1"}, SpriteCase{0.74f, "s2"},
          SpriteCase{1, "s3"}, SpriteCase{-0.5f, "s0"}, SpriteCase{1.5f, "s3"}}) {
        anim->SetValue(c.f);
        EXPECT_EQ(image->sprite, c.sprite) << c.f;
    }
    // With no sprites there is no frame to pick, and the image keeps what it shows.
    anim->sprites.clear();
    image->sprite = "kept";
    anim->SetValue(0.5f);
    EXPECT_EQ(image->sprite, "kept");
}

struct MixCase {
    engine::Vec2 range;
    float f;
    float child;
};

// The child's value is the position inside its range, held between 0 and 1: 0.75 in 0.5 to 1 gives
// 0.5, and 0.8 in 0 to 0.5 gives 1.6, held at 1. A range of zero width would divide by zero, so
// there the value passes through unchanged.
TEST_F(AnimTest, MixerGivesEachChildItsPartOfTheRange) {
    const MixCase cases[] = {{{0.5f, 1}, 0, 0},         {{0.5f, 1}, 0.5f, 0}, {{0.5f, 1}, 0.75f, 0.5f},
                             {{0.5f, 1}, 1, 1},         {{0, 0.5f}, 0.8f, 1}, {{0.3f, 0.3f}, 0.7f, 0.7f},
                             {{0.2f, 0.6f}, 0.4f, 0.5f}};
    for (const MixCase& c : cases) {
        GameAnimationMixer::Entry e{"part", nullptr, c.range};
        EXPECT_FLOAT_EQ(e.RelativeValue(c.f), c.child) << c.range.x << "-" << c.range.y << " at " << c.f;
    }
    auto* mixer = Add<GameAnimationMixer>(Object("mixer"));
    auto* child = Add<ImageFillAnimation>(Object("child"));
    auto* image = Add<engine::Image>(Object("image"));
    child->startValue = 0;
    child->endValue = 1;
    child->targets = {image};
    mixer->animations = {{"fill", child, {0.5f, 1}}};
    // Before its range begins the child is held at its start, so the image stays empty although
    // the mixer is already a quarter through.
    mixer->SetValue(0.25f);
    EXPECT_FLOAT_EQ(image->fillAmount, 0);
    mixer->SetValue(0.75f);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.5f);
    // The child stores its own relative value, not the 0.75 given to the mixer.
    EXPECT_FLOAT_EQ(child->value, 0.5f);
}

TEST_F(AnimTest, AlphaFillAndShownStateFollowTheValue) {
    auto* group = Add<engine::CanvasGroup>(Object("group"));
    auto* alpha = Add<GroupAlphaAnimation>(Object("alpha"));
    alpha->startAlpha = 0.2f;
    alpha->endAlpha = 1;
    // An empty entry among the targets is passed over. The expected alpha is 0.2 + 0.5 × (1 − 0.2)
    // = 0.6.
    alpha->targets = {group, nullptr};
    alpha->SetValue(0.5f);
    EXPECT_FLOAT_EQ(group->alpha, 0.6f);

    auto* image = Add<engine::Image>(Object("image"));
    auto* fill = Add<ImageFillAnimation>(Object("fill"));
    // The start may lie above the end, which makes the image empty as the value rises.
    fill->startValue = 1;
    fill->endValue = 0;
    fill->targets = {image};
    fill->SetValue(2);  // clamped
    EXPECT_FLOAT_EQ(image->fillAmount, 0);

    engine::GameObject* shown = Object("shown");
    auto* state = Add<ObjectsStateAnimation>(Object("state"));
    // Both ends belong to the range: the object is shown at exactly 0.25 and 0.75, and hidden at 0
    // and 0.9.
    state->activeRange = {0.25f, 0.75f};
    state->targets = {shown};
    for (float f : {0.f, 0.25f, 0.5f, 0.75f, 0.9f}) {
        state->SetValue(f);
        EXPECT_EQ(shown->activeSelf(), f >= 0.25f && f <= 0.75f) << f;
    }
}

TEST_F(AnimTest, TransformAnimationFollowsItsReferenceObjects) {
    engine::GameObject* from = Object("from");
    engine::GameObject* to = Object("to");
    engine::GameObject* target = Object("target");
    from->SetPosition({0, 0, 0});
    to->SetPosition({100, 40, 0});
    to->SetLocalScale({2, 2, 1});
    auto* anim = Add<TransformAnimation>(Object("anim"));
    anim->startPoint.refTransform = from;
    anim->endPoint.refTransform = to;
    anim->scale = true;
    anim->targets = {target};
    // Halfway between the references: x is 50 of 100, y is 20 of 40, and the scale is 1.5, between
    // the start's untouched 1 and the end's 2.
    anim->SetValue(0.5f);
    EXPECT_NEAR(target->position().x, 50, 1e-3);
    EXPECT_NEAR(target->position().y, 20, 1e-3);
    EXPECT_NEAR(target->localScale().x, 1.5f, 1e-5);
    to->SetPosition({200, 0, 0});  // read again at each blend
    anim->SetValue(1);
    EXPECT_NEAR(target->position().x, 200, 1e-3);
}

// ---- Playing ----

TEST_F(AnimTest, PlayRunsToTheEndOnceAndReversedRunsBack) {
    auto* anim = Add<ImageFillAnimation>(Object("anim"));
    auto* image = Add<engine::Image>(Object("image"));
    anim->targets = {image};
    anim->duration = 0.5f;
    int ends = 0;
    std::vector<float> seen;
    anim->AddCallbackOnEnd([&ends] { ++ends; });
    anim->ValueChanged = [&seen](float f) { seen.push_back(f); };
    anim->Play();
    // Half of the duration, so the fill should be near the middle; the wide bounds leave room for
    // frame rounding.
    Run(0.25);
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_GT(image->fillAmount, 0.3f);
    EXPECT_LT(image->fillAmount, 0.7f);
    Run(0.35);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(image->fillAmount, 1);
    // The values must never step back during forward play. This is checked before the reversed
    // run, whose falling values go into the same list.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    anim->PlayReversed();
    Run(0.6);
    EXPECT_FLOAT_EQ(image->fillAmount, 0);
    EXPECT_EQ(ends, 2);
    // The callback stays registered after a run, so the count reaches 2 with the reversed one. The
    // idle second shows that a finished animation does not report its end again.
    Run(1);
    EXPECT_EQ(ends, 2);
}

TEST_F(AnimTest, ALoopingAnimationKeepsRunningWhileItsObjectIsHidden) {
    engine::GameObject* o = Object("anim");
    auto* anim = Add<ImageFillAnimation>(o);
    anim->duration = 0.5f;
    anim->loop = true;
    int ends = 0;
    anim->AddCallbackOnEnd([&ends] { ++ends; });
    anim->Play();
    o->SetActive(false);
    // 1.6 s holds three full laps of 0.5 s, and each reports its end once. Hiding the object must
    // not stop the laps.
    Run(1.6);
    EXPECT_EQ(ends, 3);
    anim->Stop();
    Run(1);
    EXPECT_EQ(ends, 3);
}

TEST_F(AnimTest, StopShowsTheEndAndResetTheStart) {
    auto* anim = Add<ImageFillAnimation>(Object("anim"));
    auto* image = Add<engine::Image>(Object("image"));
    anim->targets = {image};
    anim->Play();
    Run(0.2);
    // Stopping jumps to the end value instead of leaving the image where the animation was
    // interrupted.
    anim->Stop();
    EXPECT_FLOAT_EQ(image->fillAmount, 1);
    EXPECT_FALSE(anim->isPlaying());
    anim->Reset();
    EXPECT_FLOAT_EQ(image->fillAmount, 0);
}

// ---- The sequencer ----

TEST_F(AnimTest, ActRunsItsTracksSideBySideAndLoopsAfterTheLongest) {
    engine::GameObject* o = Object("act");
    engine::GameObject* banner = Object("banner");
    auto* act = Add<GameAct>(o);
    int calls = 0;
    act->functions = {{[&calls] { ++calls; }, 1, nullptr}};
    // Delays add up within a track: the banner is hidden at 0.5 s and shown 1.5 s later, at 2 s.
    // The function track needs only 1 s, so the running time is the longer 2 s.
    act->objectStates = {{banner, false, 0.5f}, {banner, true, 1.5f}};
    act->loop = true;
    EXPECT_FLOAT_EQ(act->getRunningTime(), 2);
    act->StartAct();
    // Counts running tracks, not steps: the two banner steps are one track and the call is the
    // other.
    EXPECT_EQ(act->partsRunning, 2);
    Run(0.6);
    EXPECT_FALSE(banner->activeSelf());
    Run(0.5);
    EXPECT_EQ(calls, 1);
    Run(1);  // 2.1 s: the second track has ended and the act has started again
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_EQ(act->partsRunning, 2);
    Run(1);  // 3.1 s: the second run's call
    EXPECT_EQ(calls, 2);
    // Stopped during the second run. The three seconds that follow would contain further calls if
    // the loop went on.
    act->StopAct();
    EXPECT_EQ(act->partsRunning, 0);
    Run(3);
    EXPECT_EQ(calls, 2);
}

TEST_F(AnimTest, ActSkipsCallsWhoseObjectIsHiddenAndReportsMissingReferences) {
    auto* act = Add<GameAct>(Object("act"));
    engine::GameObject* needed = Object("needed");
    needed->SetActive(false);
    int calls = 0;
    // The second call adds 10 so that the total tells which calls ran: 10 means only the second,
    // 11 would mean both. The first is skipped because the object it depends on is hidden.
    act->functions = {{[&calls] { ++calls; }, 0, needed}, {[&calls] { calls += 10; }, 0.1f, nullptr}};
    act->objectStates = {{nullptr, true, 0}};
    act->sounds = {{"click", 0, 1}};
    act->StartAct();
    Run(0.3);
    EXPECT_EQ(calls, 10);
    int missing = 0;
    for (const std::string& line : engine::Log::Lines(0, nullptr))
        missing += line.find("Unassigned reference") != std::string::npos;
    EXPECT_EQ(missing, 2);  // the show/hide step's object and the sound source
    // A step with a missing reference does not hold up its track; the act still comes to its end.
    EXPECT_EQ(act->partsRunning, 0);
}

TEST_F(AnimTest, ActPlaysClipsByNameAndWaitsEachClipsLength) {
    engine::GameObject* o = Object("act");
    auto* clips = Add<ClipPlayer>(o);
    std::vector<float> popped;
    // The clip is one second long, and its function receives the time within the clip, which the
    // test records.
    clips->clips = {{"pop", 1.f, [&popped](float t) { popped.push_back(t); }}};
    auto* act = Add<GameAct>(o);
    act->animationComp = clips;
    int calls = 0;
    act->animations = {{"pop", 0.5f}, {"missing", 0}};
    act->functions = {{[&calls] { ++calls; }, 1, nullptr}};
    // The clip track is the longest: half a second, then the one-second clip.
    EXPECT_FLOAT_EQ(act->getRunningTime(), 1.5f);
    act->StartAct();
    EXPECT_EQ(act->partsRunning, 2);
    Run(0.4);
    EXPECT_TRUE(popped.empty());
    Run(0.2);
    EXPECT_EQ(clips->playing(), "pop");
    ASSERT_FALSE(popped.empty());
    // The first sample is taken at time 0, even though the clip starts somewhere inside a frame.
    EXPECT_FLOAT_EQ(popped.front(), 0);
    Run(1);  // 1.6 s: the clip has ended on its last sample, and so has the act
    // The last sample is exactly the clip's length. Without it the target could stop just short of
    // its final pose, because frames need not fall on the end.
    EXPECT_FLOAT_EQ(popped.back(), 1);
    EXPECT_TRUE(clips->playing().empty());
    EXPECT_EQ(act->partsRunning, 0);
    EXPECT_EQ(calls, 1);
    int missing = 0;
    for (const std::string& line : engine::Log::Lines(0, nullptr))
        missing += line.find("Unassigned reference: Animation Clip at 1") != std::string::npos;
    EXPECT_EQ(missing, 1);
}

TEST_F(AnimTest, AClipTrackWithoutAClipPlayerIsReportedAndTheRestRuns) {
    auto* act = Add<GameAct>(Object("act"));
    int calls = 0;
    act->animations = {{"pop", 0}};
    act->functions = {{[&calls] { ++calls; }, 0.1f, nullptr}};
    act->StartAct();
    // The clip track is not started without a player, so only the function track is counted.
    EXPECT_EQ(act->partsRunning, 1);
    Run(0.2);
    EXPECT_EQ(calls, 1);
    int missing = 0;
    for (const std::string& line : engine::Log::Lines(0, nullptr))
        missing += line.find("Unassigned reference: Animation Component") != std::string::npos;
    EXPECT_EQ(missing, 1);
}

TEST_F(AnimTest, AClipPlayerReplacesTheRunningClipAndRefusesAnUnknownName) {
    auto* clips = Add<ClipPlayer>(Object("clips"));
    std::string last;
    // Each clip writes its own name when sampled, so the variable shows which one ran most
    // recently.
    clips->clips = {{"a", 1.f, [&last](float) { last = "a"; }}, {"b", 1.f, [&last](float) { last = "b"; }}};
    ASSERT_TRUE(clips->Play("a"));
    Run(0.3);
    ASSERT_TRUE(clips->Play("b"));
    Run(0.3);
    EXPECT_EQ(last, "b");
    EXPECT_EQ(clips->playing(), "b");
    // An unknown name is refused before anything is replaced, so "b" keeps playing.
    EXPECT_FALSE(clips->Play("c"));
    EXPECT_EQ(clips->playing(), "b");
    clips->Stop();
    // Emptied after the stop, so any further sample would show up as a name.
    last.clear();
    Run(0.3);
    EXPECT_TRUE(last.empty());
}

TEST_F(AnimTest, AHiddenActDoesNotStart) {
    engine::GameObject* o = Object("act");
    auto* act = Add<GameAct>(o);
    act->functions = {{[] {}, 1, nullptr}};
    o->SetActive(false);
    // Starting has no effect on a hidden object: not even a track that could run is counted.
    act->StartAct();
    EXPECT_EQ(act->partsRunning, 0);
}

// ---- Frame players and lifecycle ----

TEST_F(AnimTest, SlideShowStartsAtTheFirstSpriteEachTimeAndWraps) {
    engine::GameObject* o = Object("show");
    auto* image = Add<engine::Image>(Object("image"));
    // Hidden before the component is added, so that sprites, image and wait are in place when it
    // is first enabled.
    o->SetActive(false);
    auto* show = Add<SpriteSlideShow>(o);
    show->sprites = {"a", "b", "c"};
    show->img = image;
    show->wait = 1;
    o->SetActive(true);
    EXPECT_EQ(image->sprite, "a");
    const std::vector<std::string> expected = {"b", "c", "a", "b"};
    for (const std::string& sprite : expected) {
        Run(1);
        EXPECT_EQ(image->sprite, sprite);
    }
    // The show was at "b" when hidden. Finding "a" afterwards means that it begins anew instead of
    // going on to "c".
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(image->sprite, "a");
}

TEST_F(AnimTest, PressFeedbackScalesTowardsTheFactorAndSnapsBack) {
    engine::GameObject* o = Object("button");
    auto* press = Add<UIInteractAnimationScale>(o);
    press->scale = UIInteractAnimationScale::Scale::x20;
    press->OnPointerDown();
    engine.Step(kFrame);
    EXPECT_NEAR(o->localScale().x, 1.06f, 1e-4);  // 30 % of the way to 1.2
    // Each frame covers 30 % of the distance left, so after sixty frames nothing measurable
    // remains.
    Run(1);
    EXPECT_NEAR(o->localScale().x, 1.2f, 1e-3);
    press->OnPointerUp();
    Run(1);
    // Compared exactly: release restores the scale itself, not a value that merely approaches 1.
    EXPECT_EQ(o->localScale(), (engine::Vec3{1, 1, 1}));
    press->OnPointerDown();
    Run(0.1);
    // Hiding a pressed button must restore its scale at once, as no later frame would do it while
    // hidden; otherwise it would come back enlarged.
    o->SetActive(false);
    EXPECT_EQ(o->localScale(), (engine::Vec3{1, 1, 1}));
}

TEST_F(AnimTest, AutoDisableHidesItsObjectAfterEachEnable) {
    engine::GameObject* o = Object("notice");
    auto* hide = Add<AutoDisable>(o);
    hide->wait = 2;
    // Hidden and shown again so that the countdown starts with the wait of 2 already set. The
    // checks at 1.9 s and 2.1 s enclose its end.
    o->SetActive(false);
    o->SetActive(true);
    Run(1.9);
    EXPECT_TRUE(o->activeSelf());
    Run(0.2);
    EXPECT_FALSE(o->activeSelf());
}

TEST_F(AnimTest, ObjectEventsRaiseEachStageAndTheDelayedEnableAFrameLater) {
    engine::GameObject* o = Object("events");
    // The object is hidden first so that the listeners are attached before its first enable, which
    // would otherwise go unheard.
    o->SetActive(false);
    auto* events = Add<ObjectEvents>(o);
    std::vector<std::string> seen;
    events->EnableEvent.AddListener([&seen] { seen.push_back("enable"); });
    events->DelayedEnableEvent.AddListener([&seen] { seen.push_back("delayed"); });
    events->DisableEvent.AddListener([&seen] { seen.push_back("disable"); });
    o->SetActive(true);
    // The enable event is raised inside SetActive itself, while the delayed one has to wait for
    // frames to run.
    EXPECT_EQ(seen, std::vector<std::string>{"enable"});
    engine.Step(kFrame);
    engine.Step(kFrame);
    EXPECT_EQ(seen, (std::vector<std::string>{"enable", "delayed"}));
    o->SetActive(false);
    EXPECT_EQ(seen.back(), "disable");
}

}  // namespace
