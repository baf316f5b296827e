// Rooms, users and their variables, and room groups, over loopback TCP against the test peer.

#include "tests/gameserver/ClientFixture.h"

namespace gs::test {
namespace {

// The first call passes just a name, so its frame shows the defaults that go on the wire: an empty
// password, -1 for "leave" and false for "sp". The second sets all of them, which proves that each
// argument reaches its own key.
TEST_F(ClientTest, JoinRoomSendsItsArguments) {
    LogIn();
    ASSERT_EQ(client.JoinRoom("table-1"), SendStatus::Sent);
    ASSERT_EQ(client.JoinRoom("table-2", "pw2", 9, JoinAs::Spectator), SendStatus::Sent);
    // Both frames are awaited together and then compared by position, as the peer receives them in
    // sending order. The size is asserted before indexing, so a short list ends the test instead
    // of reading past its end.
    auto joins = peer.WaitForCount([](const ReceivedFrame& f) { return f.op == ToWire(ClientOp::JoinRoom); }, 2);
    ASSERT_EQ(joins.size(), 2u);
    EXPECT_EQ(joins[0].params.GetUtfString("n").Value(), "table-1");
    EXPECT_EQ(joins[0].params.GetUtfString("pw").Value(), "");
    EXPECT_EQ(joins[0].params.GetInt("leave").Value(), -1);
    EXPECT_FALSE(joins[0].params.GetBool("sp").Value());
    EXPECT_EQ(joins[1].params.GetUtfString("pw").Value(), "pw2");
    EXPECT_EQ(joins[1].params.GetInt("leave").Value(), 9);
    EXPECT_TRUE(joins[1].params.GetBool("sp").Value());
}

// Joins two rooms that share bob and checks both directions of the bookkeeping: rooms listed in
// join order, and users merged by id into one object each.
TEST_F(ClientTest, JoinedRoomsKeepJoinOrderWithTheirUsers) {
    LogIn();
    Params bobVars;
    bobVars.SetInt("seat", 2);
    PushJoin(1, "r1", {MakeUser(50, "bob", true, bobVars), MakeUser(51, "sam", false)});
    PushJoin(2, "r2", {MakeUser(50, "bob", true, bobVars)});

    ASSERT_EQ(client.JoinedRooms().size(), 2u);
    EXPECT_EQ(client.JoinedRooms()[0]->Name(), "r1");
    EXPECT_EQ(client.JoinedRooms()[1]->Name(), "r2");
    EXPECT_EQ(client.LastJoinedRoom()->Name(), "r2");
    // Compares pointers, not names: the room handed to the join event must be the very object that
    // the client keeps in its list.
    EXPECT_EQ(record.roomJoin[0].room, client.JoinedRooms()[0]);

    RoomPtr r1 = client.GetRoomByName("r1");
    ASSERT_NE(r1, nullptr);
    EXPECT_TRUE(r1->IsJoined());
    EXPECT_EQ(r1->Id(), 1);
    EXPECT_EQ(r1->GroupId(), "default");
    // The push named two users but the room holds three, because the own user counts as well. The
    // third argument of MakeUser makes sam a spectator, so the split is two players (the own user
    // and bob) and one spectator.
    EXPECT_EQ(r1->UserList().size(), 3u);
    EXPECT_EQ(r1->PlayerList().size(), 2u);
    ASSERT_EQ(r1->SpectatorList().size(), 1u);
    EXPECT_EQ(r1->SpectatorList()[0]->Name(), "sam");

    UserPtr bob = r1->GetUserByName("bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->Variables().GetInt("seat").Value(), 2);
    // bob was sent twice, once in each join. The second join must reuse the object from the first,
    // or a later variable update would show in one room and not in the other.
    EXPECT_EQ(client.GetRoomById(2)->GetUserById(50), bob) << "one user object across rooms";
    EXPECT_FALSE(bob->IsItMe());

    // The own user first, then the others once each.
    ASSERT_EQ(client.UserList().size(), 3u);
    EXPECT_EQ(client.UserList()[0], client.MySelf());
    EXPECT_EQ(r1->GetUserById(MyId()), client.MySelf());
}

// The peer plays a server that refuses the join. The client has to pass on text and code as
// received and leave its joined rooms alone. The second half covers the same event when it
// concerns another user.
TEST_F(ClientTest, AlreadyJoinedErrorIsReportedWithItsMessage) {
    LogIn();
    PushJoin(1, "r1");
    // Set after the first join, so that only the request sent below gets the refusal. The text is
    // built from the requested name, which ties the reported error to this very request.
    peer.SetResponder([](TestPeer& p, const ReceivedFrame& f) {
        if (f.op == ToWire(ClientOp::JoinRoom)) {
            Params error;
            error.SetUtfString("e", "Room " + f.params.GetUtfString("n").Value() + " already joined").SetInt("ec", 21);
            p.Push(f.client, ServerOp::RoomJoinError, error);
        }
    });
    ASSERT_EQ(client.JoinRoom("r1"), SendStatus::Sent);
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.roomJoinError.empty(); }));
    EXPECT_EQ(record.roomJoinError[0].errorMessage, "Room r1 already joined");
    EXPECT_EQ(record.roomJoinError[0].errorCode, 21);
    // The error carried no "un" key. A missing name is reported as an empty string, which is how a
    // handler tells its own refusal from one about somebody else.
    EXPECT_TRUE(record.roomJoinError[0].userName.empty());
    EXPECT_EQ(client.JoinedRooms().size(), 1u);

