#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/gameserver/Entities.h"

// Joins and leaves the room named in the scene, for scene triggers.
class ServerRoomComponent : public engine::Component {
    LUDO_COMPONENT(ServerRoomComponent)
  public:
    std::string roomName;
    // The room joined through this component, or null.
    gs::RoomPtr room;

    // ServerLink::JoinRoom(roomName); on success the room is kept in `room`.
    void JoinRoom();
    // ServerLink::LeaveRoom(room) without callbacks.
    void LeaveRoom();
};
