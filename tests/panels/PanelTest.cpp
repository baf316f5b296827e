/*
 * Checks how a Panel opens and closes: its state, its events, the validations that may veto an
 * opening, and a close that hides the object at once or after an animation. MakePanel builds the
 * panel and hooks both events to the fixture's counters, and Animate gives it one PanelAnim for
 * both directions. Timed tests then step the engine to look at the panel in the middle of a run
 * and after it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "ui/panels/Panel.h"
#include "ui/panels/PanelAnim.h"

namespace {

using engine::GameObject;

class PanelTest : public ::testing::Test {
  protected:
    PanelTest() {
        engine::Log::SetEchoToStderr(false);
        canvas = engine.CreateObject("Canvas");
        canvas->Stretch();
    }
    // The echo switch is static and outlives the fixture, so it is turned back on for the tests
    // that follow.
    ~PanelTest() override { engine::Log::SetEchoToStderr(true); }

    // A panel on its own object, shown or hidden at first, counting its events.
    Panel* MakePanel(const std::string& name, bool shown) {
        // The active flag is set before the panel is added because the panel takes its first state
        // from the object.
        engine.BeginBuild();
        GameObject* o = engine.CreateObject(name, canvas);
        o->SetActive(shown);
        Panel* p = o->AddComponent<Panel>();
        engine.EndBuild();
        p->Activated.AddListener([this] { ++activated; });
        p->Deactivated.AddListener([this] { ++deactivated; });
        return p;
    }
    // A closing/opening PanelAnim with its fade group on the panel's object.
    PanelAnim* Animate(Panel* p) {
        // The fade group is required: PanelAnim does not run without one.
        p->gameObject()->AddComponent<engine::CanvasGroup>();
        auto* anim = p->gameObject()->AddComponent<PanelAnim>();
        p->openAnim = anim;
        p->closeAnim = anim;
        return anim;
    }

    engine::Engine engine;
    GameObject* canvas;
    int activated = 0;
    int deactivated = 0;
};

TEST_F(PanelTest, TakesItsStateFromTheObject) {
    EXPECT_TRUE(MakePanel("shown", true)->isActive());
    EXPECT_FALSE(MakePanel("hidden", false)->isActive());
}

TEST_F(PanelTest, OpensAndClosesWithItsEvents) {
    Panel* p = MakePanel("profilePanel", false);
    p->Activate();
    EXPECT_TRUE(p->isActive());
    EXPECT_TRUE(p->gameObject()->activeSelf());
    EXPECT_EQ(activated, 1);
    p->Activate();  // already open: nothing more
    EXPECT_EQ(activated, 1);
    p->Deactivate();
    EXPECT_FALSE(p->isActive());
    EXPECT_FALSE(p->gameObject()->activeSelf());  // no closing animation: hidden at once
    EXPECT_EQ(deactivated, 1);
    p->Deactivate();
    EXPECT_EQ(deactivated, 1);
    p->Toggle();
    EXPECT_TRUE(p->isActive());
    p->Toggle(false);
    EXPECT_FALSE(p->isActive());
}

TEST_F(PanelTest, ValidationThatRefusesKeepsItClosedAndSilent) {
    Panel* p = MakePanel("withdrawPanel", false);
    int asked = 0;
    p->AddValidation([&] {
        ++asked;
        return true;
    });
    // One refusal is enough to stop the opening, even though the check before it agreed. The
    // returned number is the handle that removes this check later.
    const int refuse = p->AddValidation([] { return false; });
    p->Activate();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(p->isActive());
    EXPECT_FALSE(p->gameObject()->activeSelf());
    EXPECT_EQ(activated, 0);
    p->RemoveValidation(refuse);
    p->Activate();
    EXPECT_TRUE(p->isActive());
    EXPECT_EQ(activated, 1);
}

// An exception from a check neither reaches the caller of Activate nor blocks the opening; only a
// returned false does.
TEST_F(PanelTest, ValidationThatThrowsCountsAsPassed) {
    Panel* p = MakePanel("kycPanel", false);
    p->AddValidation([]() -> bool { throw std::runtime_error("no record"); });
    p->Activate();
    EXPECT_TRUE(p->isActive());
}

TEST_F(PanelTest, ClosingAnimationHidesTheObjectWhenItEnds) {
    Panel* p = MakePanel("sheet", true);
    PanelAnim* anim = Animate(p);
    p->Deactivate();
    // State and event change as the close begins, not when it ends, so a Deactivated listener can
    // still find the object active.
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(deactivated, 1);
    EXPECT_TRUE(p->gameObject()->activeSelf());  // still there while it closes
    engine.Advance(0.1);
    EXPECT_TRUE(p->gameObject()->activeSelf());
    EXPECT_LT(p->gameObject()->GetComponent<engine::CanvasGroup>()->alpha, 1);
    // The total of 0.25 s is past the 0.2 s run, and its end is what hides the object.
    engine.Advance(0.15);
    EXPECT_FALSE(p->gameObject()->activeSelf());
    EXPECT_FALSE(anim->running());
}

TEST_F(PanelTest, ClosingWithoutAnimationHidesAtOnce) {
    Panel* p = MakePanel("sheet", true);
    Animate(p);
    // Passing false skips the closing animation although one is set, so the object is hidden
    // without any engine step.
    p->Deactivate(false);
    EXPECT_FALSE(p->gameObject()->activeSelf());
}

TEST_F(PanelTest, ReopeningDuringTheCloseKeepsItOpen) {
    Panel* p = MakePanel("sheet", true);
    Animate(p);
    p->Deactivate();
    // Half of the 0.2 s close has run here. Reopening must drop its pending hide, or the object
    // would vanish during the 0.5 s that follow; that time also lets the fade return to 1.
    engine.Advance(0.1);
    p->Activate();
    engine.Advance(0.5);
    EXPECT_TRUE(p->isActive());
    EXPECT_TRUE(p->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(p->gameObject()->GetComponent<engine::CanvasGroup>()->alpha, 1);
}

// Hiding the parent stops the animation before its end, so the close has to be completed another
// way. Otherwise the sheet would come back with its parent, half faded, while its panel counts as
// closed.
TEST_F(PanelTest, ParentHiddenDuringTheCloseLeavesItHidden) {
    engine.BeginBuild();
    GameObject* parent = engine.CreateObject("parent", canvas);
    GameObject* o = engine.CreateObject("sheet", parent);
    Panel* p = o->AddComponent<Panel>();
    engine.EndBuild();
    PanelAnim* anim = Animate(p);
    p->Deactivate();
    parent->SetActive(false);
    EXPECT_FALSE(anim->running());
    parent->SetActive(true);
    EXPECT_FALSE(o->activeSelf());
}

}  // namespace
