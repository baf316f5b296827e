// Joining and leaving rooms, presence and roles, user variables, room groups, public messages.

#include <gtest/gtest.h>

#include "ServerLinkFixture.h"

namespace serverlink_test {
namespace {

using gs::test::MakeRoom;
using gs::test::MakeUser;
using gs::test::ReceivedFrame;
using gs::test::TestPeer;

// Checks room membership and the events around it, with the peer in the role of the server. The
// fixture logs in and installs a responder that confirms joins of r1 and r2 and every leave: a
// request goes to the peer, the answer returns as a push, and the link updates its rooms and calls
// back while the engine is stepped. Tests that need other server behaviour replace the responder
// or push frames themselves. Where nothing may be sent, SyncWithPeer runs before the frames are
// counted.
constexpr int32_t kR1 = 11;
constexpr int32_t kR2 = 12;

// A received frame carries the raw wire value, so the enum is converted before comparing.
bool IsOp(const ReceivedFrame& frame, gs::ClientOp op) { return frame.op == gs::ToWire(op); }

class RoomsTest : public ServerLinkTest {
  protected:
    void SetUp() override {
        ServerLinkTest::SetUp();
        // Joins of known rooms succeed; leaves are confirmed with the user's exit.
        peer.SetResponder([](TestPeer& p, const ReceivedFrame& frame) {
            if (IsOp(frame, gs::ClientOp::JoinRoom)) {
                const std::string name = frame.params.GetUtfString("n").ValueOr("");
                // Any other name gets no answer at all, so Join works only with these two.
                if (name == "r1" || name == "r2") {
                    gs::Params join;
                    // The user list carries the id of the client that asked, which lets the link
                    // find itself in the room.
                    join.SetParams("room", MakeRoom(name == "r1" ? kR1 : kR2, name, "default", {}, 1))
                        .SetParamsArray("users", {MakeUser(TestPeer::UserIdOf(frame.client), kUser)});
                    p.Push(frame.client, gs::ServerOp::RoomJoin, join);
                }
            } else if (IsOp(frame, gs::ClientOp::LeaveRoom)) {
                gs::Params exit;
                // Echoes the room id from the request, so one branch serves every room. The
                // sender's own id makes this the link's exit and not another user's.
                exit.SetInt("r", frame.params.GetInt("r").ValueOr(0))
                    .SetInt("uid", TestPeer::UserIdOf(frame.client))
                    .SetUtfString("un", kUser);
                p.Push(frame.client, gs::ServerOp::UserExitRoom, exit);
            }
        });
        // Comes last, so the responder is in place before a test can send its first request.
        LoginLink();
    }

    // Steps the engine until the join is reported. The checks are EXPECTs because ASSERT cannot be
    // used in a function that returns a value; after a failure the test therefore goes on with
    // whatever room the outcome holds.
    gs::RoomPtr Join(const std::string& name) {
        Outcome outcome;
        ServerLink::JoinRoom(name, outcome.RoomSuccess(), outcome.Failure());
        EXPECT_TRUE(StepUntil([&] { return outcome.reported(); }));
        EXPECT_EQ(outcome.successes, 1) << outcome.error;
        return outcome.room;
    }
};

TEST_F(RoomsTest, JoinRoomJoinsAsAPlayerAndReportsTheRoom) {
    const gs::RoomPtr room = Join("r1");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->Name(), "r1");
    // Compares the pointers: the callback must deliver the very room object that the link keeps.
    EXPECT_EQ(ServerLink::currentRoom(), room);

    const auto frame = peer.WaitForOp(gs::ClientOp::JoinRoom);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->params.GetUtfString("n").ValueOr(""), "r1");
    // The fallbacks here and below differ from the expected values, so a missing field fails
    // instead of passing as the default.
    EXPECT_EQ(frame->params.GetUtfString("pw").ValueOr("x"), "");
    EXPECT_EQ(frame->params.GetInt("leave").ValueOr(0), -1);
    EXPECT_EQ(frame->params.GetBool("sp").ValueOr(true), false);
}

TEST_F(RoomsTest, JoiningAJoinedRoomSucceedsAtOnceAndSendsNothing) {
    const gs::RoomPtr room = Join("r1");
    Outcome again;
    ServerLink::JoinRoom("r1", again.RoomSuccess(), again.Failure());
    EXPECT_EQ(again.successes, 1);
    // The second call must report the existing room object, not a new one of the same name.
    EXPECT_EQ(again.room, room);
    EXPECT_EQ(LogWith("Skipping, already joined the room.").size(), 1u);
    SyncWithPeer();
    EXPECT_EQ(CountOp(gs::ClientOp::JoinRoom), 1u);
}

