// The client's connection over loopback TCP: handshake, failures, the reasons of a lost connection, login.

#include <asio.hpp>

#include "tests/gameserver/ClientFixture.h"
#include "tests/support/Hex.h"

namespace gs::test {
namespace {

// Connect() returns after the success event has been recorded, so the peer has already answered
// the handshake when the checks start.
TEST_F(ClientTest, ConnectPerformsTheHandshake) {
    Connect();
    EXPECT_TRUE(client.IsConnected());
    EXPECT_EQ(client.ServerName(), "test-peer 1");
    auto hello = peer.WaitForOp(ClientOp::Handshake);
    ASSERT_TRUE(hello);
    // Index 0 proves that nothing, not even a login, went out ahead of the handshake.
    EXPECT_EQ(hello->index, 0u) << "the handshake is the first frame";
    EXPECT_EQ(hello->params.GetUtfString("v").Value(), "1");
    EXPECT_EQ(hello->params.GetUtfString("cl").Value(), "gs-client 1.0");
    // The return value only says whether an attempt was started. The outcome arrives later as a
    // connection event, and none is expected here.
    EXPECT_FALSE(client.Connect("127.0.0.1", peer.Port())) << "a second connect is refused";
}

// No test step connects first, so the refusal has to come straight from the return value, without
// pumping.
TEST_F(ClientTest, RequestsWhileDisconnectedAreNotSent) {
    EXPECT_EQ(client.Login("zone", "alice", ""), SendStatus::NotConnected);
    EXPECT_EQ(client.SendExtensionRequest("lb", Params()), SendStatus::NotConnected);
    EXPECT_EQ(client.JoinRoom("r1"), SendStatus::NotConnected);
}

// The peer reads the handshake but leaves it unanswered, which holds the client in the connecting
// state. Options() and Settings() are static because they run before the base class is
// constructed.
class SilentPeerTest : public ClientTest {
  protected:
    SilentPeerTest() : ClientTest(Options(), Settings()) {}
    static TestPeer::Options Options() {
        TestPeer::Options o;
        o.handshake = TestPeer::Handshake::Ignore;
        return o;
    }
    static ClientSettings Settings() {
        ClientSettings s;
        // The timeout has to expire within the wait of PumpUntil, so keep it short. It must still
        // leave DisconnectWhileConnectingCancels time to reach Disconnect(), as that test expects
        // the cancel message and not the timeout one.
        s.handshakeTimeout = std::chrono::milliseconds(200);
        s.clientName = "ludo 1.0.0";
        return s;
    }
};

TEST_F(SilentPeerTest, ConnectFailsWhenTheHandshakeIsNotAnswered) {
    ASSERT_TRUE(client.Connect("127.0.0.1", peer.Port()));
    EXPECT_TRUE(client.IsConnecting());
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.connection.empty(); }));
    EXPECT_FALSE(record.connection[0].success);
    EXPECT_NE(record.connection[0].errorMessage.find("timed out"), std::string::npos)
        << record.connection[0].errorMessage;
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.IsConnecting());
    EXPECT_EQ(peer.WaitForOp(ClientOp::Handshake)->params.GetUtfString("cl").Value(), "ludo 1.0.0");
}

// Waiting for the handshake at the peer makes sure that the TCP connection stands and only the
// answer is outstanding when Disconnect() is called. A session that was never established ends in
// a failed connection event, and connectionLost stays empty.
TEST_F(SilentPeerTest, DisconnectWhileConnectingCancels) {
    ASSERT_TRUE(client.Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(peer.WaitForOp(ClientOp::Handshake));
    client.Disconnect();
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.connection.empty(); }));
    EXPECT_FALSE(record.connection[0].success);
    EXPECT_EQ(record.connection[0].errorMessage, "Connection cancelled");
    EXPECT_TRUE(record.connectionLost.empty());
}

// Here the peer does answer, but with a refusal, so the failure arrives as a reply and needs no
// shortened timeout.
class RefusingPeerTest : public ClientTest {
  protected:
    RefusingPeerTest() : ClientTest(Options()) {}
    static TestPeer::Options Options() {
        TestPeer::Options o;
        o.handshake = TestPeer::Handshake::Refuse;
        return o;
    }
};

TEST_F(RefusingPeerTest, ConnectFailsWithTheRefusalMessage) {
    ASSERT_TRUE(client.Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.connection.empty(); }));
    EXPECT_FALSE(record.connection[0].success);
    EXPECT_EQ(record.connection[0].errorMessage, "Handshake refused: unsupported protocol version");
}

