#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

// A listener for lost connections that takes no action of its own. While enabled it listens to
// ServerLink::ConnectionToServerLost; one frame after being enabled and whenever the app returns
// from the background it checks ServerLink::connected(). A loss, or a check that finds no
// connection, starts its reaction, which only raises `disconnected` (no listener by default):
// screens that must react to a loss do so themselves.
class DisconnectionHandler : public engine::Component {
    LUDO_COMPONENT(DisconnectionHandler)
  public:
    // The reaction's hook: the loss reason, or "not connected" after a check.
    engine::Event<const std::string&> disconnected;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

  private:
    engine::Routine CheckNextFrame();
    void CheckConnection();
    void React(const std::string& reason);

    int lostListener_ = 0;
};
