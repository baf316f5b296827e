/*
 * Drives a real client against a scripted peer and keeps what the client raised for later checks.
 * Frames pushed by the peer cross the socket, PumpUntil lets the client handle them, and the
 * subscribed handlers append each event to the vector of its kind. A test calls Connect() or
 * LogIn() first, then pushes frames and waits for a vector to grow. LogIn() already includes
 * Connect(), and PushJoin() is meant for a client that is logged in, since it places that user in
 * the room.
 */
#pragma once

// Shared set-up of the client tests: a test peer, a client connected to it, and a record of every event.

#include <gtest/gtest.h>

#include <memory>

#include "platform/gameserver/Client.h"
#include "tests/support/TestPeer.h"

namespace gs::test {

// Every event the client raised, in order of arrival per kind.
struct EventRecord {
    // The handlers keep this pointer, so a record must stay where it was built: a copy or a
    // moved-to record would receive nothing. Subscribing in the constructor means that events
    // raised earlier are not in it.
    explicit EventRecord(Client& client) {
        ClientEvents& e = client.events;
        e.connection.Add([this](const ConnectionEvent& ev) { connection.push_back(ev); });
        e.connectionLost.Add([this](const ConnectionLostEvent& ev) { connectionLost.push_back(ev); });
        e.login.Add([this](const LoginEvent& ev) { login.push_back(ev); });
        e.loginError.Add([this](const LoginErrorEvent& ev) { loginError.push_back(ev); });
        e.logout.Add([this](const LogoutEvent& ev) { logout.push_back(ev); });
        e.roomJoin.Add([this](const RoomJoinEvent& ev) { roomJoin.push_back(ev); });
        e.roomJoinError.Add([this](const RoomJoinErrorEvent& ev) { roomJoinError.push_back(ev); });
        e.userEnterRoom.Add([this](const UserEnterRoomEvent& ev) { userEnterRoom.push_back(ev); });
        e.userExitRoom.Add([this](const UserExitRoomEvent& ev) { userExitRoom.push_back(ev); });
        e.userVariablesUpdate.Add([this](const UserVariablesUpdateEvent& ev) { userVariablesUpdate.push_back(ev); });
        e.roomVariablesUpdate.Add([this](const RoomVariablesUpdateEvent& ev) { roomVariablesUpdate.push_back(ev); });
        e.roomAdd.Add([this](const RoomAddEvent& ev) { roomAdd.push_back(ev); });
        e.roomRemove.Add([this](const RoomRemoveEvent& ev) { roomRemove.push_back(ev); });
        e.userCountChange.Add([this](const UserCountChangeEvent& ev) { userCountChange.push_back(ev); });
        e.publicMessage.Add([this](const PublicMessageEvent& ev) { publicMessage.push_back(ev); });
        e.extensionResponse.Add([this](const ExtensionResponseEvent& ev) { extensionResponse.push_back(ev); });
        e.roomGroupSubscribe.Add([this](const RoomGroupSubscribeEvent& ev) { roomGroupSubscribe.push_back(ev); });
        e.roomGroupUnsubscribe.Add([this](const RoomGroupUnsubscribeEvent& ev) { roomGroupUnsubscribe.push_back(ev); });
        e.roomGroupError.Add([this](const RoomGroupErrorEvent& ev) { roomGroupError.push_back(ev); });
        e.pingPong.Add([this](const PingPongEvent& ev) { pingPong.push_back(ev); });
        e.roleChange.Add([this](const RoleChangeEvent& ev) { roleChange.push_back(ev); });
        e.roleChangeError.Add([this](const RoleChangeErrorEvent& ev) { roleChangeError.push_back(ev); });
        e.serverError.Add([this](const ServerErrorEvent& ev) { serverError.push_back(ev); });
    }

