// Extension requests and responses, public messages, role changes, server errors and the lag monitor.

#include <atomic>

#include "tests/gameserver/ClientFixture.h"

namespace gs::test {
namespace {

TEST_F(ClientTest, ExtensionRequestsGoToTheZoneOrARoom) {
    LogIn();
    PushJoin(2, "r2");
    Params page;
    page.SetInt("page", 1);
    // Without a room argument the request is addressed to the zone, which goes on the wire as
    // kZoneRoomId under "r"; the second request names room 2.
    ASSERT_EQ(client.SendExtensionRequest("lb", page), SendStatus::Sent);
    ASSERT_EQ(client.SendExtensionRequest("getInfo", Params(), 2), SendStatus::Sent);
    // The filter skips the handshake and login frames, so the two results are the extension
    // requests in the order they were sent.
    auto requests = peer.WaitForCount([](const ReceivedFrame& f) { return f.op == ToWire(ClientOp::Extension); }, 2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].params.GetUtfString("c").Value(), "lb");
    EXPECT_EQ(requests[0].params.GetInt("r").Value(), kZoneRoomId);
    EXPECT_EQ(requests[0].params.GetParams("p").Value(), page);
    EXPECT_EQ(requests[1].params.GetUtfString("c").Value(), "getInfo");
    EXPECT_EQ(requests[1].params.GetInt("r").Value(), 2);
}

TEST_F(ClientTest, ExtensionResponsesCarryCommandParamsAndRoom) {
    LogIn();
    PushJoin(2, "r2");
    // The command's own data sits in a nested object under "p", while "c" and "r" around it are
    // the envelope. The event must hand out the inner object only.
    Params dnu;
    dnu.SetUtfString("u", "u1001").SetInt("dn", 6).SetIntArray("pt", {0, 2});
    Params fromRoom;
    fromRoom.SetUtfString("c", "dnu").SetInt("r", 2).SetParams("p", dnu);
    Params fromZone;
    // On the wire -1 stands for the zone; the event then has kZoneRoomId as its room id and a null
    // room.
    fromZone.SetUtfString("c", "atd").SetInt("r", -1).SetParams("p", Params());
    peer.Push(0, ServerOp::ExtensionResponse, fromRoom);
    peer.Push(0, ServerOp::ExtensionResponse, fromZone);
    ASSERT_TRUE(PumpUntil(client, [&] { return record.extensionResponse.size() == 2; }));

    const ExtensionResponseEvent& first = record.extensionResponse[0];
    EXPECT_EQ(first.cmd, "dnu");
    EXPECT_EQ(first.roomId, 2);
    // The event points to the client's own room object, so a handler sees the same state as
    // GetRoomById().
    EXPECT_EQ(first.room, client.GetRoomById(2));
    EXPECT_EQ(first.params, dnu);
    EXPECT_EQ(first.params.GetIntArray("pt").Value(), (std::vector<int32_t>{0, 2}));
    const ExtensionResponseEvent& second = record.extensionResponse[1];
    EXPECT_EQ(second.cmd, "atd");
    EXPECT_EQ(second.roomId, kZoneRoomId);
    EXPECT_EQ(second.room, nullptr);
}

TEST_F(ClientTest, MalformedServerMessagesAreIgnoredAndLogged) {
    // Declared before the client, because the log callback writes into it by reference for as long
    // as the client lives.
    std::vector<std::string> logs;
    ClientSettings settings;
    settings.log = [&](std::string_view line) { logs.emplace_back(line); };
    // The settings are taken at construction, so this test makes its own client. The fixture's
    // client never connects here, which makes this one client 0 of the peer.
    Client logged(settings);
    EventRecord events(logged);
    ASSERT_TRUE(logged.Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(PumpUntil(logged, [&] { return logged.IsConnected(); }));

    // A response without "c" names no command: it raises no event and leaves the first log line.
    Params noCommand;
    noCommand.SetInt("r", -1);
    peer.Push(0, ServerOp::ExtensionResponse, noCommand);
    Params wrongType;
    wrongType.SetUtfString("c", "x").SetDouble("r", -1.0).SetParams("p", Params());
    peer.Push(0, ServerOp::ExtensionResponse, wrongType);
    // An op the client doesn't know is skipped as well and leaves the second log line.
    peer.Push(0, 199u, Params());
    // A valid frame at the end. As frames are handled in order, its arrival shows that the three
    // before it have been dealt with.
    Params marker;
    marker.SetUtfString("c", "marker").SetInt("r", -1).SetParams("p", Params());
    peer.Push(0, ServerOp::ExtensionResponse, marker);
    ASSERT_TRUE(PumpUntil(logged, [&] { return events.extensionResponse.size() == 2; }));

    // "r" of the wrong type reads as the zone rather than being reinterpreted.
    EXPECT_EQ(events.extensionResponse[0].cmd, "x");
    // The double -1.0 is not converted. The frame still counts as a valid response and is not
    // logged, which is why two events and two log lines come out of four frames.
    EXPECT_EQ(events.extensionResponse[0].roomId, kZoneRoomId);
    EXPECT_EQ(events.extensionResponse[1].cmd, "marker");
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_NE(logs[0].find("112"), std::string::npos);
    EXPECT_NE(logs[1].find("199"), std::string::npos);
    // Frames that are well formed but make no sense are tolerated, whereas broken framing ends the
    // connection.
    EXPECT_TRUE(logged.IsConnected());
}

TEST_F(ClientTest, PublicMessagesGoOutAndComeBackWithTheSender) {
    LogIn();
    // Bob has to be in the room beforehand, so that the client knows user 50 and can resolve the
    // sender of the message pushed below.
    PushJoin(2, "r2", {MakeUser(50, "bob")});
    Params data;
    data.SetInt("emoji", 3);
    ASSERT_EQ(client.SendPublicMessage(2, "good game", data), SendStatus::Sent);
    auto sent = peer.WaitForOp(ClientOp::PublicMessage);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->params.GetInt("r").Value(), 2);
    EXPECT_EQ(sent->params.GetUtfString("m").Value(), "good game");
    EXPECT_EQ(sent->params.GetParams("p").Value(), data);

    // This is a message from bob, not an echo of the one just sent. It carries only ids and a
    // name; the event must turn them into the user and room objects already known.
    Params message;
    message.SetInt("r", 2).SetInt("uid", 50).SetUtfString("un", "bob").SetUtfString("m", "thanks").SetParams("p", data);
    peer.Push(0, ServerOp::PublicMessage, message);
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.publicMessage.empty(); }));
    EXPECT_EQ(record.publicMessage[0].sender, client.GetUserById(50));
    EXPECT_EQ(record.publicMessage[0].room->Name(), "r2");
    EXPECT_EQ(record.publicMessage[0].message, "thanks");
    EXPECT_EQ(record.publicMessage[0].data, data);
}

