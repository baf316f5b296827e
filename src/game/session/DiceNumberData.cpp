/*
 * Answers the room's dice event by reading the roller's name and number from LoadDiceNumber, which
 * must be filled before the event is raised. An unknown player still gets the sound, but no
 * animation.
 */
#include "game/session/DiceNumberData.h"

#include "game/board/BoardSupport.h"
#include "game/board/Player.h"
#include "game/board/PlayerProfile.h"
#include "game/session/GameRecords.h"
#include "game/session/GameRoom.h"
#include "game/session/InfoData.h"

void DiceNumberData::OnEnable() {
    listener_.Set(GameRoom::OnGetDice, [this] { OnGetDice(); });
}

void DiceNumberData::OnDisable() { listener_.Reset(); }

void DiceNumberData::OnGetDice() {
    board_support::PlaySfx("diceMove");
    Player* player = InfoData::FindPlayer(LoadDiceNumber::username);
    if (player && player->profile) player->profile->OnGetDiceNumber(LoadDiceNumber::diceNumber);
}
