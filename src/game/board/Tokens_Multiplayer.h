#pragma once

#include "game/board/Tokens.h"

// A token of the server game. A tap by the local player is announced to the other clients
// through the user variables "Token" and "user"; a change of those variables on another user
// moves the same token here. The server names the playable tokens and the move lengths.
class Tokens_Multiplayer : public Tokens {
    LUDO_COMPONENT(Tokens_Multiplayer)
  public:
    // Another user chose a token: moves this token when it is the chosen one of that user's seat.
    void OnUserVariableUpdated(const gs::UserPtr& user, const std::vector<std::string>& changedNames) override;
    // The local player chose this token: announce it, then move it by the server's count.
    void OnTokenClick() override;
    // Drawn on top of its layer and playable (the server said so).
    void OnPlayerble() override;

    // Sets "Token" and "user" when `username` is the local user's.
    void MoveToken(int tokenId, const std::string& username);
    // Moves this token `moveCount` squares when its tokenValue is `tokenId`.
    void MoveotherToken(int tokenId, int moveCount);
};
