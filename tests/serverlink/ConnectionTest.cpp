// Connecting, disconnecting, lost connections, the host object and the lag monitor's guard.

#include <gtest/gtest.h>

#include "ServerLinkFixture.h"
#include "platform/engine/GameObject.h"
#include "platform/gameserver/Client.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

namespace serverlink_test {
namespace {

using gs::test::TestPeer;

// SetUp resets the link first and only then stores the peer's loopback address in the settings.
// The configuration read here therefore has to be built after that point; a copy kept from an
// earlier test would carry another peer's port.
TEST_F(ServerLinkTest, ConnectReportsSuccessOnAPersistentHostFromTheSettings) {
    const ServerConfig& config = ServerLink::configuration();
    EXPECT_EQ(config.name, "Config 3");
    EXPECT_EQ(config.serverAddress, "127.0.0.1");
    EXPECT_EQ(config.serverPort, peer.Port());
    EXPECT_EQ(config.databaseAddress, "");

    // An ASSERT inside ConnectLink returns from that helper alone, so this body still goes on
    // after a failed connection. The null check on the host below is what keeps the later lines
    // from going through a null pointer.
    ConnectLink();

    engine::GameObject* host = engine.FindObject(ServerLink::kHostObjectName);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->GetComponent<ServerLink>(), nullptr);
    EXPECT_TRUE(host->GetComponent<ServerLink>()->listenersAssigned());
    EXPECT_TRUE(engine.IsPersistent(host));
    EXPECT_FALSE(ServerLink::loggedIn());
    // LogWith matches by substring and returns whole entries, so a size of 1 proves the request
    // was logged exactly once for this address and port.
    EXPECT_EQ(LogWith("Connection request sent 127.0.0.1 " + std::to_string(peer.Port())).size(), 1u);
    EXPECT_EQ(LogWith("Connected to Server\n").size(), 1u);
}

TEST_F(ServerLinkTest, InitCryptoSucceedsAtOnce) {
    Outcome outcome;
    // No frame is stepped between this call and the checks, so the success callback has to run
    // inside InitCrypto itself.
    ServerLink::InitCrypto(outcome.Success(), outcome.Failure());
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.failures, 0);
}

TEST_F(ServerLinkTest, ConnectFailsWithConnectionErrorWhenTheRequestCannotStart) {
    // 70000 is above 65535, the highest TCP port, so the request fails before any network traffic.
    // That is why the failure can be checked straight after Connect without stepping a frame.
    ServerLink::configuration().serverPort = 70000;
    Outcome outcome;
    ServerLink::Connect("", outcome.Success(), outcome.Failure());
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error, "Connection error");
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_FALSE(ServerLink::connected());
}

