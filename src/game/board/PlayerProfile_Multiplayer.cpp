/*
 * Turns a seat's dice tap and the end of its turn into messages to the server instead of deciding
 * them here. A request carries no face; the inherited OnGetDiceNumber shows a result once it is
 * called with one.
 */
#include "game/board/PlayerProfile_Multiplayer.h"

#include "core/ServerLink.h"
#include "game/board/BoardSupport.h"
#include "game/board/Player.h"
#include "game/session/GameRecords.h"

using board_support::AppLog;
using board_support::NowText;

void PlayerProfile_Multiplayer::OnDiceClick() {
    if (!player) return;
    // isMyturn alone is also true for an opponent's seat in its turn, so the name has to match as
    // well.
    if (player->isMyturn && player->IsLocalUser()) {
        AppLog("My Dice  turn user :" + LoadPlayerTurn::playerName + "  " + NowText());
        HideTurnIndicators();
        // Disabled before the request goes out, so one turn does not ask twice.
        SetDiceButtonsInteractable(false);
        GetDiceNumber();
    } else if (player->isMyturn) {
        AppLog("Not My Dice  turn user :" + LoadPlayerTurn::playerName + "  " + NowText());
    } else {
        AppLog("not my turn:" + LoadPlayerTurn::playerName + "  " + NowText());
    }
}

void PlayerProfile_Multiplayer::GetDiceNumber() {
    gs::Params vars;
    vars.SetUtfString("dd", board_support::LocalUserName());
    ServerLink::UpdateUserVariable(vars);
    AppLog("DiceNumber -- >Requested " + LoadPlayerTurn::playerName + "  " + NowText());
}

void PlayerProfile_Multiplayer::GetTestDiceNumber(int getDice) {
    if (!player || !player->isMyturn || !player->IsLocalUser()) return;
    HideTurnIndicators();
    SetDiceButtonsInteractable(false);
    gs::Params params;
    params.SetInt("n", getDice);
    ServerLink::SendExtensionRequest("dnu", params);
}

void PlayerProfile_Multiplayer::OnShiftTurn() {
    // Only the local user's seat reports its turn over, and not during a pause.
    if (!player || !player->IsLocalUser() || GameRoomState::isPause) return;
    gs::Params vars;
    vars.SetInt("turnId", LoadPlayerTurn::turnId);
    vars.SetBool("turnOver", true);
    vars.SetUtfString("turnOverPlayer", player->username());
    ServerLink::UpdateUserVariable(vars);
}