TEST_F(RoomsTest, SeveralJoinedRoomsKeepTheirOrder) {
    Join("r1");
    Join("r2");
    // Joining r2 does not leave r1, in line with the leave value of -1 that a join sends.
    ASSERT_EQ(ServerLink::joinedRooms().size(), 2u);
    EXPECT_EQ(ServerLink::joinedRooms()[0]->Name(), "r1");
    EXPECT_EQ(ServerLink::currentRoom()->Name(), "r2");
}

// Does without the fixture, whose SetUp would log in.
TEST(ServerLinkNoLoginTest, JoinRoomWithoutALoginFails) {
    engine::Engine engine;
    // ServerLink is used through static calls, so state from an earlier test in the same process
    // could otherwise make the user look logged in.
    ServerLink::ResetForTests();
    Outcome outcome;
    ServerLink::JoinRoom("r1", outcome.RoomSuccess(), outcome.Failure());
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error, "No user logged in");
}

// An empty user leaves the name out of the error frame, and an empty failure means that no failure
// may be reported.
struct JoinErrorCase {
    const char* name;
    std::string message;
    std::string user;     // the user the error names, if any
    int successes;        // success reports, counting a server-made join that follows the error
    std::string failure;  // failure text reported, if any
};

class JoinErrorTest : public RoomsTest, public testing::WithParamInterface<JoinErrorCase> {};

TEST_P(JoinErrorTest, IsReportedAsTheRulesSay) {
    const JoinErrorCase& c = GetParam();
    // Puts the user in r1, so that one case can name a room that is joined and another a room that
    // is not.
    Join("r1");
    // The join of "r3" is refused; then the server joins the user to "r2" on its own, which shows
    // whether the error left the join callbacks in place.
    peer.SetResponder([c](TestPeer& p, const ReceivedFrame& frame) {
        if (!IsOp(frame, gs::ClientOp::JoinRoom)) return;
        gs::Params error;
        error.SetUtfString("e", c.message).SetInt("ec", 1);
        // An error without a name is taken as the link's own; one that names somebody else must be
        // ignored.
        if (!c.user.empty()) error.SetUtfString("un", c.user);
        // Pushed before the join on the same connection, so the link handles the error first.
        p.Push(frame.client, gs::ServerOp::RoomJoinError, error);
        gs::Params join;
        join.SetParams("room", MakeRoom(kR2, "r2", "default", {}, 1))
            .SetParamsArray("users", {MakeUser(TestPeer::UserIdOf(frame.client), kUser)});
        p.Push(frame.client, gs::ServerOp::RoomJoin, join);
    });

    Outcome outcome;
    std::vector<std::string> reported;
    // Success is collected in a list because the callback can run more than once.
    ServerLink::JoinRoom(
        "r3", [&](const gs::RoomPtr& room) { reported.push_back(room->Name()); }, outcome.Failure());
    // Waits for r2 and not for an outcome, since two of the cases report nothing. Once r2 is
    // current, the earlier error has been handled as well.
    ASSERT_TRUE(StepUntil([] { return ServerLink::currentRoom() && ServerLink::currentRoom()->Name() == "r2"; }));

    EXPECT_EQ(static_cast<int>(reported.size()), c.successes);
    // Two reports mean that the error counted as success with r1, and that the callback was still
    // registered when the server joined r2.
    if (c.successes == 2) {
        EXPECT_EQ(reported, (std::vector<std::string>{"r1", "r2"}));
    }
    EXPECT_EQ(outcome.error, c.failure);
    EXPECT_EQ(outcome.failures, c.failure.empty() ? 0 : 1);
}

// "Already joined" is a success only if it names a joined room: r1 is one, "zz" is not, and then
// neither callback runs. "Room is full" reports a failure and drops the callbacks, as the later
// join of r2 brings no success. The error about bob reports nothing, and neither does the join
// after it.
INSTANTIATE_TEST_SUITE_P(
    Errors, JoinErrorTest,
    testing::Values(JoinErrorCase{"AlreadyJoinedNamesAJoinedRoom", "Room r1 already joined", "", 2, ""},
                    JoinErrorCase{"AlreadyJoinedNamesAnotherRoom", "Room zz already joined", "", 0, ""},
                    JoinErrorCase{"OtherError", "Room is full", "", 0, "Room is full"},
                    JoinErrorCase{"ErrorAboutAnotherUser", "Room is full", "bob", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoomsTest, LeaveRoomReportsWhenTheServerConfirmsAndStopsTheLagMonitor) {
    const gs::RoomPtr room = Join("r1");
    ServerLink::EnableLagMonitor();
    ASSERT_TRUE(ServerLink::IsLagMonitorRunning());
    std::vector<gs::RoomPtr> updates;
    ServerLink::RoomPlayersUpdated.AddListener([&](const gs::RoomPtr& r) { updates.push_back(r); });

    Outcome outcome;
    ServerLink::LeaveRoom(room, outcome.Success(), outcome.Failure());
    // The monitor stops within the call, before the server has confirmed the leave.
    EXPECT_FALSE(ServerLink::IsLagMonitorRunning());
    ASSERT_TRUE(StepUntil([&] { return outcome.reported(); }));
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_TRUE(ServerLink::joinedRooms().empty());
    // The user's own exit raises the update too, and the listener still receives the room that was
    // just left.
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]->Name(), "r1");
    const auto frame = peer.WaitForOp(gs::ClientOp::LeaveRoom);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->params.GetInt("r").ValueOr(0), kR1);

    // The room is no longer joined.
    Outcome again;
    // The test's pointer keeps the room object usable, but the link no longer counts it as joined,
    // so the request is refused.
    ServerLink::LeaveRoom(room, again.Success(), again.Failure());
    EXPECT_EQ(again.error, "Not Joined");
}