    // Here "un" is present, and no request of this client came before it. The event must still be
    // raised, now with the name filled in.
    Params aboutOther;
    aboutOther.SetUtfString("e", "Room full").SetInt("ec", 3).SetUtfString("un", "bob");
    peer.Push(0, ServerOp::RoomJoinError, aboutOther);
    ASSERT_TRUE(PumpUntil(client, [&] { return record.roomJoinError.size() == 2; }));
    EXPECT_EQ(record.roomJoinError[1].userName, "bob");
}

// Leaving takes two steps: LeaveRoom sends the request, then the server's UserExitRoom with the
// own user id takes the room out of the client's state. The test plays the server's step itself,
// so it can look at the request first.
TEST_F(ClientTest, LeavingARoomRemovesItAndItsUsers) {
    LogIn();
    PushJoin(1, "r1", {MakeUser(50, "bob")});
    PushJoin(2, "r2", {MakeUser(60, "eve")});
    ASSERT_EQ(client.LeaveRoom(1), SendStatus::Sent);
    auto leave = peer.WaitForOp(ClientOp::LeaveRoom);
    ASSERT_TRUE(leave);
    EXPECT_EQ(leave->params.GetInt("r").Value(), 1);

    Params exit;
    // The exit of the own user uses the same message as anybody's exit. Only the "uid" equal to
    // MyId() makes it mean that the room was left.
    exit.SetInt("r", 1).SetInt("uid", MyId()).SetUtfString("un", "alice");
    peer.Push(0, ServerOp::UserExitRoom, exit);
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.userExitRoom.empty(); }));
    EXPECT_TRUE(record.userExitRoom[0].user->IsItMe());
    // The event keeps its own reference to the room, so name and joined flag can still be read
    // after the client has dropped the room from its lookups.
    EXPECT_EQ(record.userExitRoom[0].room->Name(), "r1");
    EXPECT_FALSE(record.userExitRoom[0].room->IsJoined());
    ASSERT_EQ(client.JoinedRooms().size(), 1u);
    EXPECT_EQ(client.LastJoinedRoom()->Name(), "r2");
    EXPECT_EQ(client.GetRoomById(1), nullptr) << "a left room of no subscribed group is forgotten";
    EXPECT_EQ(client.GetUserById(50), nullptr) << "bob shares no room any more";
    // eve is in r2, which is still joined. Cleaning up after r1 must drop only the users who have
    // no joined room left.
    EXPECT_NE(client.GetUserById(60), nullptr);
}