    // The order between different kinds is not kept. A reference to an element is good only until
    // the next event of its kind, because push_back may reallocate the vector.
    std::vector<ConnectionEvent> connection;
    std::vector<ConnectionLostEvent> connectionLost;
    std::vector<LoginEvent> login;
    std::vector<LoginErrorEvent> loginError;
    std::vector<LogoutEvent> logout;
    std::vector<RoomJoinEvent> roomJoin;
    std::vector<RoomJoinErrorEvent> roomJoinError;
    std::vector<UserEnterRoomEvent> userEnterRoom;
    std::vector<UserExitRoomEvent> userExitRoom;
    std::vector<UserVariablesUpdateEvent> userVariablesUpdate;
    std::vector<RoomVariablesUpdateEvent> roomVariablesUpdate;
    std::vector<RoomAddEvent> roomAdd;
    std::vector<RoomRemoveEvent> roomRemove;
    std::vector<UserCountChangeEvent> userCountChange;
    std::vector<PublicMessageEvent> publicMessage;
    std::vector<ExtensionResponseEvent> extensionResponse;
    std::vector<RoomGroupSubscribeEvent> roomGroupSubscribe;
    std::vector<RoomGroupUnsubscribeEvent> roomGroupUnsubscribe;
    std::vector<RoomGroupErrorEvent> roomGroupError;
    std::vector<PingPongEvent> pingPong;
    std::vector<RoleChangeEvent> roleChange;
    std::vector<RoleChangeErrorEvent> roleChangeError;
    std::vector<ServerErrorEvent> serverError;
};

// A client connected to a fresh peer; LogIn() signs it in as "alice".
class ClientTest : public testing::Test {
  protected:
    // Both arguments have defaults, so plain TEST_F tests can construct the fixture, while derived
    // fixtures pass their own peer options or client settings.
    explicit ClientTest(TestPeer::Options options = {}, ClientSettings settings = {})
        : peer(std::move(options)), client(std::move(settings)), record(client) {}

    // Waits for any connection event and then requires the latest to be a success. Clear
    // record.connection before a second call. A failed ASSERT here leaves only this helper, not
    // the calling test.
    void Connect() {
        ASSERT_TRUE(client.Connect("127.0.0.1", peer.Port()));
        ASSERT_TRUE(PumpUntil(client, [&] { return !record.connection.empty(); }));
        ASSERT_TRUE(record.connection.back().success) << record.connection.back().errorMessage;
    }

    // Needs a peer that accepts logins. A refused one would add to loginError instead, and the
    // wait would run out.
    void LogIn() {
        Connect();
        ASSERT_EQ(client.Login("zone", "alice", ""), SendStatus::Sent);
        ASSERT_TRUE(PumpUntil(client, [&] { return !record.login.empty(); }));
    }

    // Worked out from the peer's numbering and not asked from the client, so comparing it with the
    // client's own id is a real check.
    int32_t MyId() const { return TestPeer::UserIdOf(0); }

    // Pushes a room_join of a room with the client's own user and the given others.
    void PushJoin(int32_t roomId, const std::string& name, std::vector<Params> others = {},
                  const std::string& group = "default") {
        // The client's own user goes first, then the others. PushJoin(2, "r2", {bob}) sends alice
        // and bob, with a user count of 2 in the room.
        std::vector<Params> users{MakeUser(MyId(), "alice")};
        for (Params& u : others) {
            users.push_back(std::move(u));
        }
        Params join;
        // The size is read in the first call of the chain, before the second call moves the vector
        // away.
        join.SetParams("room", MakeRoom(roomId, name, group, {}, static_cast<int32_t>(users.size())))
            .SetParamsArray("users", std::move(users));
        // Earlier joins may already be recorded, so the wait is for one more entry and not for a
        // non-empty vector.
        const size_t before = record.roomJoin.size();
        peer.Push(0, ServerOp::RoomJoin, join);
        ASSERT_TRUE(PumpUntil(client, [&] { return record.roomJoin.size() > before; }));
    }

    // Waits until the client has handled everything pushed before: the peer echoes a marker.
    void Sync() {
        // This works because frames are handled in the order they were pushed: once the marker's
        // error event is there, the frames before it are done. It makes it possible to check that
        // something did not happen.
        const size_t before = record.serverError.size();
        Params marker;
        marker.SetInt("op", 0).SetUtfString("e", "sync");
        peer.Push(0, ServerOp::Error, marker);
        ASSERT_TRUE(PumpUntil(client, [&] { return record.serverError.size() > before; }));
        // The marker is removed again, so tests that count server errors don't see it.
        record.serverError.pop_back();
    }

    // The order of these members matters: they are built top down and destroyed bottom up. The
    // client therefore exists before the record subscribes to it, and is gone before the peer is.
    TestPeer peer;
    Client client;
    EventRecord record;
};

}  // namespace gs::test