TEST_F(ClientTest, RoleChangesAndTheirErrors) {
    LogIn();
    PushJoin(2, "r2");
    ASSERT_EQ(client.PlayerToSpectator(2), SendStatus::Sent);
    EXPECT_EQ(peer.WaitForOp(ClientOp::PlayerToSpectator)->params.GetInt("r").Value(), 2);
    Params toSpectator;
    // "pl" tells whether the user is a player from now on, so false makes the client's own user a
    // spectator in room 2.
    toSpectator.SetInt("r", 2).SetInt("uid", MyId()).SetBool("pl", false);
    peer.Push(0, ServerOp::RoleChange, toSpectator);
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.roleChange.empty(); }));
    EXPECT_FALSE(record.roleChange[0].isPlayer);
    EXPECT_EQ(record.roleChange[0].user, client.MySelf());
    EXPECT_TRUE(client.MySelf()->IsSpectatorInRoom(2));
    EXPECT_EQ(client.GetRoomById(2)->SpectatorList().size(), 1u);

    ASSERT_EQ(client.SpectatorToPlayer(2), SendStatus::Sent);
    EXPECT_EQ(peer.WaitForOp(ClientOp::SpectatorToPlayer)->params.GetInt("r").Value(), 2);
    // The refusal carries the room and a text but not the direction of the change. The client has
    // to remember which request it sent last to report SpectatorToPlayer.
    Params refused;
    refused.SetInt("r", 2).SetUtfString("e", "No free seat");
    peer.Push(0, ServerOp::RoleChangeError, refused);
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.roleChangeError.empty(); }));
    EXPECT_EQ(record.roleChangeError[0].errorMessage, "No free seat");
    EXPECT_EQ(record.roleChangeError[0].request, RoleRequest::SpectatorToPlayer);
    EXPECT_EQ(record.roleChangeError[0].room, client.GetRoomById(2));
    // A refused request leaves the role as it was.
    EXPECT_TRUE(client.MySelf()->IsSpectatorInRoom(2));
}

TEST_F(ClientTest, ServerErrorsNameTheRefusedOp) {
    LogIn();
    Params error;
    // The op comes through as the plain number from the frame, and the text goes with it
    // unchanged.
    error.SetInt("op", 8).SetUtfString("e", "Room 9 not joined");
    peer.Push(0, ServerOp::Error, error);
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.serverError.empty(); }));
    EXPECT_EQ(record.serverError[0].op, 8);
    EXPECT_EQ(record.serverError[0].errorMessage, "Room 9 not joined");
}