// Counterpart of the leaving test: when the exit names another user, only that user goes and the
// room stays joined. The user count moves from 1 (the own user) to 2 and back to 1.
TEST_F(ClientTest, OtherUsersEnterAndExitJoinedRooms) {
    LogIn();
    PushJoin(2, "r2");
    Params enter;
    enter.SetInt("r", 2).SetParams("u", MakeUser(70, "carol", false));
    peer.Push(0, ServerOp::UserEnterRoom, enter);
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.userEnterRoom.empty(); }));
    EXPECT_EQ(record.userEnterRoom[0].user->Name(), "carol");
    // The role is asked for by room id, since one user object serves several rooms and may be a
    // player in one and a spectator in another.
    EXPECT_TRUE(record.userEnterRoom[0].user->IsSpectatorInRoom(2));
    EXPECT_EQ(client.GetRoomById(2)->UserList().size(), 2u);

    Params exit;
    exit.SetInt("r", 2).SetInt("uid", 70).SetUtfString("un", "carol");
    peer.Push(0, ServerOp::UserExitRoom, exit);
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.userExitRoom.empty(); }));
    EXPECT_EQ(record.userExitRoom[0].user->Name(), "carol");
    EXPECT_EQ(client.GetRoomById(2)->UserList().size(), 1u);
    EXPECT_TRUE(client.GetRoomById(2)->IsJoined());
}

// Two clients in one room; the peer plays the server's part of broadcasting variable changes.
TEST_F(ClientTest, UserVariablesReachEveryoneInTheRoomTheSenderIncluded) {
    // The fixture's client logs in before the second one connects, so the peer knows it as client
    // 0 and bob as client 1. The pushes and UserIdOf(1) below depend on this order.
    LogIn();
    Client other;
    // The record is attached before connecting, so that no event of the second client is missed.
    EventRecord otherRecord(other);
    ASSERT_TRUE(other.Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(PumpUntil(other, [&] { return other.IsConnected(); }));
    other.Login("zone", "bob", "");
    ASSERT_TRUE(PumpUntil(other, [&] { return other.MySelf() != nullptr; }));
    const int32_t bobId = TestPeer::UserIdOf(1);

    // Both clients get the same join message. Each must find itself in the user list by its id, so
    // alice is "me" for one and an ordinary user for the other.
    std::vector<Params> users{MakeUser(MyId(), "alice"), MakeUser(bobId, "bob")};
    Params join;
    join.SetParams("room", MakeRoom(4, "r4")).SetParamsArray("users", users);
    peer.Push(0, ServerOp::RoomJoin, join);
    peer.Push(1, ServerOp::RoomJoin, join);
    // Each client is pumped on its own, because pumping one does not handle the messages of the
    // other. Both must be in the room before variables are sent, or the update would name a user
    // that bob's client does not know.
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.roomJoin.empty(); }));
    ASSERT_TRUE(PumpUntil(other, [&] { return !otherRecord.roomJoin.empty(); }));

    // Sends the received "vars" back unchanged to both clients and adds the sender's id and name,
    // taken from the connection the frame came in on. As nothing is filtered, the null used for
    // deletion below passes through as well.
    peer.SetResponder([&](TestPeer& p, const ReceivedFrame& f) {
        if (f.op == ToWire(ClientOp::SetUserVars)) {
            Params update;
            update.SetInt("uid", TestPeer::UserIdOf(f.client))
                .SetUtfString("un", f.client == 0 ? "alice" : "bob")
                .SetParams("vars", f.params.GetParams("vars").Value());
            p.Push(0, ServerOp::UserVarsUpdate, update);
            p.Push(1, ServerOp::UserVarsUpdate, update);
        }
    });

    Params vars;
    // One variable of each kind used here: int, string, bool and double. Their order matters, as
    // changedVars is later compared with it.
    vars.SetInt("dd", 3).SetUtfString("turnId", "t7").SetBool("ready", true).SetDouble("x", 0.5);
    ASSERT_EQ(client.SetUserVariables(vars), SendStatus::Sent);
    EXPECT_EQ(peer.WaitForOp(ClientOp::SetUserVars)->params.GetParams("vars").Value(), vars);

    ASSERT_TRUE(PumpUntil(client, [&] { return !record.userVariablesUpdate.empty(); }));
    ASSERT_TRUE(PumpUntil(other, [&] { return !otherRecord.userVariablesUpdate.empty(); }));
    EXPECT_TRUE(record.userVariablesUpdate[0].user->IsItMe());
    EXPECT_EQ(record.userVariablesUpdate[0].changedVars, (std::vector<std::string>{"dd", "turnId", "ready", "x"}));
    EXPECT_EQ(client.MySelf()->Variables().GetInt("dd").Value(), 3);
    // This pointer is kept on purpose: the checks after the second update read through it, which
    // shows that updates change the known user in place instead of replacing the object.
    const UserPtr aliceSeenByBob = otherRecord.userVariablesUpdate[0].user;
    EXPECT_FALSE(aliceSeenByBob->IsItMe());
    EXPECT_EQ(aliceSeenByBob->Name(), "alice");
    EXPECT_EQ(aliceSeenByBob->Variables().GetUtfString("turnId").Value(), "t7");
    EXPECT_EQ(other.GetRoomById(4)->GetUserById(MyId()), aliceSeenByBob);

    // Null deletes a variable.
    Params remove;
    remove.SetNull("dd");
    ASSERT_EQ(client.SetUserVariables(remove), SendStatus::Sent);
    // One update is already recorded, so the wait is for the second. Testing for a non-empty list
    // would succeed at once and read the old variables.
    ASSERT_TRUE(PumpUntil(other, [&] { return otherRecord.userVariablesUpdate.size() == 2; }));
    EXPECT_FALSE(aliceSeenByBob->Variables().Contains("dd"));
    // turnId was not part of the second update. An update is merged into the existing variables
    // and does not replace the whole set.
    EXPECT_TRUE(aliceSeenByBob->Variables().Contains("turnId"));
}

