/*
 * Starts small coroutines on a component and checks, frame by frame, when each one resumes. The
 * routines leave their trace in a log, flag or counter that belongs to the test and is passed by
 * pointer, so that data has to outlive the routine's last resume. Time moves only when a test
 * calls Step or Advance, which makes each wait's end predictable.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

using engine::Engine;
using engine::Routine;

class Host : public engine::Component {
    LUDO_COMPONENT(Host)
};

Routine Steps(std::vector<std::string>* log) {
    log->push_back("begin");
    co_await engine::NextFrame();
    log->push_back("frame");
    co_await engine::WaitForSeconds(0.5);
    log->push_back("half");
}

Routine Child(std::vector<std::string>* log) {
    log->push_back("child");
    co_await engine::NextFrame();
    log->push_back("child done");
}

Routine Parent(std::vector<std::string>* log) {
    log->push_back("parent");
    co_await Child(log);
    log->push_back("parent done");
}

Routine Throws() {
    co_await engine::NextFrame();
    throw std::runtime_error("boom");
}

Routine RealWait(bool* done) {
    co_await engine::WaitForRealSeconds(1.0);
    *done = true;
}

Routine Until(const bool* flag, int* resumed) {
    co_await engine::WaitUntil([flag] { return *flag; });
    ++*resumed;
}

class RoutineTest : public ::testing::Test {
  protected:
    // Has to be declared before host, whose initializer already calls into it; members are
    // initialized in declaration order.
    Engine engine;
    Host* host = engine.CreateObject("host")->AddComponent<Host>();
    std::vector<std::string> log;
};

TEST_F(RoutineTest, RunsAtOnceUntilTheFirstWaitThenFrameByFrame) {
    host->StartCoroutine(Steps(&log));
    EXPECT_EQ(log, std::vector<std::string>{"begin"});
    engine.Step(0.1);
    EXPECT_EQ(log.back(), "frame");
    engine.Step(0.3);
    EXPECT_EQ(log.size(), 2u);  // 0.3 of 0.5 s
    // The wait was created during the 0.1 step, so 0.3 + 0.2 brings it exactly to 0.5, and
    // reaching the limit is enough to resume.
    engine.Step(0.2);
    EXPECT_EQ(log.back(), "half");
}

TEST_F(RoutineTest, NestedRoutineRunsToCompletionFirst) {
    host->StartCoroutine(Parent(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));
    engine.Step(0.016);
    // One step is enough for both last entries: the parent goes on in the same frame in which its
    // child ends.
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child", "child done", "parent done"}));
}

TEST_F(RoutineTest, StoppedByHandleByOwnerDestructionAndByDeactivation) {
    auto h = host->StartCoroutine(Steps(&log));
    EXPECT_TRUE(engine.scheduler().IsRunning(h));
    host->StopCoroutine(h);
    EXPECT_FALSE(engine.scheduler().IsRunning(h));
    engine.Advance(1.0);
    EXPECT_EQ(log.size(), 1u);

    host->StartCoroutine(Steps(&log));
    host->gameObject()->SetActive(false);
    EXPECT_EQ(engine.scheduler().RunningCount(host), 0u);
    // Needed for the third start below, since an inactive object refuses to start routines.
    host->gameObject()->SetActive(true);

    host->StartCoroutine(Steps(&log));
    engine.Destroy(host->gameObject());
    engine.Advance(1.0);
    EXPECT_EQ(engine.scheduler().RunningCount(), 0u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "half"), 0);
}

TEST_F(RoutineTest, InactiveObjectCannotStartRoutines) {
    host->gameObject()->SetActive(false);
    EXPECT_FALSE(host->StartCoroutine(Steps(&log)));
    // Not even "begin" is there, so calling a routine function runs none of its body; only a
    // successful start does.
    EXPECT_TRUE(log.empty());
}

TEST_F(RoutineTest, ExceptionEndsOnlyItsOwnRoutine) {
    host->StartCoroutine(Throws());
    host->StartCoroutine(Steps(&log));
    engine.Step(0.016);
    engine.Advance(1.0);
    EXPECT_EQ(log.back(), "half");
    EXPECT_EQ(engine.scheduler().RunningCount(), 0u);
}

TEST_F(RoutineTest, RealTimeWaitIgnoresTimeScale) {
    bool done = false;
    engine.time().timeScale = 0;
    host->StartCoroutine(RealWait(&done));
    engine.Advance(0.9);
    EXPECT_FALSE(done);
    // 0.9 + 0.2 = 1.1 real seconds, past the 1.0 asked for, while game time has not moved at all.
    engine.Advance(0.2);
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, GameTimeWaitStopsWhenTimeIsFrozen) {
    engine.time().timeScale = 0;
    host->StartCoroutine(Steps(&log));
    engine.Advance(2.0);
    // Waiting for the next frame still ends at time scale 0; only the 0.5 s wait after it hangs.
    EXPECT_EQ(log.back(), "frame");
}

TEST_F(RoutineTest, WaitUntilChecksEachLaterFrame) {
    bool flag = true;
    int resumed = 0;
    host->StartCoroutine(Until(&flag, &resumed));
    EXPECT_EQ(resumed, 0);  // never in the frame it started in
    engine.Step(0.016);
    EXPECT_EQ(resumed, 1);
    flag = false;
    host->StartCoroutine(Until(&flag, &resumed));
    engine.Advance(0.5);
    EXPECT_EQ(resumed, 1);
    flag = true;
    engine.Step(0.016);
    EXPECT_EQ(resumed, 2);
}

// Takes the handle by pointer because StartCoroutine returns it only after the body has run to its
// first wait. When the pointer is read, one frame later, the caller has filled it in.
Routine StopSelf(engine::Scheduler* s, engine::RoutineHandle* self, int* after) {
    co_await engine::NextFrame();
    s->Stop(*self);
    co_await engine::NextFrame();
    ++*after;
}

TEST_F(RoutineTest, RoutineCanStopItself) {
    engine::RoutineHandle h;
    int after = 0;
    h = host->StartCoroutine(StopSelf(&engine.scheduler(), &h, &after));
    engine.Advance(0.1);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(engine.scheduler().IsRunning(h));
}

}  // namespace