TEST_F(RoomsTest, LeaveRoomWithoutARoomFails) {
    Outcome outcome;
    ServerLink::LeaveRoom(nullptr, outcome.Success(), outcome.Failure());
    EXPECT_EQ(outcome.error, "Null Request");
    EXPECT_EQ(LogWith("Null Leave room request").size(), 1u);
}

TEST_F(RoomsTest, PresenceAndRoleChangesRaiseRoomPlayersUpdated) {
    Join("r1");
    std::vector<gs::RoomPtr> updates;
    ServerLink::RoomPlayersUpdated.AddListener([&](const gs::RoomPtr& r) { updates.push_back(r); });

    gs::Params enter;
    enter.SetInt("r", kR1).SetParams("u", MakeUser(2001, "bob"));
    peer.Push(0, gs::ServerOp::UserEnterRoom, enter);
    // The room is given by name; the frame checked below must carry its id, 11 for r1.
    ServerLink::PlayerToSpectator("r1");
    const auto role = peer.WaitForOp(gs::ClientOp::PlayerToSpectator);
    ASSERT_TRUE(role.has_value());
    EXPECT_EQ(role->params.GetInt("r").ValueOr(0), kR1);
    gs::Params change;
    // Names the link's own user with the player flag off, which is the server's confirmation of
    // the request above.
    change.SetInt("r", kR1).SetInt("uid", TestPeer::UserIdOf(0)).SetBool("pl", false);
    peer.Push(0, gs::ServerOp::RoleChange, change);

    // One update comes from bob entering and one from the role change.
    ASSERT_TRUE(StepUntil([&] { return updates.size() == 2; }));
    EXPECT_EQ(updates[0]->Name(), "r1");
    EXPECT_EQ(LogWith("bob entered the room: r1").size(), 1u);
    EXPECT_EQ(LogWith("OnPlayerToSpectator Recieved ").size(), 1u);
}

TEST_F(RoomsTest, UserVariablesGoOutAndTheirUpdatesAreToldApartByUser) {
    gs::Params join;
    join.SetParams("room", MakeRoom(kR1, "r1", "default", {}, 2))
        .SetParamsArray("users", {MakeUser(TestPeer::UserIdOf(0), kUser), MakeUser(2001, "bob")});
    // Pushed directly, without Join, because bob must be in the room from the start and the
    // responder's answer lists only the link's own user.
    peer.Push(0, gs::ServerOp::RoomJoin, join);
    ASSERT_TRUE(StepUntil([] { return ServerLink::currentRoom() != nullptr; }));

    std::vector<std::string> mine;
    std::vector<std::string> others;
    ServerLink::MyUserVariableUpdate.AddListener([&](const gs::UserPtr& u, const std::vector<std::string>& names) {
        // names[0] needs a non-empty list; each update pushed below carries the single variable
        // "dd".
        mine.push_back(u->Name() + ":" + names[0]);
    });
    ServerLink::OtherUserVariableUpdate.AddListener([&](const gs::UserPtr& u, const std::vector<std::string>& names) {
        others.push_back(u->Name() + ":" + names[0]);
    });

    ServerLink::UpdateUserVariable(gs::Params());  // nothing to send
    gs::Params vars;
    vars.SetBool("dd", true);
    ServerLink::UpdateUserVariable(vars);
    const auto sent = peer.WaitForOp(gs::ClientOp::SetUserVars);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->params.GetParams("vars").ValueOr(gs::Params()), vars);

    // Both updates hold the same variables and differ only in the user, so nothing else can decide
    // which event is raised.
    for (auto [uid, name] : {std::pair{TestPeer::UserIdOf(0), kUser}, std::pair{2001, "bob"}}) {
        gs::Params update;
        update.SetInt("uid", uid).SetUtfString("un", name).SetParams("vars", vars);
        peer.Push(0, gs::ServerOp::UserVarsUpdate, update);
    }
    // Waits for the sum of both lists, so an update raised on the wrong event also ends the wait
    // and then shows up in the comparison.
    ASSERT_TRUE(StepUntil([&] { return mine.size() + others.size() == 2; }));
    EXPECT_EQ(mine, std::vector<std::string>{"ann:dd"});
    EXPECT_EQ(others, std::vector<std::string>{"bob:dd"});
    SyncWithPeer();
    // One frame for two calls: the update with empty parameters must not have been sent.
    EXPECT_EQ(CountOp(gs::ClientOp::SetUserVars), 1u);
}

