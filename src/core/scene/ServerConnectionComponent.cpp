/*
 * Passes scene triggers on to ServerLink with the component's own fields. Connect and Login share
 * one success callback, which sets `connected`, and OnApplicationQuit reads that flag to decide
 * whether there is anything to close.
 */
#include "core/scene/ServerConnectionComponent.h"

#include "core/ServerLink.h"
#include "platform/engine/Log.h"
#include "util/CommonHost.h"

namespace {

// Marks the component connected if it is still there when the link reports success.
ServerLink::Action MarkConnected(ServerConnectionComponent* component) {
    return [ref = ComponentRef<ServerConnectionComponent>(component)] {
        if (ServerConnectionComponent* live = ref.get()) live->connected = true;
    };
}

}  // namespace

void ServerConnectionComponent::Connect() { ServerLink::Connect("", MarkConnected(this)); }

void ServerConnectionComponent::Dosconnect() { ServerLink::Disconnect(); }

void ServerConnectionComponent::Login() { ServerLink::Login(username, password, zone, MarkConnected(this)); }

void ServerConnectionComponent::Logout() {
    engine::Log::Debug(" --- 1");
    ServerLink::Logout();
}

void ServerConnectionComponent::Switch() { ServerLink::SwitchZone(zone); }

void ServerConnectionComponent::OnApplicationQuit() {
    engine::Log::Debug(" --- 1");
    if (!connected) return;
    // The order runs from the inside out: the room, then the login, and last the connection that
    // the first two requests need.
    ServerLink::LeaveRoom(ServerLink::currentRoom());
    ServerLink::Logout();
    ServerLink::Disconnect();
}
