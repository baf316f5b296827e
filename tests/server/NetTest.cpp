// The network core over loopback: handshake, frame errors, limits, rooms, variables, messages, roles and
// groups as the wire protocol describes them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gameserver/Codec.h"
#include "server/net/SessionTransport.h"
#include "tests/server/ServerFixture.h"

namespace server::test {
namespace {

using gs::ClientOp;
using gs::ServerOp;

// The helpers stage a room and drive clients through it. MakeRoom works inside the server, while
// JoinRoom and Pings go over the wire and wait for the answer, so a test continues from a known
// state. LanesTest and SlowReaderTest derive from this class to run the same helpers under other
// settings.
class NetTest : public ServerFixture {
  protected:
    // A room made by the server itself, kept when empty, with places for spectators. Its group has no room
    // extension, so only the network core acts on it.
    int32_t MakeRoom(const std::string& name, int players, int spectators, const std::string& password = "") {
        // The zone and its rooms are touched inside OnNetwork, where the server's own network code
        // runs. The lambda hands back the id and not the Room pointer, so no reference to the room
        // leaves that thread.
        return Server().OnNetwork([&]() {
            net::RoomSpec roomSpec;
            roomSpec.name = name;
            roomSpec.group = "tests";
            roomSpec.isGame = false;
            roomSpec.maxUsers = players;
            roomSpec.maxSpectators = spectators;
            roomSpec.password = password;
            roomSpec.removeWhenEmpty = false;
            net::Room* room = Server().Net().FindZone(kZone)->CreateRoom(roomSpec);
            return room != nullptr ? room->Id() : -1;
        });
    }
    static gs::Params JoinParams(const std::string& name, bool spectator = false, const std::string& password = "") {
        gs::Params p;
        p.SetUtfString("n", name).SetUtfString("pw", password).SetInt("leave", -1).SetBool("sp", spectator);
        return p;
    }
    // Joins and returns the room_join frame's room id, or -1.
    static int32_t JoinRoom(TestClient& client, const std::string& name, bool spectator = false) {
        // Sending and waiting are paired here, so when the id is returned the server has already
        // made this client a member. What the test does next cannot overtake the join.
        client.Send(ClientOp::JoinRoom, JoinParams(name, spectator));
        auto joined = client.WaitFor(ServerOp::RoomJoin);
        return joined ? joined->params.GetParams("room")->GetInt("id").ValueOr(-1) : -1;
    }
    static bool Pings(TestClient& client, int64_t value) {
        gs::Params ping;
        ping.SetLong("t", value);
        client.Send(ClientOp::Ping, ping);
        // The pong must carry the value just sent. A caller that pings the same client twice uses
        // two values, such as 99 and 100, so that a late answer to the first is not taken for the
        // second.
        auto pong = client.WaitFor(ServerOp::Pong,
                                   [&](const gs::Frame& f) { return f.params.GetLong("t").ValueOr(-1) == value; });
        return pong.has_value();
    }
};

TEST_F(NetTest, HandshakeNamesTheServerAndItsFrameLimit) {
    // With false the client sends no handshake of its own, which leaves the test free to send one
    // and look at the answer.
    TestClient client(Port(), false);
    gs::Params hello;
    hello.SetUtfString("v", "1").SetUtfString("cl", "test 1");
    client.Send(ClientOp::Handshake, hello);
    auto ok = client.WaitFor(ServerOp::HandshakeOk);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->params.GetUtfString("v").ValueOr(""), "1");
    EXPECT_FALSE(ok->params.GetUtfString("srv").ValueOr("").empty());
    // 1048576 is 1 MiB, or 0x100000. The malformed frame test declares a length one byte above it.
    EXPECT_EQ(ok->params.GetInt("max").ValueOr(0), 1048576);
}

TEST_F(NetTest, HandshakeOfAnotherVersionIsRefusedAndClosed) {
    TestClient client(Port(), false);
    gs::Params hello;
    // The server accepts "1" as the protocol version, so "2" stands for a client it cannot serve.
    hello.SetUtfString("v", "2").SetUtfString("cl", "future 9");
    client.Send(ClientOp::Handshake, hello);
    auto error = client.WaitFor(ServerOp::Error);
    ASSERT_TRUE(error);
    // An error frame carries in "op" the wire number of the request it refuses, here 1 for the
    // handshake. The tests below expect 4 for a room join, 6 for setting variables and 7 for a
    // public message.
    EXPECT_EQ(error->params.GetInt("op").ValueOr(0), 1);
    auto bye = client.WaitFor(ServerOp::Disconnect);
    ASSERT_TRUE(bye);
    EXPECT_EQ(bye->params.GetUtfString("reason").ValueOr(""), "protocol");
    EXPECT_TRUE(client.WaitClosed());
}

TEST_F(NetTest, MalformedFrameClosesOnlyItsOwnConnection) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each array begins with a four-byte length, high byte first, that counts the bytes after it.
    // {0, 0x10, 0, 1} declares 0x100001 = 1048577, one more than the limit. In the duplicate key
    // case the length of 8 is right and the repeated 't' is the fault. In the last case 2 is
    // declared though three bytes follow, so the one promised entry has no room in the body.
    const std::vector<Case> cases = {
        {"zero length", {0, 0, 0, 0}},
        {"length above the limit", {0, 0x10, 0, 1}},
        {"unknown tag", {0, 0, 0, 5, 13, 1, 1, 't', 0x7f}},
        {"duplicate key", {0, 0, 0, 8, 13, 2, 1, 't', 0, 1, 't', 0}},
        {"body longer than its length", {0, 0, 0, 2, 13, 1, 1}},
    };
    // One bystander stays connected through all the cases. Its ping after each of them shows that
    // the damage stayed within the bad connection.
    TestClient bystander = ConnectAnonymous("bystander");
    for (const Case& c : cases) {
        // A fresh connection is needed for each case, since the server closes the one that sent
        // the bad bytes.
        TestClient bad(Port());
        bad.SendRaw(c.bytes);
        auto bye = bad.WaitFor(ServerOp::Disconnect);
        ASSERT_TRUE(bye) << c.what;
        EXPECT_EQ(bye->params.GetUtfString("reason").ValueOr(""), "protocol") << c.what;
        EXPECT_TRUE(bad.WaitClosed()) << c.what;
        EXPECT_TRUE(Pings(bystander, 7)) << "after " << c.what;
    }
}

