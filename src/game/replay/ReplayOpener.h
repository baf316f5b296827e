#pragma once

// Opens the replay of the player's latest recorded game: asks the server for the list ("rpl") and
// loads the replay scene with the newest one; says so when there is none. For the profile's button.

#include <string>

#include "game/session/Subscription.h"
#include "platform/engine/Component.h"
#include "platform/gameserver/Entities.h"
#include "platform/gameserver/Params.h"

class ReplayOpener : public engine::Component {
    LUDO_COMPONENT(ReplayOpener)
  public:
    void OpenLatest();
    // Handles an answer of "rpl" (also for tests).
    void OnResponse(const std::string& cmd, const gs::Params& params);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Subscription<const std::string&, const gs::Params&, const gs::RoomPtr&> responses_;
    bool asked_ = false;
};
