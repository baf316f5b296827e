/*
 * Joins a room by name and keeps the room its success callback delivers, so that LeaveRoom can
 * pass it on.
 */
#include "core/scene/ServerRoomComponent.h"

#include "core/ServerLink.h"
#include "util/CommonHost.h"

void ServerRoomComponent::JoinRoom() {
    ServerLink::JoinRoom(roomName, [ref = ComponentRef<ServerRoomComponent>(this)](const gs::RoomPtr& joined) {
        if (ServerRoomComponent* live = ref.get()) live->room = joined;
    });
}

void ServerRoomComponent::LeaveRoom() { ServerLink::LeaveRoom(room); }
