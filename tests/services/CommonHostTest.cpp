/*
 * Checks the shared host object on which routines run, and the references that turn null once
 * their target is lost. The host is made on demand in the current engine and replaced when it can
 * no longer run routines. Start returns a handle that names both the routine and its host, and
 * IsRunning and Stop work through that handle. Several tests depend on when Destroy acts: outside
 * a frame at once, but inside an Update it only marks the object, which then has to count as lost
 * already.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Text.h"
#include "util/CommonHost.h"

namespace {

// Waits before it counts, so starting it adds nothing and each later frame adds one. It never ends
// by itself, and the counter must outlive the frames in which it runs.
engine::Routine CountFrames(int* frames) {
    for (;;) {
        co_await engine::NextFrame();
        ++*frames;
    }
}

class CommonHostTest : public ::testing::Test {
  protected:
    // The host can only be made while an engine exists, so every test built on this fixture gets a
    // fresh one.
    engine::Engine engine;
};

TEST_F(CommonHostTest, MadeOnFirstUseAsAPersistentObjectAndReused) {
    CommonHost* host = CommonHost::instance();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->gameObject()->name(), "CommonHost");
    EXPECT_TRUE(engine.IsPersistent(host->gameObject()));
    EXPECT_EQ(CommonHost::instance(), host);
    EXPECT_EQ(engine.FindObject("CommonHost"), host->gameObject());
}

// The ways a host can be lost. They differ in whether the object or only the component goes, and
// in whether that happens at once or in the middle of a frame.
enum class Loss { Deactivated, DestroyedObject, DestroyedInFrame, DestroyedComponent };

class CommonHostLossTest : public CommonHostTest, public ::testing::WithParamInterface<Loss> {};

TEST_P(CommonHostLossTest, IsReplacedAndItsRoutinesAreLost) {
    CommonHost* old = CommonHost::instance();
    int frames = 0;
    // The handle is kept across the loss to show that it stays dead even after a new host has
    // taken over.
    const HostRoutine running = CommonHost::Start(CountFrames(&frames));
    ASSERT_TRUE(CommonHost::IsRunning(running));
    switch (GetParam()) {
        case Loss::Deactivated:
            // The old object still exists in this case, so a replacement cannot depend on the
            // pointer being null; an inactive host has to count as unusable.
            old->gameObject()->SetActive(false);
            break;
        case Loss::DestroyedObject:
            engine.Destroy(old->gameObject());
            break;
        case Loss::DestroyedInFrame: {
            struct Destroyer : engine::Component {
                LUDO_COMPONENT(Destroyer)
                CommonHost* victim = nullptr;
                bool replacedAtOnce = false;
                void Update() override {
                    if (!victim) return;
                    engine::Engine::Current()->Destroy(victim->gameObject());
                    // Marked but not yet gone: the host already counts as lost.
                    replacedAtOnce = !victim->usable() && CommonHost::instance() != victim;
                    // Cleared so that the steps after this one do not touch the destroyed host or
                    // overwrite the result.
                    victim = nullptr;
                }
            };
            auto* destroyer = engine.CreateObject("destroyer")->AddComponent<Destroyer>();
            destroyer->victim = old;
            engine.Step(0.1);
            EXPECT_TRUE(destroyer->replacedAtOnce);
            break;
        }
        case Loss::DestroyedComponent:
            engine.Destroy(old);
            break;
    }
    engine.Step(0.1);
    EXPECT_FALSE(CommonHost::IsRunning(running));
    CommonHost* fresh = CommonHost::instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->usable());
    EXPECT_TRUE(engine.IsPersistent(fresh->gameObject()));
    // The new host has another id, which is what keeps an old handle from matching a routine on
    // it.
    EXPECT_NE(fresh->hostId(), running.host);
    // The count is taken here and not assumed to be 0, because the routine may still have run in
    // the frame in which its host was lost. Only the lack of further counting matters.
    const int before = frames;
    engine.Step(0.1);
    EXPECT_EQ(frames, before);
}

INSTANTIATE_TEST_SUITE_P(Losses, CommonHostLossTest,
                         ::testing::Values(Loss::Deactivated, Loss::DestroyedObject, Loss::DestroyedInFrame,
                                           Loss::DestroyedComponent));

TEST_F(CommonHostTest, RoutinesRunUntilStopped) {
    int frames = 0;
    const HostRoutine running = CommonHost::Start(CountFrames(&frames));
    // Half a second in steps of 0.1 makes five frames, hence a count of 5.
    engine.Advance(0.5, 0.1);
    EXPECT_EQ(frames, 5);
    CommonHost::Stop(running);
    EXPECT_FALSE(CommonHost::IsRunning(running));
    engine.Advance(0.5, 0.1);
    EXPECT_EQ(frames, 5);
}

TEST(CommonHostEnginesTest, EachEngineGetsItsOwnHostAndOldHandlesStopNothing) {
    HostRoutine old;
    {
        // The inner scope ends the first engine before the second is made, while the handle
        // outside it survives.
        engine::Engine first;
        int frames = 0;
        old = CommonHost::Start(CountFrames(&frames));
        ASSERT_TRUE(old);
    }
    engine::Engine second;
    // A new engine starts without a host; the first Start below creates it.
    EXPECT_EQ(second.FindObject("CommonHost"), nullptr);
    int frames = 0;
    const HostRoutine running = CommonHost::Start(CountFrames(&frames));
    ASSERT_TRUE(running);
    EXPECT_EQ(second.FindObject("CommonHost"), CommonHost::instance()->gameObject());
    // The scheduler of each engine numbers its routines from 1: the old handle may carry the
    // same number, but it belongs to a host that is gone.
    CommonHost::Stop(old);
    EXPECT_FALSE(CommonHost::IsRunning(old));
    // One step and a count of 1 prove that stopping the old handle left the new routine alone.
    second.Step(0.1);
    EXPECT_EQ(frames, 1);
    EXPECT_TRUE(CommonHost::IsRunning(running));
}

// Uses no fixture, since that would bring an engine along. Start has to turn the routine down
// without running it, and echo is off so that the expected refusals stay out of the test output.
TEST(CommonHostEnginesTest, NoHostWithoutAnEngine) {
    engine::Log::SetEchoToStderr(false);
    const std::size_t before = engine::Log::LineCount();
    EXPECT_EQ(CommonHost::instance(), nullptr);
    int frames = 0;
    EXPECT_FALSE(CommonHost::Start(CountFrames(&frames)));
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(engine::Log::LineCount(), before + 2);  // each refusal is logged
    engine::Log::SetEchoToStderr(true);
}

class ObjectRefTest : public CommonHostTest {};

TEST_F(ObjectRefTest, TurnsNullWhenTheObjectIsDestroyed) {
    engine::GameObject* object = engine.CreateObject("target");
    const ObjectRef ref(object);
    // Two references watch the same object, and its destruction has to reach both of them.
    const ObjectRef second(object);
    EXPECT_EQ(ref.get(), object);
    engine.Destroy(object);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(second.get(), nullptr);
}

// Only the parent is marked, so the reference to the child has to take the ancestors into account
// to read null within the same frame.
TEST_F(ObjectRefTest, TurnsNullWhenAnAncestorIsMarkedInAFrame) {
    engine::GameObject* parent = engine.CreateObject("parent");
    engine::GameObject* child = engine.CreateObject("child", parent);
    const ObjectRef ref(child);
    struct Destroyer : engine::Component {
        LUDO_COMPONENT(Destroyer)
        engine::GameObject* victim = nullptr;
        const ObjectRef* ref = nullptr;
        bool nullWhileMarked = false;
        void Update() override {
            if (!victim) return;
            engine::Engine::Current()->Destroy(victim);
            nullWhileMarked = ref->get() == nullptr;
            victim = nullptr;
        }
    };
    auto* destroyer = engine.CreateObject("destroyer")->AddComponent<Destroyer>();
    destroyer->victim = parent;
    destroyer->ref = &ref;
    engine.Step(0.1);
    EXPECT_TRUE(destroyer->nullWhileMarked);
    EXPECT_EQ(ref.get(), nullptr);
}

// The original is already watched when it is copied. The copy must not share that watch, or
// destroying it would also turn the reference to the original null.
TEST_F(ObjectRefTest, ACopyOfTheObjectIsWatchedOnItsOwn) {
    engine::GameObject* original = engine.CreateObject("original");
    const ObjectRef ref(original);
    engine::GameObject* copy = engine.Instantiate(*original);
    const ObjectRef copyRef(copy);
    engine.Destroy(copy);
    EXPECT_EQ(copyRef.get(), nullptr);
    EXPECT_EQ(ref.get(), original);
}

TEST_F(ObjectRefTest, AnObjectAlreadyMarkedIsNeverReferenced) {
    engine::GameObject* object = engine.CreateObject("target");
    struct Marker : engine::Component {
        LUDO_COMPONENT(Marker)
        engine::GameObject* victim = nullptr;
        bool refNull = false;
        void Update() override {
            if (!victim) return;
            engine::Engine::Current()->Destroy(victim);
            // The reference is made after the mark, when the object still exists in memory. It has
            // to start out null, as no later event could be relied on to clear it in time.
            refNull = ObjectRef(victim).get() == nullptr;
            victim = nullptr;
        }
    };
    auto* marker = engine.CreateObject("marker")->AddComponent<Marker>();
    marker->victim = object;
    engine.Step(0.1);
    EXPECT_TRUE(marker->refNull);
}

TEST_F(ObjectRefTest, ComponentRefTurnsNullWhenTheComponentGoes) {
    engine::GameObject* object = engine.CreateObject("label");
    auto* text = object->AddComponent<engine::Text>();
    const ComponentRef<engine::Text> ref(text);
    EXPECT_EQ(ref.get(), text);
    engine.Destroy(text);
    EXPECT_EQ(ref.get(), nullptr);
    // Only the component was destroyed, so its object has to remain.
    EXPECT_NE(engine.FindObject("label"), nullptr);
}

TEST_F(ObjectRefTest, ComponentRefTurnsNullWithItsObject) {
    auto* text = engine.CreateObject("label")->AddComponent<engine::Text>();
    const ComponentRef<engine::Text> ref(text);
    engine.Destroy(text->gameObject());
    EXPECT_EQ(ref.get(), nullptr);
    // A reference made without a component reads null as well.
    EXPECT_FALSE(ComponentRef<engine::Text>().get());
}

}  // namespace