TEST_F(NetTest, FloodFromOneClientDoesNotStallAnother) {
    TestClient flooder = ConnectAnonymous("flooder");
    TestClient calm = ConnectAnonymous("calm");
    std::vector<uint8_t> burst;
    gs::Params ping;
    ping.SetLong("t", 1);
    // The pings are encoded into one buffer first and handed over in a single call, so the flood
    // is not slowed by the test encoding and sending frame by frame.
    for (int i = 0; i < 20000; ++i) {
        ASSERT_TRUE(gs::AppendFrame(gs::ToWire(ClientOp::Ping), ping, burst));
    }
    flooder.SendRaw(burst);
    // The calm client is pinged before the test looks at the flooder's fate, while the server may
    // still be working through the burst.
    EXPECT_TRUE(Pings(calm, 99));
    // The flooder is first told that it is over the rate, and as the rest of the burst keeps
    // coming it is disconnected. The reason is "kick" and not "protocol", because its frames are
    // well formed.
    auto limited = flooder.WaitFor(ServerOp::Error);
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->params.GetUtfString("e").ValueOr(""), "Rate limit exceeded");
    auto kicked = flooder.WaitFor(ServerOp::Disconnect);
    ASSERT_TRUE(kicked);
    EXPECT_EQ(kicked->params.GetUtfString("reason").ValueOr(""), "kick");
    EXPECT_TRUE(Pings(calm, 100));
}

TEST_F(NetTest, RequestsBeforeLoginAndLoginsToUnknownZonesAreRefused) {
    // This client has done its handshake but has not logged in, so the join is refused with an
    // error frame and not with a room join error.
    TestClient client(Port());
    client.Send(ClientOp::JoinRoom, JoinParams("anything"));
    auto error = client.WaitFor(ServerOp::Error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->params.GetInt("op").ValueOr(0), 4);
    // A refused login leaves the connection open: the next login goes over the same client and
    // succeeds.
    auto login = client.Login("NoSuchZone", "someone");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->op, gs::ToWire(ServerOp::LoginError));
    EXPECT_EQ(login->params.GetUtfString("e").ValueOr(""), "Zone NoSuchZone does not exist");
    auto basic = client.Login("BasicExamples", "someone");
    ASSERT_TRUE(basic);
    EXPECT_EQ(basic->op, gs::ToWire(ServerOp::LoginOk));
    EXPECT_EQ(basic->params.GetUtfString("zn").ValueOr(""), "BasicExamples");
    // The session already has a user, so another login is refused even though the zone exists and
    // the name is different.
    auto twice = client.Login(kZone, "someone-else");
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->op, gs::ToWire(ServerOp::LoginError));
}