TEST_F(ClientTest, ConnectFailsWhenNothingListens) {
    uint16_t closedPort;
    {
        // Port 0 lets the system pick a free port. The number is read while the acceptor is open,
        // and leaving the block closes it, so that nothing listens there any more.
        asio::io_context io;
        asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        closedPort = acceptor.local_endpoint().port();
    }
    // Connect() still returns true, since the refusal by the system is only reported through the
    // event.
    ASSERT_TRUE(client.Connect("127.0.0.1", closedPort));
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.connection.empty(); }));
    EXPECT_FALSE(record.connection[0].success);
    // rfind with position 0 tests for a prefix. The text behind it comes from the system and
    // differs between platforms, so it is not compared.
    EXPECT_EQ(record.connection[0].errorMessage.rfind("Connection failed: ", 0), 0u)
        << record.connection[0].errorMessage;
}

// One way to lose a connection. The cause runs on a logged-in client and gets both ends, because
// either side may start the loss; name becomes part of the test name and so must be unique and
// made of letters, digits and underscores.
struct LostCase {
    const char* name;
    std::function<void(TestPeer&, Client&)> cause;
    const char* reason;
};

class ConnectionLostTest : public ClientTest, public testing::WithParamInterface<LostCase> {};

// The login, the joined room and the running lag monitor give the client something to forget;
// without them the checks for empty state would pass trivially.
TEST_P(ConnectionLostTest, ReportsTheReasonAndForgetsTheSession) {
    LogIn();
    PushJoin(5, "r5");
    ASSERT_TRUE(client.StartLagMonitor(std::chrono::milliseconds(1000), 3));
    GetParam().cause(peer, client);
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.connectionLost.empty(); }));
    EXPECT_EQ(record.connectionLost[0].reason, GetParam().reason) << record.connectionLost[0].detail;
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.IsLagMonitorRunning());
    EXPECT_EQ(client.MySelf(), nullptr);
    EXPECT_TRUE(client.JoinedRooms().empty());
    EXPECT_TRUE(client.UserList().empty());
    EXPECT_TRUE(client.CurrentZone().empty());

    // The client can connect again afterwards.
    record.connection.clear();
    // The fixture waits for record.connection to be non-empty. With the old success event still in
    // it, the wait would end at once and prove nothing about the second handshake.
    Connect();
    // Still one entry: the loss was reported once, and connecting again added no further report.
    EXPECT_EQ(record.connectionLost.size(), 1u);
}

// Sends the server's own notice of a disconnect; the client is expected to pass the reason text on
// unchanged.
void PushDisconnect(TestPeer& peer, const char* reason) {
    Params p;
    p.SetUtfString("reason", reason);
    peer.Push(0, ServerOp::Disconnect, p);
}

// A local Disconnect() gives "manual", a socket closed without notice gives "unknown", a
// disconnect frame gives the reason it carries, and bytes that break the framing or encoding give
// "protocol". PushRaw is used for the last group because Push builds its frames from Params.
INSTANTIATE_TEST_SUITE_P(
    EveryReason, ConnectionLostTest,
    testing::Values(
        LostCase{"manual", [](TestPeer&, Client& c) { c.Disconnect(); }, "manual"},
        LostCase{"socket_closed", [](TestPeer& p, Client&) { p.CloseClient(0); }, "unknown"},
        LostCase{"disconnect_kick", [](TestPeer& p, Client&) { PushDisconnect(p, "kick"); }, "kick"},
        LostCase{"disconnect_duplicate_login", [](TestPeer& p, Client&) { PushDisconnect(p, "duplicate_login"); },
                 "duplicate_login"},
        LostCase{"malformed_object", [](TestPeer& p, Client&) { p.PushRaw(0, FromHex("000000047001610f")); },
                 "protocol"},
        LostCase{"zero_length", [](TestPeer& p, Client&) { p.PushRaw(0, FromHex("00000000")); }, "protocol"},
        LostCase{"length_over_limit", [](TestPeer& p, Client&) { p.PushRaw(0, FromHex("00100001")); }, "protocol"}),
    [](const testing::TestParamInfo<LostCase>& info) { return std::string(info.param.name); });

TEST_F(ClientTest, FramesBeforeADisconnectFrameAreDeliveredFirst) {
    LogIn();
    Params answer;
    answer.SetUtfString("c", "bye").SetInt("r", -1).SetParams("p", Params());
    peer.Push(0, ServerOp::ExtensionResponse, answer);
    PushDisconnect(peer, "shutdown");
    // The wait is for the loss, not for the response. Finding the response recorded by then shows
    // that the closing did not discard frames received before it.
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.connectionLost.empty(); }));
    ASSERT_EQ(record.extensionResponse.size(), 1u);
    EXPECT_EQ(record.connectionLost[0].reason, "shutdown");
}