TEST_F(ClientTest, LagMonitorRefusesToStartWhileDisconnected) {
    // The result converts to false on refusal and then holds a text with the cause.
    auto refused = client.StartLagMonitor(std::chrono::milliseconds(4000), 10);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.Error().find("not connected"), std::string::npos);
    EXPECT_FALSE(client.IsLagMonitorRunning());
    // A connection is enough for the monitor; no login is needed. An interval or a window of zero
    // is still refused, and the valid call afterwards shows that refused calls leave nothing
    // behind.
    Connect();
    EXPECT_FALSE(client.StartLagMonitor(std::chrono::milliseconds(0), 10));
    EXPECT_FALSE(client.StartLagMonitor(std::chrono::milliseconds(4000), 0));
    EXPECT_TRUE(client.StartLagMonitor(std::chrono::milliseconds(4000), 10));
    EXPECT_TRUE(client.IsLagMonitorRunning());
}

// The clock stands still, so each round trip is exactly what the peer takes off the echoed "t".
class LagMonitorTest : public ClientTest {
  protected:
    LagMonitorTest() : ClientTest(Options(), Settings()) {}
    static TestPeer::Options Options() {
        TestPeer::Options o;
        // The peer must not answer by itself, or its pongs would add samples beside those from
        // AnswerPing().
        o.answerPings = false;
        return o;
    }
    static ClientSettings Settings() {
        ClientSettings s;
        // The round trip is the clock's time minus the "t" of the pong. For a round trip of 10 the
        // peer sends back 4,999,990, and 5,000,000 - 4,999,990 gives 10 on any machine, however
        // slow.
        s.clock = [] { return int64_t{5'000'000}; };
        return s;
    }

    static bool IsPing(const ReceivedFrame& f) { return f.op == ToWire(ClientOp::Ping); }

    // Answers the n-th ping (from 1) as if it had taken `roundTrip` ms.
    void AnswerPing(size_t n, int64_t roundTrip) {
        // n counts all pings since the connection was made, including those of an earlier monitor
        // run. More than n may have arrived by now, so the n-th is picked by index and the size
        // check allows a surplus.
        auto pings = peer.WaitForCount(IsPing, n);
        ASSERT_GE(pings.size(), n);
        Params pong;
        pong.SetLong("t", pings[n - 1].params.GetLong("t").Value() - roundTrip);
        peer.Push(0, ServerOp::Pong, pong);
    }
};

TEST_F(LagMonitorTest, ReportsTheRoundedMeanOfTheLastWindow) {
    Connect();
    ASSERT_TRUE(client.StartLagMonitor(std::chrono::milliseconds(20), 3));
    // With a window of 3, the first two means cover just the samples so far: 10, then (10 + 20) /
    // 2 = 15. From the fourth on the oldest drops out, so the last is 31 + 40 + 3 = 74 over 3. It
    // must give 25, where cutting off the fraction would give 24.
    const int64_t roundTrips[] = {10, 20, 31, 40, 3};
    const int32_t means[] = {10, 15, 20, 30, 25};  // 61/3 = 20.3, 91/3 = 30.3, 74/3 = 24.7
    for (size_t i = 0; i < std::size(roundTrips); ++i) {
        AnswerPing(i + 1, roundTrips[i]);
        ASSERT_TRUE(PumpUntil(client, [&] { return record.pingPong.size() == i + 1; }));
        EXPECT_EQ(record.pingPong[i].lagValue, means[i]) << "after sample " << i + 1;
        EXPECT_EQ(record.pingPong[i].roundTrip, roundTrips[i]);
    }
    auto first = peer.WaitForOp(ClientOp::Ping);
    // The time must be sent as a long; the receiver reads it by type.
    EXPECT_EQ(first->params.TypeOf("t"), ValueType::Long);
    EXPECT_EQ(first->params.GetLong("t").Value(), 5'000'000);
}

TEST_F(LagMonitorTest, StoppedMonitorIgnoresLatePongsAndRestartsWithAFreshWindow) {
    Connect();
    ASSERT_TRUE(client.StartLagMonitor(std::chrono::milliseconds(20), 3));
    AnswerPing(1, 8);
    ASSERT_TRUE(PumpUntil(client, [&] { return record.pingPong.size() == 1; }));
    client.StopLagMonitor();
    EXPECT_FALSE(client.IsLagMonitorRunning());
    // Answers the first ping again after the stop, which stands for a pong still under way at that
    // moment.
    AnswerPing(1, 9);
    // A missing event can't be waited for. After Sync() the late pong has been handled, so the
    // count of 1 is final.
    Sync();
    EXPECT_EQ(record.pingPong.size(), 1u);

    // Restarting begins a fresh window.
    const size_t pingsSoFar = peer.WaitForCount(IsPing, 1).size();
    ASSERT_TRUE(client.StartLagMonitor(std::chrono::milliseconds(20), 3));
    AnswerPing(pingsSoFar + 1, 50);
    ASSERT_TRUE(PumpUntil(client, [&] { return record.pingPong.size() == 2; }));
    // If the sample of 8 had survived the restart, the mean would be (8 + 50) / 2 = 29.
    EXPECT_EQ(record.pingPong[1].lagValue, 50);
}

}  // namespace
}  // namespace gs::test
