/*
 * Checks that StaticRoutine runs coroutines on a persistent helper object of its own, created on
 * first use. The tests start an endless frame counter, step the engine and compare the count with
 * the frames run, while they stop the routine, load scenes or deactivate hosts.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "services/StaticRoutine.h"
#include "util/CommonHost.h"

namespace {

// Never ends by itself. It waits before it counts, so starting it adds nothing and three frames
// give 3. The pointer must stay valid for as long as the routine runs.
engine::Routine CountFrames(int* frames) {
    for (;;) {
        co_await engine::NextFrame();
        ++*frames;
    }
}

class StaticRoutineTest : public ::testing::Test {
  protected:
    engine::Engine engine;
    int frames = 0;
};

TEST_F(StaticRoutineTest, RunsOnAPersistentHelperMadeOnFirstUse) {
    EXPECT_EQ(engine.FindObject("StaticRoutineHelper"), nullptr);
    const HostRoutine running = StaticRoutine::Start(CountFrames(&frames));
    ASSERT_TRUE(running);
    engine::GameObject* helper = engine.FindObject("StaticRoutineHelper");
    ASSERT_NE(helper, nullptr);
    EXPECT_TRUE(engine.IsPersistent(helper));
    EXPECT_EQ(StaticRoutine::instance()->gameObject(), helper);
    engine.Advance(0.3, 0.1);
    EXPECT_EQ(frames, 3);
}

TEST_F(StaticRoutineTest, StopEndsTheRoutine) {
    const HostRoutine running = StaticRoutine::Start(CountFrames(&frames));
    engine.Step(0.1);
    // One frame was counted before the stop; the three that follow must add nothing.
    StaticRoutine::Stop(running);
    EXPECT_FALSE(StaticRoutine::IsRunning(running));
    engine.Advance(0.3, 0.1);
    EXPECT_EQ(frames, 1);
}

TEST_F(StaticRoutineTest, IsApartFromCommonHost) {
    const HostRoutine running = StaticRoutine::Start(CountFrames(&frames));
    EXPECT_NE(StaticRoutine::instance()->gameObject(), CommonHost::instance()->gameObject());
    // Switching off the other host must not reach this routine, because the two live on different
    // objects.
    CommonHost::instance()->gameObject()->SetActive(false);
    engine.Step(0.1);
    EXPECT_TRUE(StaticRoutine::IsRunning(running));
    EXPECT_EQ(frames, 1);
}

TEST_F(StaticRoutineTest, KeepsRunningAcrossSceneLoads) {
    engine.RegisterScene("A", [] {});
    engine.RegisterScene("B", [] {});
    engine.LoadScene("A");
    StaticRoutine::Start(CountFrames(&frames));
    engine.LoadScene("B");
    engine.Advance(0.2, 0.1);
    EXPECT_EQ(frames, 2);
}

TEST_F(StaticRoutineTest, ADeactivatedHelperIsReplaced) {
    const HostRoutine running = StaticRoutine::Start(CountFrames(&frames));
    // Deactivating the helper ends its routines for good. The next instance() call must not hand
    // back the dead helper but one that can run new routines.
    StaticRoutine::instance()->gameObject()->SetActive(false);
    EXPECT_FALSE(StaticRoutine::IsRunning(running));
    StaticRoutine* fresh = StaticRoutine::instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->usable());
    EXPECT_TRUE(StaticRoutine::Start(CountFrames(&frames)));
}

}  // namespace
