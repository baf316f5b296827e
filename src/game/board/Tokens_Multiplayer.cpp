/*
 * Moves tokens in the server game, where the length of a move comes from user variables and not
 * from the seat's roll. A local tap publishes the choice, reads the count and moves at once; a
 * choice by another user arrives as a variable change and ends in the same MoveotherToken. Each
 * enabled token hears every such change, so the seat's user name and then the token number filter
 * out the others.
 */
#include "game/board/Tokens_Multiplayer.h"

#include <algorithm>

#include "core/ServerLink.h"
#include "game/board/BoardSupport.h"
#include "game/board/Player.h"
#include "game/board/PlayerProfile.h"
#include "game/session/GameRecords.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Image.h"

namespace {

// An integer variable, whatever integer or floating type the server stored it as.
int ReadInt(const gs::Params& vars, const std::string& key, int fallback) {
    // The types are tried in turn and the first one present wins. A floating value is cut toward
    // zero, so 3.9 reads as 3.
    if (auto v = vars.GetInt(key)) return *v;
    if (auto v = vars.GetLong(key)) return static_cast<int>(*v);
    if (auto v = vars.GetShort(key)) return *v;
    if (auto v = vars.GetDouble(key)) return static_cast<int>(*v);
    return fallback;
}

bool Contains(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Neither the path ahead nor `home` is checked, unlike in the local game.
void Tokens_Multiplayer::OnPlayerble() {
    gameObject()->SetAsLastSibling();
    canPlay = true;
}

void Tokens_Multiplayer::MoveToken(int tokenId, const std::string& username) {
    // Only the local user's own choice is published; for another name, or an empty one, nothing is
    // sent.
    if (username.empty() || !board_support::SameNameIgnoreCase(username, board_support::LocalUserName())) return;
    gs::Params vars;
    vars.SetInt("Token", tokenId);
    vars.SetUtfString("user", username);
    ServerLink::UpdateUserVariable(vars);
}

void Tokens_Multiplayer::OnTokenClick() {
    if (!player) return;
    player->DisableToken();
    MoveToken(tokenValue, player->username());
    int moveCount = 0;
    if (const gs::UserPtr me = ServerLink::user()) {
        const gs::Params& vars = me->Variables();
        // The count is stored under the token's number as text: token 2 reads the variable "2". A
        // missing variable gives 0.
        moveCount = ReadInt(vars, std::to_string(tokenValue), 0);
        // The current turn id serves as the fallback, so a missing variable leaves it unchanged.
        LoadPlayerTurn::turnId = ReadInt(vars, "turnId", LoadPlayerTurn::turnId);
    }
    MoveotherToken(tokenValue, moveCount);
}

void Tokens_Multiplayer::OnUserVariableUpdated(const gs::UserPtr& user, const std::vector<std::string>& changedNames) {
    if (!user || !player) return;
    // Both names must be in the same change; an update with just one of them, or one arriving
    // during a pause, is dropped.
    if (!Contains(changedNames, "user") || !Contains(changedNames, "Token") || GameRoomState::isPause) return;
    const gs::Params& vars = user->Variables();
    const std::string who = vars.GetUtfString("user").ValueOr(std::string());
    const int token = ReadInt(vars, "Token", -1);
    // The local player's tokens were already moved by the tap, so reacting to the own name would
    // move them twice.
    if (who == board_support::LocalUserName() || who != player->username()) return;
    const int moveCount = ReadInt(vars, std::to_string(token), 0);
    MoveotherToken(token, moveCount);
    // Runs for every token of the seat that gets this far, not just for the chosen one.
    if (player->profile) player->profile->HideTurnIndicators();
    player->DisableTokenIndicator();
}

void Tokens_Multiplayer::MoveotherToken(int tokenId, int moveCount) {
    if (tokenValue != tokenId || !player) return;
    board_support::DesignEvent("Token Move", tokenId, {{"turn Counter", LoadPlayerTurn::turnCounter}});
    if (PlayerProfile* profile = player->profile) {
        for (engine::Image* image : profile->turnImage)
            if (image) image->gameObject()->SetActive(false);
        profile->HideMyElements();
    }
    player->isMyturn = false;
    // The move is requested before the token is marked open, so the seat still sees the earlier
    // state of a yard token.
    player->MoveToken(this, moveCount);
    SetIsOpen(true);
}