TEST_F(NetTest, RoomMembersShareVariablesAndMessagesTheSenderIncluded) {
    const int32_t id = MakeRoom("table-a", 4, 0);
    TestClient a = ConnectAccount(SignUp("9300000001"));
    TestClient b = ConnectAccount(SignUp("9300000002"));
    TestClient outsider = ConnectAccount(SignUp("9300000003"));
    ASSERT_EQ(JoinRoom(a, "table-a"), id);
    ASSERT_EQ(JoinRoom(b, "table-a"), id);

    gs::Params vars;
    // One variable for each type that is taken: bool, int, double and string. The comparison below
    // is on the whole set, so a value that is lost or changed on the way fails it.
    vars.SetBool("dd", true).SetInt("Token", 2).SetDouble("x", 1.5).SetUtfString("user", "me");
    gs::Params set;
    set.SetParams("vars", vars);
    a.Send(ClientOp::SetUserVars, set);
    // The sender is in the list on purpose: it hears its own update and, further down, the message
    // that b publishes.
    for (TestClient* to : {&a, &b}) {
        auto update = to->WaitFor(ServerOp::UserVarsUpdate);
        ASSERT_TRUE(update);
        EXPECT_EQ(update->params.GetParams("vars").ValueOr(gs::Params()), vars);
    }
    gs::Params removal;
    // A null value deletes the variable. The null is passed on to the members, and that is how
    // they learn that "dd" is gone.
    removal.SetNull("dd");
    set.SetParams("vars", removal);
    a.Send(ClientOp::SetUserVars, set);
    auto removed = b.WaitFor(ServerOp::UserVarsUpdate);
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->params.GetParams("vars")->IsNull("dd"));

    gs::Params message;
    message.SetInt("r", id).SetUtfString("m", "{\"msg\":\"hi\"}").SetParams("p", {});
    b.Send(ClientOp::PublicMessage, message);
    for (TestClient* to : {&a, &b}) {
        auto heard = to->WaitFor(ServerOp::PublicMessage);
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->params.GetUtfString("m").ValueOr(""), "{\"msg\":\"hi\"}");
        EXPECT_EQ(heard->params.GetInt("r").ValueOr(0), id);
    }
    // Sync comes first so that whatever the server had sent to the outsider has arrived. The two
    // checks can then use a wait of zero: a frame that is not here by now was not sent.
    ASSERT_TRUE(outsider.Sync());
    EXPECT_FALSE(outsider.Received(ServerOp::PublicMessage, std::chrono::milliseconds(0)));
    EXPECT_FALSE(outsider.Received(ServerOp::UserVarsUpdate, std::chrono::milliseconds(0)));

    // A message to a room the sender has not joined is refused.
    outsider.Send(ClientOp::PublicMessage, message);
    auto refused = outsider.WaitFor(ServerOp::Error);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->params.GetInt("op").ValueOr(0), 7);
}

TEST_F(NetTest, VariablesOfUnsupportedTypesAreRefused) {
    TestClient a = ConnectAccount(SignUp("9300000011"));
    gs::Params vars;
    // A long is not among the types a user variable may have, even when its value would fit an
    // int.
    vars.SetLong("big", 1);
    gs::Params set;
    set.SetParams("vars", vars);
    a.Send(ClientOp::SetUserVars, set);
    auto refused = a.WaitFor(ServerOp::Error);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->params.GetInt("op").ValueOr(0), 6);
    // The refusal must also keep the variable from being published. Sync lets any update arrive
    // before its absence is checked.
    ASSERT_TRUE(a.Sync());
    EXPECT_FALSE(a.Received(ServerOp::UserVarsUpdate, std::chrono::milliseconds(0)));
}

TEST_F(NetTest, JoinErrorsNameTheRoom) {
    MakeRoom("locked", 2, 0, "secret");
    MakeRoom("pair", 1, 0);
    TestClient a = ConnectAccount(SignUp("9300000021"));
    TestClient b = ConnectAccount(SignUp("9300000022"));
    struct Case {
        TestClient* who;
        gs::Params join;
        std::string error;
    };
    // This join has to come before the cases: it takes the single place in "pair", which makes the
    // room full for b and already joined for a.
    ASSERT_GT(JoinRoom(a, "pair"), 0);
    // For a the room is both full and joined, and the expected text shows that membership is
    // reported first. The last case asks for a spectator's place in a room made with none, which
    // counts as full too.
    const std::vector<Case> cases = {
        {&a, JoinParams("nowhere"), "Room nowhere does not exist"},
        {&a, JoinParams("pair"), "Room pair already joined"},
        {&b, JoinParams("pair"), "Room pair is full"},
        {&b, JoinParams("locked", false, "guess"), "Wrong password for room locked"},
        {&b, JoinParams("pair", true), "Room pair is full"},
    };
    for (const Case& c : cases) {
        c.who->Send(ClientOp::JoinRoom, c.join);
        auto error = c.who->WaitFor(ServerOp::RoomJoinError);
        ASSERT_TRUE(error) << c.error;
        EXPECT_EQ(error->params.GetUtfString("e").ValueOr(""), c.error);
    }
    // After the wrong guess the right password still lets b in, so a failed attempt does not bar
    // the user.
    b.Send(ClientOp::JoinRoom, JoinParams("locked", false, "secret"));
    EXPECT_TRUE(b.WaitFor(ServerOp::RoomJoin));
}

