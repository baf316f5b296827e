/*
 * While enabled, takes the name and count from LoadMissCount whenever the room announces them and
 * passes the count to that player; an unknown name is ignored.
 */
#include "game/session/MissCountData.h"

#include "game/board/Player.h"
#include "game/session/GameRecords.h"
#include "game/session/GameRoom.h"
#include "game/session/InfoData.h"

void MissCountData::OnEnable() {
    listener_.Set(GameRoom::OnMissCountLoaded, [this] { OnMissCountLoaded(); });
}

void MissCountData::OnDisable() { listener_.Reset(); }

void MissCountData::OnMissCountLoaded() {
    if (Player* player = InfoData::FindPlayer(LoadMissCount::username))
        player->HandleMissCount(LoadMissCount::missCount);
}