// Two refusals that happen before anything is sent: an array is no valid type for a user variable,
// and an empty key cannot be encoded in any request.
TEST_F(ClientTest, UserVariablesOfOtherTypesAreRefused) {
    LogIn();
    Params vars;
    vars.SetIntArray("tokens", {1, 2});
    EXPECT_EQ(client.SetUserVariables(vars), SendStatus::InvalidArguments);
    Params bad;
    bad.SetInt("", 1);
    EXPECT_EQ(client.SendExtensionRequest("x", bad), SendStatus::InvalidArguments);
    // Frames leave in order, so once a later request has arrived a wrongly sent one would be there too.
    ASSERT_EQ(client.SendExtensionRequest("after", Params()), SendStatus::Sent);
    auto after = peer.WaitForOp(ClientOp::Extension);
    ASSERT_TRUE(after);
    // The refused request "x" has the same op as this one. Had it been sent, it would have arrived
    // first, so the command name is checked too.
    EXPECT_EQ(after->params.GetUtfString("c").Value(), "after");
    // A zero timeout is enough here, since the arrival of "after" already proves that earlier
    // frames would be in.
    EXPECT_FALSE(peer.WaitForOp(ClientOp::SetUserVars, -1, std::chrono::milliseconds(0)));
}

// Follows one group through its whole life: subscribed with two rooms, changed by single room
// messages, then unsubscribed. None of its rooms is joined, so what the client knows about them
// comes from the subscription alone.
TEST_F(ClientTest, RoomGroupSubscriptionKeepsTheRoomListUpToDate) {
    LogIn();
    ASSERT_EQ(client.SubscribeRoomGroup("default"), SendStatus::Sent);
    EXPECT_EQ(peer.WaitForOp(ClientOp::SubscribeGroup)->params.GetUtfString("g").Value(), "default");

    Params ef;
    ef.SetDouble("ef", 10.0).SetInt("totalPlayer", 4);
    Params subscribed;
    subscribed.SetUtfString("g", "default")
        .SetParamsArray("rooms", {MakeRoom(10, "t10", "default", ef, 1), MakeRoom(11, "t11", "default", {}, 0)});
    peer.Push(0, ServerOp::GroupSubscribed, subscribed);
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.roomGroupSubscribe.empty(); }));
    EXPECT_EQ(record.roomGroupSubscribe[0].groupId, "default");
    EXPECT_EQ(record.roomGroupSubscribe[0].newRooms.size(), 2u);
    EXPECT_EQ(client.SubscribedGroups(), std::vector<std::string>{"default"});
    ASSERT_EQ(client.GetRoomListFromGroup("default").size(), 2u);
    EXPECT_EQ(client.GetRoomById(10)->Variables().GetDouble("ef").Value(), 10.0);
    // A subscription makes rooms known, with their variables, but does not join them.
    EXPECT_FALSE(client.GetRoomById(10)->IsJoined());

    // Four messages are pushed in a row and only the last one, RoomRemoved, is waited for. They
    // are handled in order, so once the removal is recorded the other three have been handled too.
    // A message added here must go before the removal.
    Params added;
    added.SetParams("room", MakeRoom(12, "t12"));
    peer.Push(0, ServerOp::RoomAdded, added);
    Params count;
    count.SetInt("r", 11).SetInt("uc", 3).SetInt("sc", 1);
    peer.Push(0, ServerOp::UserCountChange, count);
    Params roomVars;
    Params changed;
    changed.SetBool("it", true);
    roomVars.SetInt("r", 10).SetParams("vars", changed);
    peer.Push(0, ServerOp::RoomVarsUpdate, roomVars);
    Params removed;
    removed.SetInt("r", 12);
    peer.Push(0, ServerOp::RoomRemoved, removed);
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.roomRemove.empty(); }));

    ASSERT_EQ(record.roomAdd.size(), 1u);
    EXPECT_EQ(record.roomAdd[0].room->Name(), "t12");
    ASSERT_EQ(record.userCountChange.size(), 1u);
    // Room 11 started with no users; the pushed "uc" of 3 must be stored in the room, not just
    // reported in the event.
    EXPECT_EQ(record.userCountChange[0].room->UserCount(), 3);
    EXPECT_EQ(record.userCountChange[0].spectatorCount, 1);
    ASSERT_EQ(record.roomVariablesUpdate.size(), 1u);
    EXPECT_EQ(record.roomVariablesUpdate[0].changedVars, std::vector<std::string>{"it"});
    EXPECT_TRUE(client.GetRoomById(10)->Variables().GetBool("it").Value());
    EXPECT_EQ(client.GetRoomById(10)->Variables().GetInt("totalPlayer").Value(), 4) << "other variables stay";
    EXPECT_EQ(record.roomRemove[0].room->Id(), 12);
    EXPECT_EQ(client.GetRoomById(12), nullptr);
    // Two rooms came with the subscription, t12 was added and removed again, so the list is back
    // at two.
    EXPECT_EQ(client.GetRoomListFromGroup("default").size(), 2u);

    Params groupError;
    groupError.SetUtfString("g", "vip").SetUtfString("e", "Group vip not found");
    peer.Push(0, ServerOp::GroupError, groupError);
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.roomGroupError.empty(); }));
    EXPECT_EQ(record.roomGroupError[0].errorMessage, "Group vip not found");

    ASSERT_EQ(client.UnsubscribeRoomGroup("default"), SendStatus::Sent);
    EXPECT_EQ(peer.WaitForOp(ClientOp::UnsubscribeGroup)->params.GetUtfString("g").Value(), "default");
    Params unsubscribed;
    unsubscribed.SetUtfString("g", "default");
    peer.Push(0, ServerOp::GroupUnsubscribed, unsubscribed);
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.roomGroupUnsubscribe.empty(); }));
    // Neither room was joined, so nothing keeps them once the group is gone.
    EXPECT_TRUE(client.GetRoomListFromGroup("default").empty());
    EXPECT_TRUE(client.SubscribedGroups().empty());
}

// A room can be known for two reasons, its group and being joined. Room 10 has both and room 11
// only the first, so ending the subscription must drop 11 and keep 10.
TEST_F(ClientTest, UnsubscribingKeepsJoinedRoomsOfTheGroup) {
    LogIn();
    Params subscribed;
    subscribed.SetUtfString("g", "default").SetParamsArray("rooms", {MakeRoom(10, "t10"), MakeRoom(11, "t11")});
    peer.Push(0, ServerOp::GroupSubscribed, subscribed);
    // Joins a room that the client already knows from the group. The join must mark that entry as
    // joined and not add a second one, which the final count of one room also checks.
    PushJoin(10, "t10");
    Params unsubscribed;
    unsubscribed.SetUtfString("g", "default");
    peer.Push(0, ServerOp::GroupUnsubscribed, unsubscribed);
    ASSERT_TRUE(PumpUntil(client, [&] { return !record.roomGroupUnsubscribe.empty(); }));
    ASSERT_EQ(client.RoomList().size(), 1u);
    EXPECT_EQ(client.RoomList()[0]->Name(), "t10");
    EXPECT_TRUE(client.RoomList()[0]->IsJoined());
}

}  // namespace
}  // namespace gs::test