TEST_F(NetTest, SpectatorsBecomePlayersAndBack) {
    // One place for a player and two for spectators: the second spectator's place is what lets the
    // player step down while the watcher is still watching.
    const int32_t id = MakeRoom("arena", 1, 2);
    TestClient player = ConnectAccount(SignUp("9300000031"));
    TestClient watcher = ConnectAccount(SignUp("9300000032"));
    ASSERT_EQ(JoinRoom(player, "arena"), id);
    ASSERT_EQ(JoinRoom(watcher, "arena", true), id);
    gs::Params room;
    room.SetInt("r", id);
    // The only player's place is taken, so the request fails and the watcher stays a spectator.
    watcher.Send(ClientOp::SpectatorToPlayer, room);
    auto full = watcher.WaitFor(ServerOp::RoleChangeError);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->params.GetUtfString("e").ValueOr(""), "Room arena is full");

    player.Send(ClientOp::PlayerToSpectator, room);
    for (TestClient* to : {&player, &watcher}) {
        auto change = to->WaitFor(ServerOp::RoleChange);
        ASSERT_TRUE(change);
        // The fallback is the opposite of the expected value, so a frame without "pl" fails the
        // check. The last check of this test uses false for the same reason.
        EXPECT_FALSE(change->params.GetBool("pl").ValueOr(true));
    }
    // The place is free now, so the request refused above succeeds. The player, by now a
    // spectator, is told of it.
    watcher.Send(ClientOp::SpectatorToPlayer, room);
    auto promoted = player.WaitFor(ServerOp::RoleChange);
    ASSERT_TRUE(promoted);
    EXPECT_TRUE(promoted->params.GetBool("pl").ValueOr(false));
}

TEST_F(NetTest, LeavingLoggingOutAndDisconnectingAreSeenByTheOthers) {
    const int32_t id = MakeRoom("lounge", 4, 0);
    TestClient stays = ConnectAccount(SignUp("9300000041"));
    ASSERT_EQ(JoinRoom(stays, "lounge"), id);
    const std::vector<std::string> ways = {"leave", "logout", "disconnect"};
    for (size_t i = 0; i < ways.size(); ++i) {
        // The client is held by a pointer so that the "disconnect" case can destroy it in the
        // middle of the loop, which ends its connection without a leave or a logout.
        auto goes = std::make_unique<TestClient>(ConnectAccount(SignUp("930000005" + std::to_string(i))));
        ASSERT_EQ(JoinRoom(*goes, "lounge"), id);
        auto entered = stays.WaitFor(ServerOp::UserEnterRoom);
        ASSERT_TRUE(entered);
        // The user id is taken from the frame that announced the arrival. The exit frame must name
        // the same id, so an exit of someone else would not pass.
        const int32_t uid = entered->params.GetParams("u")->GetInt("id").ValueOr(0);
        if (ways[i] == "leave") {
            gs::Params leave;
            leave.SetInt("r", id);
            goes->Send(ClientOp::LeaveRoom, leave);
            auto own = goes->WaitFor(ServerOp::UserExitRoom);
            ASSERT_TRUE(own);
            EXPECT_EQ(own->params.GetInt("uid").ValueOr(0), uid) << "the leaver hears its own exit";
        } else if (ways[i] == "logout") {
            goes->Send(ClientOp::Logout, {});
            auto ok = goes->WaitFor(ServerOp::LogoutOk);
            ASSERT_TRUE(ok);
            EXPECT_EQ(ok->params.GetUtfString("zn").ValueOr(""), kZone);
        } else {
            goes.reset();
        }
        // This check is shared by the three ways: those who stay get the same exit frame whether
        // the user left, logged out or lost the connection.
        auto exit = stays.WaitFor(ServerOp::UserExitRoom);
        ASSERT_TRUE(exit) << ways[i];
        EXPECT_EQ(exit->params.GetInt("uid").ValueOr(0), uid) << ways[i];
        EXPECT_EQ(exit->params.GetInt("r").ValueOr(0), id) << ways[i];
    }
}

TEST_F(NetTest, GroupsAreSubscribedAndUnsubscribed) {
    MakeRoom("listed", 2, 0);
    TestClient a = ConnectAccount(SignUp("9300000061"));
    gs::Params group;
    group.SetUtfString("g", "nosuch");
    a.Send(ClientOp::SubscribeGroup, group);
    auto error = a.WaitFor(ServerOp::GroupError);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->params.GetUtfString("g").ValueOr(""), "nosuch");
    group.SetUtfString("g", "tests");
    a.Send(ClientOp::SubscribeGroup, group);
    auto subscribed = a.WaitFor(ServerOp::GroupSubscribed);
    ASSERT_TRUE(subscribed);
    auto rooms = subscribed->params.GetParamsArray("rooms");
    ASSERT_TRUE(rooms);
    // The group holds just the room made at the start of this test, so a list of any other length
    // means that a room of another group was included.
    ASSERT_EQ(rooms->size(), 1u);
    EXPECT_EQ((*rooms)[0].GetUtfString("n").ValueOr(""), "listed");
    a.Send(ClientOp::UnsubscribeGroup, group);
    EXPECT_TRUE(a.WaitFor(ServerOp::GroupUnsubscribed));
    // The room is created after the unsubscription was confirmed, in the same group. Sync then
    // gives a wrongly sent frame time to arrive before its absence is checked.
    MakeRoom("unseen", 2, 0);
    ASSERT_TRUE(a.Sync());
    EXPECT_FALSE(a.Received(ServerOp::RoomAdded, std::chrono::milliseconds(0)));
}

