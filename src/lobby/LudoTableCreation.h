#pragma once

#include <string>

#include "lobby/TableSelectionRules.h"
#include "platform/engine/Component.h"

namespace engine {
class Text;
}
namespace gs {
class Params;
}
class LudoBootSelection;
class Panel;

// Joins a quick table: an entry's press sends "ltc" (after the balance check), and its answer
// loads the game scene "Ludo" with the room the server chose in GameStats::roomToJoin. It also
// shows how many players sit at each mode's rooms on the mode buttons.
class LudoTableCreation : public engine::Component {
    LUDO_COMPONENT(LudoTableCreation)
  public:
    // Player totals on the mode buttons ("12 players").
    engine::Text* quickPlayerCountText = nullptr;
    engine::Text* pointPlayerCountText = nullptr;
    engine::Text* turboPlayerCountText = nullptr;
    engine::Text* ninjaPlayerCountText = nullptr;
    engine::Text* classicTwoPlayerCountText = nullptr;
    engine::Text* classicFourPlayerCountText = nullptr;
    // Opened after the not-enough-coins popup.
    Panel* depositPanel = nullptr;
    // True while a join request is outstanding.
    bool canClick = false;
    RoomVariableNames roomVariables;

    // The scene the join loads.
    static constexpr const char* kGameScene = "Ludo";
    // The popup text before the boot when the balance is too low.
    static constexpr const char* kNotEnoughCoins =
        "Sorry, you can't enter this game room since you don't have enough coins. The min entry fee is ";

    // Checks the balance and sends "ltc" for the entry; ignored while a join is outstanding.
    void OnJoin(LudoBootSelection* entry);
    // The "ltc" answer.
    void HandleJoinTable(const gs::Params& params);
    // Recounts the mode totals from the rooms of the group "default".
    void OnUserCountUpdate();

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int bootListener_ = 0;
    int responseListener_ = 0;
    int userCountListener_ = 0;
    int groupListener_ = 0;
    int roomRemovedListener_ = 0;
    int lostListener_ = 0;
};
