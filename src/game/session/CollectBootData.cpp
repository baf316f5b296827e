/*
 * Listens for the boot event only while enabled, so the wait screen opened in Start stays up if
 * the event is raised while this component is disabled.
 */
#include "game/session/CollectBootData.h"

#include "game/session/GameRoom.h"
#include "platform/engine/GameObject.h"

void CollectBootData::OnEnable() {
    listener_.Set(GameRoom::OnCollectBoot, [this] { OnCollectBoot(); });
}

void CollectBootData::OnDisable() { listener_.Reset(); }

void CollectBootData::Start() {
    if (playerWaitScreen) playerWaitScreen->SetActive(true);
}

void CollectBootData::OnCollectBoot() {
    if (playerWaitScreen) playerWaitScreen->SetActive(false);
}