// The figure of another node's tables: listed with its variables and count to the group's subscribers
// (at subscription too), counted up and down, removed at 0, and never joined.
TEST_F(NetTest, AFigureIsListedCountedAndRemovedButNeverJoined) {
    MakeRoom("listed", 2, 0);
    gs::Params vars;
    vars.SetDouble("ef", 5.0).SetInt("totalPlayer", 2);
    // Each call uses the same key "k", so the calls after the first act on one figure and change
    // its count instead of listing another.
    auto show = [&](int players) {
        Server().OnNetwork([&] { Server().Net().FindZone(kZone)->ShowFigure("k", "tests", vars, players); });
    };
    // The figure is shown before the client subscribes, so its first sight of it is the list in
    // the subscription's answer.
    show(3);
    TestClient a = ConnectAccount(SignUp("9300000071"));
    gs::Params group;
    group.SetUtfString("g", "tests");
    a.Send(ClientOp::SubscribeGroup, group);
    auto subscribed = a.WaitFor(ServerOp::GroupSubscribed);
    ASSERT_TRUE(subscribed);
    auto rooms = subscribed->params.GetParamsArray("rooms");
    ASSERT_TRUE(rooms);
    ASSERT_EQ(rooms->size(), 2u);
    // The real room was made first and stands at index 0, the figure at 1. The reference points
    // into `rooms`, which must outlive its use in the join below.
    const gs::Params& figure = (*rooms)[1];
    const int32_t id = figure.GetInt("id").ValueOr(0);
    EXPECT_EQ(figure.GetInt("uc").ValueOr(0), 3);
    EXPECT_EQ(figure.GetParams("vars").ValueOr(gs::Params()).GetDouble("ef").ValueOr(0), 5.0);

    show(4);
    auto counted = a.WaitFor(ServerOp::UserCountChange);
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->params.GetInt("r").ValueOr(0), id);
    EXPECT_EQ(counted->params.GetInt("uc").ValueOr(0), 4);
    show(4);
    ASSERT_TRUE(a.Sync());
    EXPECT_FALSE(a.Received(ServerOp::UserCountChange, std::chrono::milliseconds(0))) << "no change, no frame";

    // The join uses the very name that the subscriber was given, so the refusal is not due to a
    // misspelt room.
    a.Send(ClientOp::JoinRoom, JoinParams(figure.GetUtfString("n").ValueOr("")));
    auto refused = a.WaitFor(ServerOp::RoomJoinError);
    ASSERT_TRUE(refused) << "a figure is no room of this node";

    show(0);
    auto removed = a.WaitFor(ServerOp::RoomRemoved);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->params.GetInt("r").ValueOr(0), id);
    // After its removal the key can be shown again. The subscriber then gets a room added frame
    // with the new count, not a count change.
    show(2);
    auto added = a.WaitFor(ServerOp::RoomAdded);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->params.GetParams("room").ValueOr(gs::Params()).GetInt("uc").ValueOr(0), 2);
}

class IdleTest : public ServerFixture {
  protected:
    // One second keeps the test short. The tests of NetTest do not use this setting, so their
    // clients may pause for longer.
    void Customize(Settings& settings) override { settings.idleTimeoutSeconds = 1; }
};

TEST_F(IdleTest, SilentClientIsDisconnectedAsIdle) {
    TestClient silent = ConnectAnonymous("silent");
    // Nothing is sent after the login, not even a ping, so the idle limit is what ends the
    // connection.
    auto bye = silent.WaitFor(ServerOp::Disconnect);
    ASSERT_TRUE(bye);
    EXPECT_EQ(bye->params.GetUtfString("reason").ValueOr(""), "idle");
    EXPECT_TRUE(silent.WaitClosed());
}

}  // namespace
}  // namespace server::test

