// The server-link components that scenes wire to buttons and triggers.

#include <gtest/gtest.h>

#include <stdexcept>

#include "ServerLinkFixture.h"
#include "core/scene/DummyServerResponse.h"
#include "core/scene/ExtensionRequestComponent.h"
#include "core/scene/ServerConnectionComponent.h"
#include "core/scene/ServerRoomComponent.h"

namespace serverlink_test {
namespace {

using gs::test::ReceivedFrame;
using gs::test::TestPeer;

// Several lists share keys here, to pin down which write survives. "a" is written as a bool and
// then as an int, so it reads back as 2. "m" is written as a string and then as a string array, so
// it reads back as the array holding "z".
TEST(ParamEntriesTest, ObjWritesTheListsInOrderAndTheLastWriteOfAKeyWins) {
    ExtensionRequestComponent request;
    request.bools = {{"a", true}, {"b", false}};
    request.ints = {{"n", 7}, {"a", 2}};
    request.doubles = {{"d", 1.5}};
    request.strings = {{"m", "Hi"}};
    request.intArrays = {{"pt", {1, 3}}};
    request.doubleArrays = {{"da", {0.5}}};
    request.stringArrays = {{"sa", {"x", "y"}}, {"m", {"z"}}};

    const gs::Params obj = request.obj();
    // An overwritten key keeps the place of its first write. "a" stays at the front although its
    // value comes from the int list, and "m" stays ahead of "pt" although its value comes from the
    // string arrays, which are written last.
    EXPECT_EQ(obj.Keys(), (std::vector<std::string>{"a", "b", "n", "d", "m", "pt", "da", "sa"}));
    EXPECT_EQ(obj.GetInt("a").ValueOr(0), 2);
    EXPECT_EQ(obj.GetBool("b").ValueOr(true), false);
    EXPECT_EQ(obj.GetDouble("d").ValueOr(0), 1.5);
    EXPECT_EQ(obj.GetIntArray("pt").ValueOr({}), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(obj.GetUtfStringArray("m").ValueOr({}), std::vector<std::string>{"z"});
    EXPECT_EQ(obj.GetUtfStringArray("sa").ValueOr({}), (std::vector<std::string>{"x", "y"}));

    // The dummy response also has bool arrays, written after the ints and before the int arrays.
    // "k" therefore ends up as the array {true, false}, not 1, and "ba" precedes "ia" in the key
    // order.
    DummyServerResponse dummy;
    dummy.ints = {{"k", 1}};
    dummy.boolArrays = {{"k", {true, false}}, {"ba", {true}}};
    dummy.intArrays = {{"ia", {4}}};
    const gs::Params dummyObj = dummy.obj();
    EXPECT_EQ(dummyObj.Keys(), (std::vector<std::string>{"k", "ba", "ia"}));
    EXPECT_EQ(dummyObj.GetBoolArray("k").ValueOr({}), (std::vector<bool>{true, false}));
}

class DummyServerResponseTest : public ServerLinkTest {
  protected:
    void SetUp() override {
        // The base set-up resets the static link, so it has to run before the listener below is
        // added.
        ServerLinkTest::SetUp();
        dummy = engine.CreateObject("dummy")->AddComponent<DummyServerResponse>();
        dummy->key = "Info";
        dummy->strings = {{"m", "state"}};
        ServerLink::ExtensionResponseReceived.AddListener(
            [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room) {
                // Flattens a response to "command:m:origin", so one string comparison checks the
                // command, the parameters and whether a room came with it. A null room reads as
                // "zone".
                received.push_back(cmd + ":" + params.GetUtfString("m").ValueOr("") + ":" + (room ? "room" : "zone"));
            });
    }

    DummyServerResponse* dummy = nullptr;
    std::vector<std::string> received;
};

// Fire raises the event inside the call, so no frame is stepped before the check. The peer sees no
// frames at all, which shows that the response never travels over the network.
TEST_F(DummyServerResponseTest, FireRaisesTheResponseLocallyWithoutLoggingIn) {
    dummy->Fire();
    EXPECT_EQ(received, std::vector<std::string>{"Info:state:zone"});
    EXPECT_FALSE(ServerLink::loggedIn());
    // LogWith returns whole entries, so this multi-line text has to sit inside a single entry,
    // spelling included. The room name is empty because no room is attached.
    EXPECT_EQ(LogWith("Ext Response: Info[Room: ][00:00]\nPramas:\n[utf_string] m: state\n").size(), 1u);
    EXPECT_TRUE(peer.Frames().empty());
}

// The first firing happens inside RepeatFire itself, so a count of 3 leaves two more at 0.5 s and
// 1.0 s. The checks stand at 0.4, 0.6 and 1.1 s, and the last 2 s show that no fourth one follows.
TEST_F(DummyServerResponseTest, RepeatFireFiresTheGivenNumberOfTimesAtTheInterval) {
    dummy->repeatCount = 3;
    dummy->repeatInterval = 0.5f;
    dummy->RepeatFire();
    EXPECT_EQ(received.size(), 1u);
    engine.Advance(0.4);
    EXPECT_EQ(received.size(), 1u);
    engine.Advance(0.2);
    EXPECT_EQ(received.size(), 2u);
    engine.Advance(0.5);
    EXPECT_EQ(received.size(), 3u);
    engine.Advance(2);
    EXPECT_EQ(received.size(), 3u);
}

// The fixture's recording listener stays registered beside the throwing one, so it can count the
// firings. With an interval of 0.25 s all three fall within the 1 s that is advanced.
TEST_F(DummyServerResponseTest, ASubscriberThatThrowsDoesNotEndTheRepetitions) {
    ServerLink::ExtensionResponseReceived.AddListener(
        [](const std::string&, const gs::Params&, const gs::RoomPtr&) { throw std::runtime_error("screen bug"); });
    dummy->repeatCount = 3;
    dummy->repeatInterval = 0.25f;
    dummy->RepeatFire();
    engine.Advance(1);
    EXPECT_EQ(received.size(), 3u);
}

TEST_F(ServerLinkTest, ExtensionRequestComponentSendsNothingWithoutALogin) {
    // Connected but not logged in: the request has to be refused for the missing login, not for a
    // missing connection.
    ConnectLink();
    auto* request = engine.CreateObject("request")->AddComponent<ExtensionRequestComponent>();
    request->key = "lb";
    request->ints = {{"page", 2}};

    request->Fire();
    EXPECT_EQ(LogWith("Aborted. No user logged in, unable to call extension.").size(), 1u);

    // Had the refused request been queued, logging in would be the moment to send it. The sync
    // marker goes out after that point, so once the peer has it, a count of zero "lb" frames is
    // conclusive.
    LoginLink();
    SyncWithPeer();
    EXPECT_EQ(CountExtensions("lb"), 0u);

    request->Fire();
    const auto frame = peer.WaitFor([](const ReceivedFrame& f) { return IsExtension(f, "lb"); });
    ASSERT_TRUE(frame.has_value());
    // The component's own parameters travel nested under "p", next to the command "c" and the room
    // id "r". With no room joined, the request is addressed to the zone.
    EXPECT_EQ(frame->params.GetParams("p").ValueOr(gs::Params()), request->obj());
    EXPECT_EQ(frame->params.GetInt("r").ValueOr(0), gs::kZoneRoomId);
}

TEST_F(ServerLinkTest, ServerConnectionComponentConnectsAndLogsInWithItsFields) {
    auto* connection = engine.CreateObject("connection")->AddComponent<ServerConnectionComponent>();
    connection->username = kUser;
    connection->password = kToken;
    connection->zone = kZone;

    connection->Connect();
    ASSERT_TRUE(StepUntil([&] { return connection->connected; }));
    // Both operations report through the same flag. Clearing it makes the second wait depend on
    // the login's result instead of passing on what Connect left behind.
    connection->connected = false;
    connection->Login();
    ASSERT_TRUE(StepUntil([&] { return connection->connected; }));
    EXPECT_TRUE(ServerLink::loggedIn());
    const auto login = peer.WaitForOp(gs::ClientOp::Login);
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->params.GetUtfString("pw").ValueOr(""), kToken);
    EXPECT_EQ(login->params.GetUtfString("zn").ValueOr(""), kZone);
}

// The login goes through ServerLink directly, so the component's own connected flag stays false.
// Quitting must then leave the link alone, even though it is up and logged in.
TEST_F(ServerLinkTest, QuittingWithoutAConnectionMadeByTheComponentSendsNothing) {
    LoginLink();
    auto* connection = engine.CreateObject("connection")->AddComponent<ServerConnectionComponent>();
    engine.Quit();
    EXPECT_EQ(LogWith(" --- 1").size(), 1u);
    EXPECT_TRUE(ServerLink::connected());
    EXPECT_TRUE(ServerLink::loggedIn());
    // The marker is sent after the quit. Once it has arrived, a logout sent earlier would have
    // been counted too.
    SyncWithPeer();
    EXPECT_EQ(CountOp(gs::ClientOp::Logout), 0u);
    EXPECT_FALSE(connection->connected);
}

TEST_F(ServerLinkTest, QuittingAfterTheComponentConnectedLogsOutAndDisconnects) {
    auto* connection = engine.CreateObject("connection")->AddComponent<ServerConnectionComponent>();
    connection->username = kUser;
    connection->password = kToken;
    connection->zone = kZone;
    // No Connect call comes first: logging in brings up the connection as well, and the
    // component's flag then marks it as its own.
    connection->Login();
    ASSERT_TRUE(StepUntil([&] { return connection->connected; }));

    engine.Quit();
    EXPECT_EQ(LogWith("Null Leave room request").size(), 1u);  // no room was joined
    EXPECT_EQ(LogWith("Logging out").size(), 1u);
    EXPECT_FALSE(ServerLink::connected());
    EXPECT_FALSE(ServerLink::loggedIn());
}

TEST_F(ServerLinkTest, ServerRoomComponentKeepsTheRoomItJoined) {
    // The peer plays the server's part in a join. It echoes the requested name "n" in a room with
    // id 31 and lists the client's own user as a member, while other operations get no answer from
    // this responder.
    peer.SetResponder([](TestPeer& p, const ReceivedFrame& frame) {
        if (frame.op != gs::ToWire(gs::ClientOp::JoinRoom)) return;
        gs::Params join;
        join.SetParams("room", gs::test::MakeRoom(31, frame.params.GetUtfString("n").ValueOr(""), "default", {}, 1))
            .SetParamsArray("users", {gs::test::MakeUser(TestPeer::UserIdOf(frame.client), kUser)});
        p.Push(frame.client, gs::ServerOp::RoomJoin, join);
    });
    LoginLink();
    auto* roomComponent = engine.CreateObject("room")->AddComponent<ServerRoomComponent>();
    roomComponent->LeaveRoom();  // nothing joined through it yet
    EXPECT_EQ(LogWith("Null Leave room request").size(), 1u);

    roomComponent->roomName = "t7";
    roomComponent->JoinRoom();
    // JoinRoom only sends the request. The component's room is filled in once the peer's reply has
    // been processed in a later frame, hence the wait.
    ASSERT_TRUE(StepUntil([&] { return roomComponent->room != nullptr; }));
    EXPECT_EQ(roomComponent->room->Name(), "t7");
    EXPECT_EQ(ServerLink::currentRoom(), roomComponent->room);

    roomComponent->LeaveRoom();
    const auto leave = peer.WaitForOp(gs::ClientOp::LeaveRoom);
    ASSERT_TRUE(leave.has_value());
    // The id 31 comes from the peer's join reply, so the leave request is built from the room that
    // was kept, not from roomName.
    EXPECT_EQ(leave->params.GetInt("r").ValueOr(0), 31);
}

}  // namespace
}  // namespace serverlink_test