// A loopback port that nothing listens on (taken and given back at once).
int ClosedPort() {
    // Port 0 lets the system pick a free port, and local_endpoint() tells which one it picked. The
    // acceptor closes when it leaves scope, so the caller gets a port with no listener behind it.
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

TEST_F(ServerLinkTest, ConnectTriesTheFallbacksInOrderAndKeepsTheServerThatAnswered) {
    const int first = ClosedPort();
    const int second = ClosedPort();
    // The first server is changed in the configuration itself, while the fallbacks are handed over
    // through the settings. The order under test is thus `first`, `second`, then the peer, which
    // makes two moves to a next server.
    ServerLink::configuration().serverPort = first;
    app::Settings settings = app::Settings::Current();
    settings.serverFallbacks = {{"127.0.0.1", second}, {"127.0.0.1", peer.Port()}};
    app::Settings::SetCurrent(settings);

    ConnectLink();
    EXPECT_EQ(peer.ClientCount(), 1u);
    EXPECT_EQ(LogWith("Trying the next server 127.0.0.1 " + std::to_string(second)).size(), 1u);
    EXPECT_EQ(LogWith("Trying the next server 127.0.0.1 " + std::to_string(peer.Port())).size(), 1u);

    // The next connection goes to the server that answered, without trying the dead ones again.
    Outcome disconnect;
    // The callback points at `disconnect` and can come a second time when the loss arrives, so
    // this Outcome has to stay alive for the later steps and must not move into a narrower scope.
    ServerLink::Disconnect(disconnect.Success());
    ASSERT_TRUE(StepUntil([&] { return disconnect.reported() && !ServerLink::connected(); }));
    ConnectLink();
    // The first connection has already been given up, so the count is read here as connections
    // made so far: one before the disconnect and one after it.
    EXPECT_EQ(peer.ClientCount(), 2u);
    EXPECT_EQ(LogWith("Connection request sent 127.0.0.1 " + std::to_string(first)).size(), 1u);
    EXPECT_EQ(LogWith("Connection request sent 127.0.0.1 " + std::to_string(second)).size(), 1u);
    EXPECT_EQ(LogWith("Trying the next server").size(), 2u) << "the second connection needed no other server";
}

// The list holds two dead servers, the configured one and one fallback. The first refusal leads to
// a single "Trying the next server" entry and the second ends the attempt, so the caller hears one
// failure and not one per server.
TEST_F(ServerLinkTest, ConnectFailsOnceWhenNoServerOfTheListAnswers) {
    ServerLink::configuration().serverPort = ClosedPort();
    app::Settings settings = app::Settings::Current();
    settings.serverFallbacks = {{"127.0.0.1", ClosedPort()}};
    app::Settings::SetCurrent(settings);
    Outcome outcome;
    ServerLink::Connect("", outcome.Success(), outcome.Failure());
    ASSERT_TRUE(StepUntil([&] { return outcome.reported(); }));
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_FALSE(ServerLink::connected());
    EXPECT_EQ(LogWith("Trying the next server").size(), 1u);
}

// Connect while the flags say connected: with the host still there (its client still winding the
// old connection down) and after the host was destroyed (which leaves the flag set).
class ConnectWhileConnectedTest : public ServerLinkTest, public testing::WithParamInterface<bool> {};

// Both variants expect the same result, because Connect goes by the connected flag and not by
// whether a client or host still exists.
TEST_P(ConnectWhileConnectedTest, DisconnectsReportsSuccessAndTheNextLoginConnects) {
    const bool destroyHost = GetParam();
    ConnectLink();
    if (destroyHost) {
        // Called outside a frame, Destroy takes effect at once, so the client is already gone on
        // the next line without a step.
        engine.Destroy(engine.FindObject(ServerLink::kHostObjectName));
        EXPECT_EQ(ServerLink::clientInstance(), nullptr);
        EXPECT_TRUE(ServerLink::connected());
    }

    Outcome connect;
    // With the flag set, Connect acts as a disconnect: it clears the flag and reports success, but
    // opens no connection. A caller cannot take this success as proof of a live link.
    ServerLink::Connect("", connect.Success(), connect.Failure());
    EXPECT_EQ(connect.successes, 1);  // at once, without connecting
    EXPECT_EQ(connect.failures, 0);
    EXPECT_FALSE(ServerLink::connected());
    EXPECT_EQ(LogWith("Skipping, already connected.").size(), 1u);
    EXPECT_EQ(peer.ClientCount(), 1u);

    Outcome login;
    // The flag is down by now, so Login first opens a connection of its own and then logs in over
    // it. This is what raises the peer's client count from 1 to 2.
    ServerLink::Login(kUser, kToken, kZone, login.Success(), login.Failure());
    ASSERT_TRUE(StepUntil([&] { return login.reported(); }));
    EXPECT_EQ(login.successes, 1) << login.error;
    EXPECT_TRUE(ServerLink::connected());
    EXPECT_TRUE(ServerLink::loggedIn());
    EXPECT_EQ(peer.ClientCount(), 2u);
    // Clients are numbered from 0 in the order they connect, so index 1 is the connection that
    // Login opened.
    const auto frame = peer.WaitForOp(gs::ClientOp::Login, 1);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->params.GetUtfString("un").ValueOr(""), kUser);
    // Unlike a callback given to Disconnect, the one given to Connect must not fire again while
    // the frames of the login are pumped.
    EXPECT_EQ(connect.successes, 1);
}

INSTANTIATE_TEST_SUITE_P(HostKeptOrDestroyed, ConnectWhileConnectedTest, testing::Bool());

