/*
 * Publishes where a token stopped through the local user's server variables and passes the capture
 * check to the handler in BoardHooks, if one is set.
 */
#include "game/board/Player_Multiplayer.h"

#include "core/ServerLink.h"
#include "game/board/BoardHooks.h"
#include "game/board/Tokens.h"

void Player_Multiplayer::UpdateTokenValue(int tokenValue, int count, const std::string& owner) {
    gs::Params vars;
    vars.SetInt("count", count);
    vars.SetUtfString("userToken", owner);
    vars.SetInt("TokenValue", tokenValue);
    ServerLink::UpdateUserVariable(vars);
}

void Player_Multiplayer::CheckPlayerPoint(bool reachedHome) {
    // With no token in play the place is -1, and the hook is still called with it.
    const int place = playableToken ? playableToken->currentWaypointNum() : -1;
    if (BoardHooks::onOtherAtSamePoint) BoardHooks::onOtherAtSamePoint(this, place, reachedHome);
}