TEST_F(ClientTest, LoginSendsItsArgumentsAndReportsTheUser) {
    Connect();
    Params extra;
    extra.SetUtfString("dv", "device-1");
    // Sent only means that the request went out; the user exists once the login event arrives.
    ASSERT_EQ(client.Login("vizuzerad", "alice", "secret", extra), SendStatus::Sent);
    auto sent = peer.WaitForOp(ClientOp::Login);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->params.GetUtfString("zn").Value(), "vizuzerad");
    EXPECT_EQ(sent->params.GetUtfString("un").Value(), "alice");
    EXPECT_EQ(sent->params.GetUtfString("pw").Value(), "secret");
    // The extra parameters travel as a nested object under "p", so their keys can't collide with
    // "zn", "un" and "pw".
    EXPECT_EQ(sent->params.GetParams("p").Value(), extra);

    ASSERT_TRUE(PumpUntil(client, [&] { return !record.login.empty(); }));
    const LoginEvent& login = record.login[0];
    EXPECT_EQ(login.zone, "vizuzerad");
    ASSERT_NE(login.user, nullptr);
    EXPECT_EQ(login.user->Name(), "alice");
    EXPECT_EQ(login.user->Id(), MyId());
    EXPECT_TRUE(login.user->IsItMe());
    // The pointers are compared: the event, MySelf() and UserList() must share one user object. No
    // room is joined yet, so the list holds nobody else.
    EXPECT_EQ(client.MySelf(), login.user);
    ASSERT_EQ(client.UserList().size(), 1u);
    EXPECT_EQ(client.UserList()[0], login.user);
    EXPECT_EQ(client.CurrentZone(), "vizuzerad");
}

TEST_F(ClientTest, LogoutForgetsTheZoneAndUser) {
    LogIn();
    PushJoin(3, "r3");
    ASSERT_EQ(client.Logout(), SendStatus::Sent);
    ASSERT_TRUE(peer.WaitForOp(ClientOp::Logout));
    // The test itself plays the server's answer, and the client's state is checked only after the
    // logout event.
    Params ok;
    ok.SetUtfString("zn", "zone");
    peer.Push(0, ServerOp::LogoutOk, ok);
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.logout.empty(); }));
    EXPECT_EQ(record.logout[0].zone, "zone");
    EXPECT_EQ(client.MySelf(), nullptr);
    EXPECT_TRUE(client.CurrentZone().empty());
    EXPECT_TRUE(client.JoinedRooms().empty());
    // Unlike a lost connection, a logout keeps the socket open.
    EXPECT_TRUE(client.IsConnected());
}

// The peer accepts the handshake but turns down each login with the text and code set here, which
// must reach the loginError event unchanged.
class RefusedLoginTest : public ClientTest {
  protected:
    RefusedLoginTest() : ClientTest(Options()) {}
    static TestPeer::Options Options() {
        TestPeer::Options o;
        o.logins = TestPeer::Logins::Refuse;
        o.loginError = "Wrong zone";
        o.loginErrorCode = 7;
        return o;
    }
};

TEST_F(RefusedLoginTest, LoginErrorCarriesMessageAndCode) {
    Connect();
    ASSERT_EQ(client.Login("nowhere", "alice", ""), SendStatus::Sent);
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.loginError.empty(); }));
    EXPECT_EQ(record.loginError[0].errorMessage, "Wrong zone");
    EXPECT_EQ(record.loginError[0].errorCode, 7);
    EXPECT_TRUE(record.login.empty());
    EXPECT_EQ(client.MySelf(), nullptr);
}

TEST_F(ClientTest, AHandlerMayDestroyTheClientWhilePumping) {
    // A separate client is used because the fixture's own is a plain member and can't be destroyed
    // by a handler.
    auto owned = std::make_unique<Client>();
    bool lost = false;
    owned->events.connectionLost.Add([&](const ConnectionLostEvent&) {
        // The flag is set before the reset, as destroying the client may also destroy this handler
        // and its captures.
        lost = true;
        owned.reset();
    });
    ASSERT_TRUE(owned->Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(PumpUntil(*owned, [&] { return owned->IsConnected(); }));
    owned->Disconnect();
    // The same close also queues nothing else; the pump must return without touching the dead client.
    while (!lost && owned->WaitForEvents(kWaitTimeout)) {
        // After the handler has run, owned is null, so the loop condition tests lost before it
        // goes through owned again. A reference handed to PumpUntil would dangle at that point.
        owned->Pump();
    }
    EXPECT_TRUE(lost);
    EXPECT_EQ(owned, nullptr);
}

}  // namespace
}  // namespace gs::test
