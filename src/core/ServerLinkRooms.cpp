// Rooms, room groups, user variables, public messages, role switches and the lag monitor.

#include <chrono>

#include "core/ServerLinkState.h"
#include "platform/engine/Log.h"

using namespace serverlink;

namespace {

// Sends the room, group, variable, message and role requests of the signed-in user and starts the
// lag monitor. Methods that send first call InstanceCheck, since only a live host registers
// handlers and pumps the answers, then pass the client's send status to NoteUnsent, which logs a
// request that did not leave. Results come later through the event handlers; JoinRoom and
// LeaveRoom leave callbacks in the shared State for them, while the other requests surface only as
// events or log lines.
gs::RoomPtr FindJoinedRoom(const std::string& name) {
    for (const gs::RoomPtr& room : ServerLink::joinedRooms())
        if (room && room->Name() == name) return room;
    return nullptr;
}

void NoteUnsent(const char* what, gs::SendStatus status) {
    if (status == gs::SendStatus::Sent) return;
    Debug(std::string(what) + " not sent: " +
          (status == gs::SendStatus::NotConnected ? "the client is not connected" : "invalid arguments"));
}

// A mean over 10 samples taken 4 s apart covers about 40 s, so a sudden change in lag shows up
// gradually.
constexpr std::chrono::milliseconds kLagInterval{4000};
constexpr int kLagWindow = 10;

}  // namespace

void ServerLink::JoinRoom(const std::string& roomName, RoomAction success, FailureAction failure) {
    State& st = GetState();
    Debug("Joining Room: " + roomName);
    if (!st.userLoggedIn) {
        Debug("No user logged in, unable to join room.");
        if (failure) failure("No user logged in");
        return;
    }
    // Answered from the local list without a request, so `success` runs before JoinRoom returns
    // and the callbacks of another pending join stay in place.
    if (const gs::RoomPtr joined = FindJoinedRoom(roomName)) {
        Debug("Skipping, already joined the room.");
        if (success) success(joined);
        return;
    }
    st.joinRoomSuccessAction = std::move(success);
    st.joinRoomFailureAction = std::move(failure);
    InstanceCheck();
    NoteUnsent("Join request", ClientInstance().JoinRoom(roomName, "", -1, gs::JoinAs::Player));
}

void ServerLink::LeaveRoom(const gs::RoomPtr& room, Action success, FailureAction failure) {
    State& st = GetState();
    // A null room is refused before anything changes: the lag monitor keeps running and a pending
    // leave keeps its callback.
    if (!room) {
        Debug("Null Leave room request");
        if (failure) failure("Null Request");
        return;
    }
    Debug("Leaving the room: " + room->Name());
    // The monitor is not started again here, so a caller that still wants pongs afterwards has to
    // call EnableLagMonitor itself.
    StopLagMonitor();
    st.leaveRoomSuccessAction = std::move(success);
    if (FindJoinedRoom(room->Name())) {
        InstanceCheck();
        NoteUnsent("Leave request", ClientInstance().LeaveRoom(room->Id()));
        Debug("Leave room request sent. Room: " + room->Name());
        return;
    }
    Debug("Failed to leave the room: " + room->Name() + ". Not joined.");
    // `failure` is never stored, so it can run only inside this call; a refusal by the server does
    // not reach it.
    if (failure) failure("Not Joined");
}

void ServerLink::EnableLagMonitor() {
    if (!GetState().connectedToServer) return;
    InstanceCheck();
    if (auto started = ClientInstance().StartLagMonitor(kLagInterval, kLagWindow); !started) {
        Debug(started.Error());
    }
}

void ServerLink::UpdateUserVariable(const gs::Params& variables) {
    if (variables.Empty()) return;
    Debug("User variable update \nParams:\n" + DumpParams(variables));
    InstanceCheck();
    NoteUnsent("User variables", ClientInstance().SetUserVariables(variables));
}

void ServerLink::SendRoomSubscriptionToRoom(const std::string& groupName) {
    InstanceCheck();
    NoteUnsent("Group subscription", ClientInstance().SubscribeRoomGroup(groupName));
    Debug("Room group subsribe: " + groupName);
}

void ServerLink::SendRoomUnSubscriptionToRoom(const std::string& groupName) {
    InstanceCheck();
    NoteUnsent("Group unsubscription", ClientInstance().UnsubscribeRoomGroup(groupName));
    Debug("Room group subsribe: " + groupName);
}

std::vector<gs::RoomPtr> ServerLink::GetGroupRooms(const std::string& groupName) {
    // Reads the pointer directly instead of through ClientInstance, so that a mere query does not
    // create a client.
    const gs::Client* client = GetState().client.get();
    return client ? client->GetRoomListFromGroup(groupName) : std::vector<gs::RoomPtr>();
}

void ServerLink::SendNewPublicMessage(const std::string& msg) { SendNewPublicMessage(msg, currentRoom()); }

void ServerLink::SendNewPublicMessage(const std::string& msg, const gs::RoomPtr& room) {
    if (!room) {
        Debug("Public Message not sent, no room: " + msg);
        return;
    }
    InstanceCheck();
    NoteUnsent("Public message", ClientInstance().SendPublicMessage(room->Id(), msg, gs::Params()));
    Debug("Public Message Sent: " + msg + "\nRoom: " + room->Name());
}

void ServerLink::SpectatorToPlayer(const std::string& roomName) {
    Debug("roomName" + roomName);
    InstanceCheck();
    gs::Client& client = ClientInstance();
    // The request takes an id, so the name is looked up in the client first. A granted switch is
    // reported to OnRoleChange, which raises RoomPlayersUpdated.
    if (const gs::RoomPtr room = client.GetRoomByName(roomName)) {
        NoteUnsent("SpectatorToPlayer", client.SpectatorToPlayer(room->Id()));
    } else {
        Debug("SpectatorToPlayer not sent: no room named " + roomName);
    }
}

void ServerLink::PlayerToSpectator(const std::string& roomName) {
    Debug("roomName" + roomName);
    InstanceCheck();
    gs::Client& client = ClientInstance();
    // A granted switch arrives at the same OnRoleChange, told apart there by isPlayer being false.
    if (const gs::RoomPtr room = client.GetRoomByName(roomName)) {
        NoteUnsent("PlayerToSpectator", client.PlayerToSpectator(room->Id()));
    } else {
        Debug("PlayerToSpectator not sent: no room named " + roomName);
    }
}