namespace server::test {
namespace {

// The same traffic with the connections on one thread, spread over several, and coalesced over an interval.
struct LaneCase {
    int threads;
    // Zero means that frames are not held back to be coalesced. The test names below add
    // "Coalesced" for values above zero.
    int flushMicroseconds;
};

class LanesTest : public NetTest, public ::testing::WithParamInterface<LaneCase> {
  protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam can already be
    // used when the settings are prepared.
    void Customize(Settings& settings) override {
        settings.threads = GetParam().threads;
        settings.flushMicroseconds = GetParam().flushMicroseconds;
    }
};

TEST_P(LanesTest, EveryMemberGetsEveryUpdateInOrderWhateverItsThread) {
    // The lane count is compared with the case's own number only while this environment variable
    // is unset. With it set the rest of the test still runs.
    if (std::getenv("LUDO_SERVER_THREADS") == nullptr) {
        EXPECT_EQ(Server().Net().LaneCount(), static_cast<size_t>(GetParam().threads));
    }
    const int32_t id = MakeRoom("lanes", 6, 0);
    std::vector<TestClient> members;
    for (int i = 0; i < 6; ++i) {
        members.push_back(ConnectAccount(SignUp("93100000" + std::to_string(10 + i))));
        ASSERT_EQ(JoinRoom(members.back(), "lanes"), id);
    }
    // Bursts from every member at once: each connection gets many frames per turn of its thread.
    constexpr int kUpdates = 30;
    // The outer loop goes over the updates and the inner one over the members, so the six streams
    // are interleaved. Nothing is read until all 180 updates, 30 from each of 6 members, have been
    // sent.
    for (int n = 1; n <= kUpdates; ++n) {
        for (size_t i = 0; i < members.size(); ++i) {
            gs::Params vars;
            vars.SetInt("n", n);
            gs::Params set;
            set.SetParams("vars", vars);
            members[i].Send(ClientOp::SetUserVars, set);
        }
    }
    for (TestClient& member : members) {
        std::map<int32_t, int32_t> lastOf;  // sender's user id → last "n" seen
        for (int got = 0; got < kUpdates * static_cast<int>(members.size()); ++got) {
            auto update = member.WaitFor(ServerOp::UserVarsUpdate);
            ASSERT_TRUE(update) << got;
            const int32_t from = update->params.GetInt("uid").ValueOr(-1);
            const int32_t n = update->params.GetParams("vars").ValueOr(gs::Params()).GetInt("n").ValueOr(-1);
            // A new map entry starts at 0, so the first update from a sender must be 1 and each
            // later one exactly one higher. A lost, repeated or swapped update breaks this. How
            // the updates of different senders mix is left open.
            EXPECT_EQ(n, lastOf[from] + 1) << "from " << from;
            lastOf[from] = n;
        }
    }
    // Leaving is seen by the others on their threads, and the server still answers everyone.
    members.back().Close();
    // The bound is written as i + 1 < size to leave out the last member, which has just been
    // closed.
    for (size_t i = 0; i + 1 < members.size(); ++i) {
        EXPECT_TRUE(members[i].WaitFor(ServerOp::UserExitRoom));
        EXPECT_TRUE(Pings(members[i], 40 + static_cast<int64_t>(i)));
    }
}

// A member that stops reading is dropped once max_outbound_bytes of frames wait for it, and the others in
// its room, whatever their threads, go on getting every update in order.
class SlowReaderTest : public NetTest, public ::testing::WithParamInterface<int> {
  protected:
    void Customize(Settings& settings) override {
        settings.threads = GetParam();
        // An update carries 3000 bytes of filler, so about 21 of them waiting for one connection
        // reach this limit, roughly one round of the test.
        settings.maxOutboundBytes = 65536;  // the least the settings allow
        // Large updates at a pace that the publisher's budget and rate limit take.
        settings.publishBytesPerSecond = 1e9;
        settings.publishBurstBytes = 1e9;
        settings.messagesPerSecond = 1e6;
        settings.burst = 1e6;
    }
};

TEST_P(SlowReaderTest, IsShedWhileTheOthersGetEveryUpdateInOrder) {
    const int32_t id = MakeRoom("slow", 4, 0);
    // The slow reader's own socket takes little, so what it does not read piles up on the server.
    TestClient slow(Port(), true, 4096);
    const SignedUp slowAccount = SignUp("9320000010");
    // The login is done by hand because this client needs its small receive buffer from the start,
    // and because the answer gives the user id that is later looked for in the exit frame.
    auto login = slow.Login(kZone, slowAccount.username, slowAccount.token);
    ASSERT_TRUE(login && login->op == gs::ToWire(ServerOp::LoginOk));
    const int32_t slowId = login->params.GetInt("uid").ValueOr(-1);
    ASSERT_EQ(JoinRoom(slow, "slow"), id);
    std::vector<TestClient> others;
    // Three others and the slow reader fill the room's four places.
    for (int i = 0; i < 3; ++i) {
        others.push_back(ConnectAccount(SignUp("93200000" + std::to_string(20 + i))));
        ASSERT_EQ(JoinRoom(others.back(), "slow"), id);
    }
    // The publisher is also one of the readers. It gets its own updates back and has to read them
    // each round, or it would fall behind as well.
    TestClient& publisher = others[0];
    const std::string filler(3000, 'x');
    // Rounds of updates until the others see the slow reader leave the room; each round is read by the others
    // (so only the slow reader falls behind). Far more than the kernel's buffers and the limit together.
    constexpr int kPerRound = 20;
    // An upper bound, so that the test ends even if the reader is never dropped: 200 rounds of 20
    // updates are 4000 updates, about 12 MB of filler.
    constexpr int kMostRounds = 200;
    int sent = 0;
    std::vector<int32_t> lastSeen(others.size(), 0);
    bool shed = false;
    // A failed ASSERT leaves just this lambda, not the test. That is why both callers look at
    // HasFatalFailure after the call.
    auto readRound = [&](size_t who) {
        for (int got = 0; got < kPerRound; ++got) {
            auto update = others[who].WaitFor(ServerOp::UserVarsUpdate);
            ASSERT_TRUE(update) << "reader " << who << " after " << lastSeen[who];
            const int32_t n = update->params.GetParams("vars").ValueOr(gs::Params()).GetInt("n").ValueOr(-1);
            // The numbers run on from round to round, so lastSeen is kept outside the lambda.
            // After round one it is 20, and the next update must be 21.
            ASSERT_EQ(n, lastSeen[who] + 1) << "reader " << who;
            lastSeen[who] = n;
        }
    };
    for (int round = 0; round < kMostRounds && !shed; ++round) {
        for (int i = 0; i < kPerRound; ++i) {
            gs::Params vars;
            vars.SetInt("n", ++sent).SetUtfString("f", filler);
            gs::Params set;
            set.SetParams("vars", vars);
            publisher.Send(ClientOp::SetUserVars, set);
        }
        for (size_t who = 0; who < others.size(); ++who) {
            readRound(who);
            if (HasFatalFailure()) {
                return;
            }
        }
        // Whatever the server sent this reader before the ping is here: is the slow one's exit among it?
        ASSERT_TRUE(others[1].Sync());
        // The exit may have arrived among the updates read above, so after Sync this is a look at
        // what is already here, with no waiting. The user id is compared so that the exit of
        // another user would not count.
        shed = others[1]
                   .WaitFor(
                       ServerOp::UserExitRoom,
                       [&](const gs::Frame& f) { return f.params.GetInt("uid").ValueOr(-1) == slowId; },
                       std::chrono::milliseconds(0))
                   .has_value();
    }
    ASSERT_TRUE(shed) << "the slow reader was still in the room after " << sent << " updates";
    // The others go on as before: another round, every update in order.
    for (int i = 0; i < kPerRound; ++i) {
        gs::Params vars;
        vars.SetInt("n", ++sent).SetUtfString("f", filler);
        gs::Params set;
        set.SetParams("vars", vars);
        publisher.Send(ClientOp::SetUserVars, set);
    }
    for (size_t who = 0; who < others.size(); ++who) {
        readRound(who);
        ASSERT_FALSE(HasFatalFailure());
        // Having read up to the last number sent, with each step checked, the reader has missed
        // none of the updates.
        EXPECT_EQ(lastSeen[who], sent);
        EXPECT_TRUE(Pings(others[who], 70 + static_cast<int64_t>(who)));
    }
    // The slow reader finds its connection cut, short of the updates the others got.
    ASSERT_TRUE(slow.WaitClosed());
    int slowGot = 0;
    // The test never waited for updates on the slow client, so the ones that reached it are still
    // among its kept frames and can be counted here.
    for (const gs::Frame& frame : slow.TakeKept()) {
        slowGot += frame.op == gs::ToWire(ServerOp::UserVarsUpdate) ? 1 : 0;
    }
    EXPECT_LT(slowGot, sent);
}

INSTANTIATE_TEST_SUITE_P(Threads, SlowReaderTest, ::testing::Values(1, 4),
                         [](const auto& info) { return std::to_string(info.param) + "threads"; });

// GoogleTest needs a different name for each case. The two cases with four threads differ only in
// the flush interval, so without the suffix both would be called "4threads".
INSTANTIATE_TEST_SUITE_P(Threads, LanesTest,
                         ::testing::Values(LaneCase{1, 0}, LaneCase{2, 0}, LaneCase{4, 0}, LaneCase{4, 2000}),
                         [](const auto& info) {
                             return std::to_string(info.param.threads) + "threads" +
                                    (info.param.flushMicroseconds > 0 ? "Coalesced" : "");
                         });

// The far end of a session without a socket: keeps what the session sends, decoded, and whether it ended.
class RecordingTransport final : public net::SessionTransport {
  public:
    // The session writes from the server's side while the test polls from its own thread, so every
    // access to the frames and the counter takes the mutex.
    void Write(std::span<const net::SharedBytes> frames) override {
        std::lock_guard lock(mutex_);
        for (const net::SharedBytes& bytes : frames) {
            auto frame = gs::DecodeFrame(std::span<const uint8_t>(bytes.data(), bytes.size()));
            // Each buffer is decoded as one whole frame. One that does not decode is not recorded,
            // so a test waiting for it fails by running out of time.
            if (frame) frames_.push_back(std::move(*frame));
        }
    }
    void Closed() override {
        std::lock_guard lock(mutex_);
        // Closings are counted and not just flagged, so that the test can tell one close from two.
        ++closed_;
    }
    // The first frame of that op sent so far, waiting up to a few seconds for it.
    std::optional<gs::Frame> WaitFor(ServerOp op) {
        // It looks every 5 ms for up to 10 seconds. The frame found is copied and stays in the
        // list, so asking twice for the same op gives the same first frame.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                // The lock lives in its own block so that it is released before the sleep. Held
                // during the sleep, it would keep Write from adding the frame that is awaited.
                std::lock_guard lock(mutex_);
                for (const gs::Frame& f : frames_) {
                    if (f.op == gs::ToWire(op)) return f;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }
    // This does not wait, so false means something only once a frame that settles the matter has
    // been seen, such as the login error before the check for LoginOk.
    bool Has(ServerOp op) {
        std::lock_guard lock(mutex_);
        return std::any_of(frames_.begin(), frames_.end(), [&](const gs::Frame& f) { return f.op == gs::ToWire(op); });
    }
    int Closings() {
        std::lock_guard lock(mutex_);
        return closed_;
    }

  private:
    std::mutex mutex_;
    std::vector<gs::Frame> frames_;
    int closed_ = 0;
};

TEST_F(NetTest, ASessionWithoutASocketIsHandledAsAConnectionIs) {
    const SignedUp player = SignUp("9876500123");
    struct Case {
        std::string token;
        bool accepted;
    };
    // The two cases differ only in the token, so the refusal of the first is due to that and not
    // to the missing socket.
    for (const Case& c : {Case{"not-the-token", false}, Case{player.token, true}}) {
        // The test keeps its own share of the transport, so what was recorded can still be read
        // after the session is gone.
        auto transport = std::make_shared<RecordingTransport>();
        // The count before opening is the baseline for the checks below, taken anew for each case.
        const size_t sessionsBefore = Server().OnNetwork([&] { return Server().Net().SessionCount(); });
        auto session = Server().OnNetwork([&] {
            auto opened = Server().Net().OpenSession(transport, "test far end");
            // The session takes decoded frames, not bytes. The handshake and the login go in
            // together, and the handshake must stand first, since a login is answered only on a
            // session that has done it.
            std::vector<gs::Frame> frames;
            frames.push_back({gs::ToWire(ClientOp::Handshake), gs::Params().SetUtfString("v", gs::kProtocolVersion)});
            frames.push_back({gs::ToWire(ClientOp::Login), gs::Params()
                                                               .SetUtfString("zn", kZone)
                                                               .SetUtfString("un", player.username)
                                                               .SetUtfString("pw", c.token)});
            opened->Receive(std::move(frames));
            return opened;
        });
        ASSERT_TRUE(transport->WaitFor(ServerOp::HandshakeOk));
        if (!c.accepted) {
            EXPECT_TRUE(transport->WaitFor(ServerOp::LoginError)) << "the token is checked as on any login";
            EXPECT_FALSE(transport->Has(ServerOp::LoginOk));
            Server().OnNetwork([&] { session->Abort(); });
            // The aborted session leaves the count once its close has run on the network thread.
            const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // The wait matters for the next case: a closing session still counted in its baseline
            // would vanish later and make the sums there wrong.
            while (Server().OnNetwork([&] { return Server().Net().SessionCount(); }) != sessionsBefore &&
                   std::chrono::steady_clock::now() < gone) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            continue;
        }
        ASSERT_TRUE(transport->WaitFor(ServerOp::LoginOk));
        EXPECT_EQ(Server().OnNetwork([&] { return Server().Net().SessionCount(); }), sessionsBefore + 1);
        // A second login of the account over a socket ends it as it ends a connection: the disconnect
        // frame goes to its far end, then the session is gone.
        TestClient again = ConnectAccount(player);
        auto reason = transport->WaitFor(ServerOp::Disconnect);
        ASSERT_TRUE(reason);
        EXPECT_EQ(reason->params.GetUtfString("reason").ValueOr(""), "duplicate_login");
        // The disconnect frame is written before the session ends, so seeing it does not mean that
        // Closed has been called yet. The loop gives that call time to come.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (transport->Closings() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(transport->Closings(), 1);
        EXPECT_TRUE(Pings(again, 7));
        // With a baseline of 0 the count was 1 with the first session. It is 1 again now that the
        // socket's session has taken its place, and it would be 2 if the old one lingered.
        EXPECT_EQ(Server().OnNetwork([&] { return Server().Net().SessionCount(); }), sessionsBefore + 1)
            << "the session without a socket is gone, the new connection stays";
    }
}

}  // namespace
}  // namespace server::test
