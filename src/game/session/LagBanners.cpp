/*
 * Turns each pong's lag into at most one banner call on the room, testing poorValue first so a lag
 * reaching both limits counts as poor.
 */
#include "game/session/LagBanners.h"

#include "core/ServerLink.h"
#include "game/session/GameRoom.h"

void LagBanners::VisitRefs(const engine::RefVisitor& v) { v(room); }

void LagBanners::OnEnable() {
    pongs_.Set(ServerLink::OnPongRecievedAction, [this](int lag) {
        if (!room) return;
        if (lag >= room->poorValue)
            room->ShowPoorAnimation();
        else if (lag >= room->weakValue)
            room->ShowWeakAnimation();
    });
}

void LagBanners::OnDisable() { pongs_.Reset(); }
