#pragma once

// The reality check: after every interval of play the player chose on the "Play responsibly" page (60
// minutes unless told; "rgi" gives it), the lobby shows how long this session has lasted and its net
// result (the balance now against the balance at its start), with "Keep playing" and "Take a break"
// (which signs out, as the More page's Logout does). It shows in the lobby, between games, so that it
// never costs a turn.

#include <functional>
#include <string>

#include "game/session/Subscription.h"
#include "platform/engine/Component.h"
#include "platform/gameserver/Entities.h"
#include "platform/gameserver/Params.h"

class RealityCheck : public engine::Component {
    LUDO_COMPONENT(RealityCheck)
  public:
    // Seconds on a steady clock; tests replace it.
    static inline std::function<double()> now;
    // Forgets the session (a new sign-in starts a new one).
    static void ResetSession();

    // Shows the check when an interval has passed since the last one; true when it showed.
    bool CheckNow();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    static double Now();
    static double Balance();

    static inline bool started_ = false;
    static inline double sessionStart_ = 0;
    static inline double lastShown_ = 0;
    static inline double startBalance_ = 0;
    static inline std::string user_;
    Subscription<const std::string&, const gs::Params&, const gs::RoomPtr&> responses_;
    double nextPoll_ = 0;
};