TEST_F(ServerLinkTest, DisconnectCallsBackAtOnceAndAgainWhenTheLossArrives) {
    ConnectLink();
    std::vector<std::string> reasons;
    ServerLink::ConnectionToServerLost.AddListener([&](const std::string& reason) { reasons.push_back(reason); });

    int calls = 0;
    // The callback runs once inside this call and stays stored for the loss event, which arrives
    // in a later frame and makes the second call. Whatever it captures must live until then.
    ServerLink::Disconnect([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ServerLink::connected());
    EXPECT_FALSE(ServerLink::loggedIn());

    ASSERT_TRUE(StepUntil([&] { return calls == 2; }));
    // A loss the link caused itself carries "manual"; one caused by the other side closing carries
    // "unknown", as LostConnectionClearsTheFlagsAndPassesTheReason shows.
    EXPECT_EQ(reasons, std::vector<std::string>{"manual"});
    // Half a second of further frames gives a third call the chance to show up before the count is
    // checked again.
    engine.Advance(0.5);
    EXPECT_EQ(calls, 2);  // the slot was consumed
}

TEST_F(ServerLinkTest, DisconnectWhileDisconnectedCallsBackOnce) {
    int calls = 0;
    ServerLink::Disconnect([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(LogWith("Skipping, already disconnected.").size(), 1u);
}

TEST_F(ServerLinkTest, LostConnectionClearsTheFlagsAndPassesTheReason) {
    // LoginLink also brings the connection up, so both flags are set before the peer closes its
    // first client, index 0.
    LoginLink();
    std::vector<std::string> reasons;
    ServerLink::ConnectionToServerLost.AddListener([&](const std::string& reason) { reasons.push_back(reason); });

    peer.CloseClient(0);
    ASSERT_TRUE(StepUntil([&] { return !reasons.empty(); }));
    EXPECT_EQ(reasons, std::vector<std::string>{"unknown"});
    EXPECT_FALSE(ServerLink::connected());
    EXPECT_FALSE(ServerLink::loggedIn());
}

TEST_F(ServerLinkTest, FailedConnectionThenConnectNeverReportsUntilTheHostIsDestroyed) {
    TestPeer::Options refusing;
    // This peer refuses the handshake, so the failure comes in over the network during later
    // frames, unlike the one for an impossible port, which is reported inside Connect.
    refusing.handshake = TestPeer::Handshake::Refuse;
    TestPeer refusingPeer(refusing);
    ServerLink::configuration().serverPort = refusingPeer.Port();

    Outcome failed;
    ServerLink::Connect("", failed.Success(), failed.Failure());
    ASSERT_TRUE(StepUntil([&] { return failed.reported(); }));
    EXPECT_EQ(failed.failures, 1);
    EXPECT_FALSE(failed.error.empty());
    EXPECT_FALSE(ServerLink::connected());
    EXPECT_EQ(ServerLink::clientInstance(), nullptr);
    // The pointer is good only until the host is destroyed further down; the checks after that go
    // through the static functions.
    ServerLink* host = engine.FindObject(ServerLink::kHostObjectName)->GetComponent<ServerLink>();
    EXPECT_FALSE(host->listenersAssigned());
    EXPECT_EQ(LogWith("Could not connect to server.\n").size(), 1u);

    // The next client has no handlers: it connects, yet nobody hears of it.
    ServerLink::configuration().serverPort = peer.Port();
    Outcome silent;
    ServerLink::Connect("", silent.Success(), silent.Failure());
    // The wait asks the client directly, because the link's own connected() stays false here and
    // would never end it.
    ASSERT_TRUE(StepUntil([] { return ServerLink::clientInstance() && ServerLink::clientInstance()->IsConnected(); }));
    engine.Advance(0.5);
    EXPECT_FALSE(silent.reported());
    EXPECT_FALSE(ServerLink::connected());
    ServerLink::EnableLagMonitor();  // the link does not know of the connection
    EXPECT_FALSE(ServerLink::IsLagMonitorRunning());

    // A fresh host registers its handlers on a fresh client.
    engine.Destroy(engine.FindObject(ServerLink::kHostObjectName));
    Outcome reported;
    ServerLink::Connect("", reported.Success(), reported.Failure());
    ASSERT_TRUE(StepUntil([&] { return reported.reported(); }));
    EXPECT_EQ(reported.successes, 1) << reported.error;
    EXPECT_TRUE(ServerLink::connected());
    EXPECT_FALSE(silent.reported());
}

TEST_F(ServerLinkTest, DisablingTheHostDropsTheClientButKeepsTheFlags) {
    LoginLink();
    engine::GameObject* host = engine.FindObject(ServerLink::kHostObjectName);
    // Deactivating the host drops the client and its handlers at once, but the flags are kept
    // apart from both. Code that sees connected() return true must still check clientInstance()
    // for null.
    host->SetActive(false);
    EXPECT_EQ(ServerLink::clientInstance(), nullptr);
    EXPECT_FALSE(host->GetComponent<ServerLink>()->listenersAssigned());
    EXPECT_TRUE(ServerLink::connected());
    EXPECT_TRUE(ServerLink::loggedIn());
}

// A screen that destroys the host and connects again within one frame.
class DestroyAndConnect : public engine::Component {
    LUDO_COMPONENT(DestroyAndConnect)
  public:
    Outcome* outcome = nullptr;

  protected:
    // Update runs in every frame, so `done_` limits the sequence to the first one. Its order
    // matters: inside a frame Destroy only marks the host, and the connected flag stays set.
    // Disconnect clears that flag; otherwise Connect would take its "already connected" path and
    // open nothing.
    void Update() override {
        if (done_) return;
        done_ = true;
        engine::Destroy(engine::Engine::Current()->FindObject(ServerLink::kHostObjectName));
        ServerLink::Disconnect();
        ServerLink::Connect("", outcome->Success(), outcome->Failure());
    }

  private:
    bool done_ = false;
};

TEST_F(ServerLinkTest, HostDestroyedInAFrameIsReplacedByAFreshOneThatReports) {
    ConnectLink();
    Outcome connect;
    // The outcome is set before the first step, since Update uses the pointer without a null
    // check.
    engine.CreateObject("screen")->AddComponent<DestroyAndConnect>()->outcome = &connect;
    ASSERT_TRUE(StepUntil([&] { return connect.reported(); }));
    EXPECT_EQ(connect.successes, 1) << connect.error;
    EXPECT_TRUE(ServerLink::connected());
    // One component in all means that the marked host is really gone and that Connect made a new
    // one instead of reusing it.
    EXPECT_EQ(engine.FindObjectsOfType<ServerLink>().size(), 1u);
    EXPECT_EQ(peer.ClientCount(), 2u);
}

TEST_F(ServerLinkTest, LagMonitorDoesNothingBeforeTheConnectionIsUp) {
    ServerLink::EnableLagMonitor();
    EXPECT_FALSE(ServerLink::IsLagMonitorRunning());

    Outcome connect;
    ServerLink::Connect("", connect.Success(), connect.Failure());
    ServerLink::EnableLagMonitor();  // still connecting
    ASSERT_TRUE(StepUntil([&] { return connect.reported(); }));
    EXPECT_FALSE(ServerLink::IsLagMonitorRunning());
    // An early request to start the monitor is dropped, not remembered. Logging in pumps more
    // frames over the same connection, so a monitor that started late would have had time to send
    // a ping.
    LoginLink();
    EXPECT_EQ(CountOp(gs::ClientOp::Ping), 0u);
}

TEST_F(ServerLinkTest, LagMonitorReportsPongsWhileConnected) {
    ConnectLink();
    std::vector<int> lags;
    ServerLink::OnPongRecievedAction.AddListener([&](int lag) { lags.push_back(lag); });
    ServerLink::EnableLagMonitor();
    EXPECT_TRUE(ServerLink::IsLagMonitorRunning());
    ASSERT_TRUE(StepUntil([&] { return !lags.empty(); }));
    // A round trip on loopback can take less than the unit of the lag, so 0 is a valid value.
    EXPECT_GE(lags.front(), 0);
    EXPECT_TRUE(peer.WaitForOp(gs::ClientOp::Ping).has_value());
}

}  // namespace
}  // namespace serverlink_test