TEST_F(RoomsTest, RoomGroupsMakeTheirRoomsKnownAndRaiseTheirEvents) {
    int subscribed = 0;
    int removed = 0;
    int counts = 0;
    // This event is raised in both directions: the counter reaches 1 when the group is subscribed
    // and 2 when it is unsubscribed.
    ServerLink::OnServerGroupSubscribed.AddListener([&] { ++subscribed; });
    ServerLink::OnServerRoomRemoved.AddListener([&] { ++removed; });
    ServerLink::OnServerUserCountChange.AddListener([&] { ++counts; });

    ServerLink::SendRoomSubscriptionToRoom("default");
    const auto frame = peer.WaitForOp(gs::ClientOp::SubscribeGroup);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->params.GetUtfString("g").ValueOr(""), "default");

    gs::Params group;
    // The link learns of rooms 21 and 22 from this answer; the user is in neither of them.
    group.SetUtfString("g", "default").SetParamsArray("rooms", {MakeRoom(21, "t1"), MakeRoom(22, "t2")});
    peer.Push(0, gs::ServerOp::GroupSubscribed, group);
    ASSERT_TRUE(StepUntil([&] { return subscribed == 1; }));
    EXPECT_EQ(ServerLink::GetGroupRooms("default").size(), 2u);

    gs::Params count;
    count.SetInt("r", 21).SetInt("uc", 3).SetInt("sc", 0);
    peer.Push(0, gs::ServerOp::UserCountChange, count);
    gs::Params gone;
    gone.SetInt("r", 22);
    peer.Push(0, gs::ServerOp::RoomRemoved, gone);
    ASSERT_TRUE(StepUntil([&] { return removed == 1 && counts == 1; }));
    // Only room 22 was removed. The changed user count of 21 must not affect the list.
    EXPECT_EQ(ServerLink::GetGroupRooms("default").size(), 1u);

    ServerLink::SendRoomUnSubscriptionToRoom("default");
    ASSERT_TRUE(peer.WaitForOp(gs::ClientOp::UnsubscribeGroup).has_value());
    gs::Params left;
    left.SetUtfString("g", "default");
    peer.Push(0, gs::ServerOp::GroupUnsubscribed, left);
    ASSERT_TRUE(StepUntil([&] { return subscribed == 2; }));
    // The unsubscription logs the same text as the subscription, hence two entries.
    EXPECT_EQ(LogWith("Room group subsribe: default").size(), 2u);
}

TEST_F(RoomsTest, PublicMessagesGoToTheCurrentRoomAndArriveWithTheirSender) {
    Join("r1");
    std::vector<std::string> received;
    ServerLink::PublicMessageReceived.AddListener(
        [&](const std::string& sender, const std::string& text, const gs::RoomPtr& room) {
            received.push_back(sender + "|" + text + "|" + (room ? room->Name() : "none"));
        });

    ServerLink::SendNewPublicMessage("{\"m\":\"hi\"}");
    const auto sent = peer.WaitForOp(gs::ClientOp::PublicMessage);
    ASSERT_TRUE(sent.has_value());
    // The call names no room, so the id has to come from the current room.
    EXPECT_EQ(sent->params.GetInt("r").ValueOr(0), kR1);
    // The text is passed on as it is; that it looks like JSON makes no difference.
    EXPECT_EQ(sent->params.GetUtfString("m").ValueOr(""), "{\"m\":\"hi\"}");

    gs::Params message;
    // bob is not in the user list the responder sent for r1, so the sender's name has to come from
    // "un" in this frame.
    message.SetInt("r", kR1)
        .SetInt("uid", 2001)
        .SetUtfString("un", "bob")
        .SetUtfString("m", "hello")
        .SetParams("p", gs::Params());
    peer.Push(0, gs::ServerOp::PublicMessage, message);
    ASSERT_TRUE(StepUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<std::string>{"bob|hello|r1"});
}

}  // namespace
}  // namespace serverlink_test
