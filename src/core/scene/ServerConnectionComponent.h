#pragma once

#include <string>

#include "platform/engine/Component.h"

// Connection and zone operations for scene triggers (buttons, animation events): each takes its
// inputs from the fields set in the scene.
class ServerConnectionComponent : public engine::Component {
    LUDO_COMPONENT(ServerConnectionComponent)
  public:
    std::string username;
    // Sent as the login password: an account's session token (empty for an anonymous login).
    std::string password;
    std::string zone;
    // Set when this component's connect or login succeeds.
    bool connected = false;

    // ServerLink::Connect without a zone or a failure callback.
    void Connect();
    // ServerLink::Disconnect without a callback.
    void Dosconnect();
    // ServerLink::Login(username, password, zone).
    void Login();
    void Logout();
    // ServerLink::SwitchZone(zone) without callbacks.
    void Switch();

  protected:
    // Leaves the current room, logs out and disconnects when this component connected.
    void OnApplicationQuit() override;
};
