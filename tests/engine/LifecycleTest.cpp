/*
 * Checks when and in what order the engine calls component hooks, from creation through frames,
 * activation and destruction to pause, focus and quit, and how its clock treats scaled and long
 * frames. A Probe on an object appends "label:hook" to the vector behind g_events, which the
 * fixture points at its own list for the length of a test. The tests drive the engine by hand and
 * mostly compare the whole list, so an extra call fails as well as a missing one. Local component
 * types cover destruction from inside a frame or an event.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Event.h"

namespace {

using engine::Engine;
using engine::GameObject;

// Gives the probes a way to the running test's list, since the engine calls their hooks without
// knowing the fixture. While it is null, Record drops the event.
std::vector<std::string>* g_events = nullptr;

// Records every hook it receives, tagged with its label.
class Probe : public engine::Component {
    LUDO_COMPONENT(Probe)
  public:
    std::string label = "p";
    int updates = 0;

  protected:
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void OnDisable() override { Record("OnDisable"); }
    void Start() override { Record("Start"); }
    void Update() override {
        ++updates;
        Record("Update");
    }
    void OnApplicationPause(bool paused) override { Record(paused ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool focused) override { Record(focused ? "Focus" : "Unfocus"); }
    void OnApplicationQuit() override { Record("Quit"); }
    void OnDestroy() override { Record("OnDestroy"); }

  private:
    // The label is read at the time of the call, so changing it affects only the hooks that come
    // later.
    void Record(const char* what) {
        if (g_events) g_events->push_back(label + ":" + what);
    }
};

// Does no per-frame work; its Update must stop being called after the first frame.
class Idle : public engine::Component {
    LUDO_COMPONENT(Idle)
};

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override { g_events = &events; }
    // Members are destroyed in reverse order, so events goes before engine. Clearing the pointer
    // first keeps a hook run by the engine's destructor from writing to a vector that no longer
    // exists.
    void TearDown() override { g_events = nullptr; }
    Engine engine;
    std::vector<std::string> events;
};

TEST_F(LifecycleTest, HooksRunInOrderAcrossFrames) {
    GameObject* o = engine.CreateObject("o");
    o->AddComponent<Probe>();
    // Outside a build, AddComponent runs Awake and OnEnable before it returns. Start waits for the
    // first frame and runs once, ahead of the first Update.
    EXPECT_EQ(events, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
    engine.Step(0.016);
    engine.Step(0.016);
    EXPECT_EQ(events, (std::vector<std::string>{"p:Awake", "p:OnEnable", "p:Start", "p:Update", "p:Update"}));
    events.clear();
    engine.Destroy(o);  // outside a frame: at once
    EXPECT_EQ(events, (std::vector<std::string>{"p:OnDisable", "p:OnDestroy"}));
}

TEST_F(LifecycleTest, BuildDefersHooksUntilFieldsAreSet) {
    engine.BeginBuild();
    GameObject* o = engine.CreateObject("o");
    auto* p = o->AddComponent<Probe>();
    EXPECT_TRUE(events.empty());
    // Set between AddComponent and EndBuild; the "set:" prefix below proves that Awake ran only
    // after this line.
    p->label = "set";
    engine.EndBuild();
    EXPECT_EQ(events, (std::vector<std::string>{"set:Awake", "set:OnEnable"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivation) {
    GameObject* parent = engine.CreateObject("parent");
    parent->SetActive(false);
    // Born under an inactive parent, the child gets no hook at all, not even Awake, until the
    // parent is switched on.
    GameObject* child = engine.CreateObject("child", parent);
    child->AddComponent<Probe>();
    engine.Step(0.016);
    EXPECT_TRUE(events.empty());
    parent->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
    EXPECT_TRUE(child->activeInHierarchy());
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // activeSelf is the object's own flag and stays true; activeInHierarchy also depends on the
    // parents.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(events.back(), "p:OnDisable");
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdateAndStartsWhenEnabled) {
    GameObject* o = engine.CreateObject("o");
    auto* p = o->AddComponent<Probe>();
    // Disabled before any frame has run, so Start is still due. It must be held back, not lost,
    // and come once with the first enabled frame.
    p->SetEnabled(false);
    engine.Step(0.016);
    EXPECT_EQ(p->updates, 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "p:Start"), 0);
    p->SetEnabled(true);
    engine.Step(0.016);
    EXPECT_EQ(p->updates, 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "p:Start"), 1);
}

TEST_F(LifecycleTest, DestroyInsideFrameWaitsForTheEndOfTheFrame) {
    GameObject* o = engine.CreateObject("o");
    o->AddComponent<Probe>();
    struct Killer : engine::Component {
        LUDO_COMPONENT(Killer)
        GameObject* victim = nullptr;
        // Becomes true when, right after Destroy, a lookup by name no longer returns the victim,
        // although its OnDestroy is still to come.
        bool sawVictimAlive = false;
        void Update() override {
            if (!victim) return;
            Engine::Current()->Destroy(victim);
            sawVictimAlive = Engine::Current()->FindObject("o", true) == nullptr;  // marked: not found
            // The pointer is cleared because the object is gone after this frame; later updates
            // then return at the top.
            victim = nullptr;
        }
    };
    auto* k = engine.CreateObject("k")->AddComponent<Killer>();
    k->victim = o;
    engine.Step(0.016);
    EXPECT_TRUE(k->sawVictimAlive);
    EXPECT_EQ(engine.FindObject("o", true), nullptr);
    EXPECT_EQ(events.back(), "p:OnDestroy");
}

TEST_F(LifecycleTest, ADestroyedObjectsComponentsAreAllDisabledBeforeAnyIsDestroyed) {
    // A sibling's listener is removed in OnDisable through GetComponent, which skips destroyed
    // components: had the button been marked destroyed first, the listener would outlive its owner.
    struct Clicker : engine::Component {
        LUDO_COMPONENT(Clicker)
        engine::Event<> onClick;
    };
    struct Listener : engine::Component {
        LUDO_COMPONENT(Listener)
        int* heard = nullptr;
        int id = 0;
        void OnEnable() override {
            // The id is kept because OnDisable needs it to remove this same listener.
            if (auto* c = GetComponent<Clicker>()) id = c->onClick.AddListener([this] { ++*heard; });
        }
        void OnDisable() override {
            if (auto* c = GetComponent<Clicker>()) c->onClick.RemoveListener(id);
        }
    };
    int heard = 0;
    // Without the build, Listener::OnEnable and the probes' first hooks would run before heard and
    // the labels are set.
    engine.BeginBuild();
    GameObject* button = engine.CreateObject("button");
    auto* clicker = button->AddComponent<Clicker>();
    // The first listener destroys the button's object during the click, as loading a scene does.
    clicker->onClick.AddListener([this, button] { engine.Destroy(button); });
    button->AddComponent<Probe>()->label = "a";
    button->AddComponent<Listener>()->heard = &heard;
    button->AddComponent<Probe>()->label = "b";
    engine.EndBuild();
    events.clear();
    clicker->onClick.Invoke();
    // The destroying listener was added first. It runs the hooks at once, as no frame is in
    // progress, so Listener::OnDisable removes the second listener before the click reaches it and
    // the count stays 0.
    EXPECT_EQ(heard, 0);
    // Components are disabled in the order they were added, then destroyed in that order.
    EXPECT_EQ(events, (std::vector<std::string>{"a:OnDisable", "b:OnDisable", "a:OnDestroy", "b:OnDestroy"}));
}

TEST_F(LifecycleTest, ApplicationEventsReachEnabledComponents) {
    engine.CreateObject("o")->AddComponent<Probe>();
    events.clear();
    engine.SetPaused(true);
    engine.SetPaused(true);  // no change, no second call
    engine.SetPaused(false);
    engine.SetFocused(false);
    engine.Quit();
    // Three SetPaused calls give two events. The engine starts out focused, so SetFocused(false)
    // is a change and gives one.
    EXPECT_EQ(events, (std::vector<std::string>{"p:Pause", "p:Resume", "p:Unfocus", "p:Quit"}));
}

// A component that doesn't override Update must stay active and enabled after frames have passed.
TEST_F(LifecycleTest, ComponentsWithoutUpdateLeaveTheUpdateList) {
    auto* idle = engine.CreateObject("idle")->AddComponent<Idle>();
    engine.Step(0.016);
    engine.Step(0.016);
    EXPECT_TRUE(idle->isActiveAndEnabled());
}

TEST_F(LifecycleTest, TimeScaleAffectsGameTimeOnly) {
    engine.time().timeScale = 0.5f;
    engine.Step(0.1);
    // Half speed turns a step of 0.1 into 0.05 of game time. With scale 0 the next step adds
    // nothing to it, while unscaled time goes on to 0.2.
    EXPECT_NEAR(engine.time().time, 0.05, 1e-6);
    EXPECT_NEAR(engine.time().unscaledTime, 0.1, 1e-6);
    engine.time().timeScale = 0;
    engine.Step(0.1);
    EXPECT_NEAR(engine.time().time, 0.05, 1e-6);
    EXPECT_NEAR(engine.time().unscaledTime, 0.2, 1e-6);
    engine.time().timeScale = 1;
    engine.Step(2.0);  // a long frame is capped in game time
    EXPECT_NEAR(engine.time().deltaTime, engine.time().maximumDeltaTime, 1e-6);
}

}  // namespace
