// The reachability probe and the shared reconnection routine.

#include <gtest/gtest.h>

#include <memory>

#include "core/ConnectionWatchdog.h"
#include "core/Reachability.h"
#include "platform/engine/GameObject.h"
#include "tests/watchdog/WatchdogFixture.h"

namespace watchdog_test {
namespace {

// A component that owns the routines under test.
class Owner : public engine::Component {
    LUDO_COMPONENT(Owner)
};

class ProbeTest : public WatchdogTest {
  protected:
    // The initializer can use engine because the members of the base class are constructed first.
    // The object therefore exists before SetUp runs.
    Owner* owner = engine.CreateObject("owner")->AddComponent<Owner>();
};

struct ProbeCase {
    const char* name;
    int status;  // 0: nothing listens at the address
    bool reachable;
};

class ProbeOutcomeTest : public ProbeTest, public testing::WithParamInterface<ProbeCase> {};

TEST_P(ProbeOutcomeTest, ReportsWhetherTheRequestCompletedWithoutAnError) {
    const ProbeCase& c = GetParam();
    // When nothing is to listen, this server keeps its usual 200 and is not addressed at all,
    // which is why its request count must stay 0.
    probe.SetStatus(c.status == 0 ? 200 : c.status);
    // The test and the coroutine share the result, so the test can poll it while the probe runs.
    auto result = std::make_shared<Reachability::Result>();
    // An empty address makes the probe use the one from the settings, which SetUp has pointed at
    // the local server.
    owner->StartCoroutine(Reachability::Probe(result, c.status == 0 ? probetest::ProbeServer::ClosedUrl() : ""));
    EXPECT_FALSE(result->done);  // never within the frame that sent it
    ASSERT_TRUE(StepUntil([&] { return result->done; }));
    EXPECT_EQ(result->reachable, c.reachable);
    // The error text is empty exactly when the address was reachable. A 404 or 503 counts as
    // unreachable although an answer did arrive.
    EXPECT_EQ(result->error.empty(), c.reachable);
    EXPECT_GT(result->seconds, 0);
    EXPECT_EQ(probe.requests(), c.status == 0 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ProbeOutcomeTest,
                         testing::Values(ProbeCase{"Ok", 200, true}, ProbeCase{"ServerError", 503, false},
                                         ProbeCase{"NotFound", 404, false}, ProbeCase{"NobodyListens", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProbeTest, UsesTheSettingsAddressWhenNoneIsGiven) {
    EXPECT_EQ(Reachability::ProbeUrl(), probe.Url());
    auto result = std::make_shared<Reachability::Result>();
    owner->StartCoroutine(Reachability::Probe(result));
    ASSERT_TRUE(StepUntil([&] { return result->done; }));
    EXPECT_TRUE(result->reachable);
    EXPECT_EQ(probe.requests(), 1);
}

TEST_F(ProbeTest, EndsUnreportedWhenItsOwnerGoes) {
    auto result = std::make_shared<Reachability::Result>();
    owner->StartCoroutine(Reachability::Probe(result));
    // The coroutine belongs to its owner and ends with it, without a final write to the result.
    // Code that waits for done alone would wait forever in this case.
    engine.Destroy(owner->gameObject());
    // Half a second of game time, during which a surviving routine could still report.
    for (int i = 0; i < 30; ++i) engine.Step(kFrame);
    EXPECT_FALSE(result->done);
}

// Runs Reconnect through one restartable slot, so that a second Start in the same test replaces
// the routine of the first.
class ReconnectTest : public ProbeTest {
  protected:
    // Starts the routine for `name` / `password` on the owner.
    std::shared_ptr<ConnectionWatchdog::Outcome> Start(const std::string& name, const std::string& password,
                                                       std::string probeUrl = "") {
        auto outcome = std::make_shared<ConnectionWatchdog::Outcome>();
        // Restart stops the routine the slot is still running before it starts the new one. The
        // outcome of a stopped routine is never marked done.
        slot.Restart(owner, ConnectionWatchdog::Reconnect(name, password, outcome, std::move(probeUrl)));
        return outcome;
    }
    // The login frames, after waiting for `count` of them: the peer records a frame after
    // answering it.
    std::vector<gs::test::ReceivedFrame> Logins(size_t count) const {
        return peer.WaitForCount(
            [](const gs::test::ReceivedFrame& f) { return f.op == gs::ToWire(gs::ClientOp::Login); }, count);
    }
    RestartableRoutine slot;
};

TEST_F(ReconnectTest, ReplacesTheHostObjectWaitsASecondThenLogsIn) {
    // An old connection: its host object must go, so that the next connect uses a fresh client.
    bool first = false;
    ServerLink::Login("dev-1", "", GameStats::zone, [&] { first = true; });
    ASSERT_TRUE(StepUntil([&] { return first; }));
    engine::GameObject* oldHost = engine.FindObject(ServerLink::kHostObjectName, true);
    ASSERT_NE(oldHost, nullptr);
    // The id is copied now because the old object will be destroyed, and a comparison made later
    // must not go through its pointer.
    const std::uint64_t oldId = oldHost->id();

    auto outcome = Start("ann", "tok-1");
    // The client disappears together with its host object, which happens only after the probe has
    // succeeded.
    ASSERT_TRUE(StepUntil([&] { return ServerLink::clientInstance() == nullptr; }));
    // The teardown wait: nothing connects for a second of game time.
    engine.Advance(ConnectionWatchdog::kHostTeardownSeconds - 0.1);
    EXPECT_EQ(ServerLink::clientInstance(), nullptr);
    EXPECT_FALSE(outcome->done);

    ASSERT_TRUE(StepUntil([&] { return outcome->done; }));
    EXPECT_TRUE(outcome->ok) << outcome->error;
    EXPECT_EQ(outcome->step, ConnectionWatchdog::Step::Done);
    engine::GameObject* host = engine.FindObject(ServerLink::kHostObjectName, true);
    ASSERT_NE(host, nullptr);
    // A different id shows that a new host object was made under the same name, not that the old
    // one was kept.
    EXPECT_NE(host->id(), oldId);
    EXPECT_TRUE(ServerLink::loggedIn());
    EXPECT_EQ(ServerLink::loggedInUsername(), "ann");
    // Two login frames are expected: index 0 is the earlier "dev-1" login and index 1 is the one
    // made by the reconnection.
    const auto logins = Logins(2);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].params.GetUtfString("un").ValueOr(""), "ann");
    EXPECT_EQ(logins[1].params.GetUtfString("pw").ValueOr(""), "tok-1");
    EXPECT_EQ(logins[1].params.GetUtfString("zn").ValueOr(""), GameStats::zone);
    // The plain login at the start sends no probe, so the single request belongs to the
    // reconnection.
    EXPECT_EQ(probe.requests(), 1);
}

TEST_F(ReconnectTest, AFailedProbeStopsBeforeTouchingTheLink) {
    // A host object with its link component is put in place so that the test can see it survive
    // the failed probe.
    engine::GameObject* host = engine.CreateObject(ServerLink::kHostObjectName);
    host->AddComponent<ServerLink>();
    auto outcome = Start("ann", "", probetest::ProbeServer::ClosedUrl());
    ASSERT_TRUE(StepUntil([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->ok);
    // The outcome keeps the step at which the routine stopped. Here it never got beyond the probe,
    // so the host stays alive and the peer has seen no client.
    EXPECT_EQ(outcome->step, ConnectionWatchdog::Step::Probe);
    EXPECT_FALSE(outcome->error.empty());
    EXPECT_TRUE(engine::GameObject::IsAlive(host));
    EXPECT_FALSE(host->destroyed());
    EXPECT_EQ(peer.ClientCount(), 0u);
}

TEST_F(ReconnectTest, RestartingStopsTheRunningRoutine) {
    // Both routines start without a frame between them, so the first is stopped long before it
    // could log in.
    auto first = Start("ann", "");
    auto second = Start("bob", "");
    EXPECT_TRUE(slot.running());
    ASSERT_TRUE(StepUntil([&] { return second->done; }));
    // Runs on a little longer, so that a first routine that was still alive would have time to
    // show itself.
    engine.Advance(0.5);
    EXPECT_FALSE(first->done);
    EXPECT_TRUE(second->ok);
    EXPECT_EQ(ServerLink::loggedInUsername(), "bob");
    // One login frame in all, and the link's user name shows that it was bob's.
    ASSERT_EQ(Logins(1).size(), 1u);
    EXPECT_FALSE(slot.running());
}

TEST_F(ReconnectTest, AServerThatCannotBeReachedFailsTheConnectStep) {
    app::Settings settings = app::Settings::Current();
    settings.serverPort = 1;  // nothing listens on a privileged port here
    app::Settings::SetCurrent(settings);
    ServerLink::ResetForTests();  // the link takes its address from the settings again
    auto outcome = Start("ann", "");
    ASSERT_TRUE(StepUntil([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->ok);
    // The probe address is untouched by the changed port, so the probe passes and the failure
    // falls on the connect step.
    EXPECT_EQ(outcome->step, ConnectionWatchdog::Step::Connect);
    EXPECT_FALSE(outcome->error.empty());
}

// Makes the peer answer logins with a refusal and a fixed text, which the test expects to find
// again in the outcome.
gs::test::TestPeer::Options RefusingLogins() {
    gs::test::TestPeer::Options options;
    options.logins = gs::test::TestPeer::Logins::Refuse;
    options.loginError = "Invalid session token";
    return options;
}

class RefusedLoginTest : public WatchdogTest {
  protected:
    // The options must go through the constructor, because the peer is built from them before any
    // test code runs.
    RefusedLoginTest() : WatchdogTest(RefusingLogins()) {}
    Owner* owner = engine.CreateObject("owner")->AddComponent<Owner>();
};

TEST_F(RefusedLoginTest, ARefusedLoginFailsTheLoginStepWithTheServersText) {
    auto outcome = std::make_shared<ConnectionWatchdog::Outcome>();
    owner->StartCoroutine(ConnectionWatchdog::Reconnect("ann", "stale", outcome));
    ASSERT_TRUE(StepUntil([&] { return outcome->done; }));
    EXPECT_FALSE(outcome->ok);
    // Probe and connection both succeed here, so the step tells a refused login from an
    // unreachable server.
    EXPECT_EQ(outcome->step, ConnectionWatchdog::Step::Login);
    // The server's text arrives unchanged, so a caller can show it as it is.
    EXPECT_EQ(outcome->error, "Invalid session token");
    EXPECT_FALSE(ServerLink::loggedIn());
}

}  // namespace
}  // namespace watchdog_test
