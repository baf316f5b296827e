#pragma once

// What the board asks of the game session that drives it: the room's dice pictures, the flash
// pictures of the colour tables and the capture check after a move. The session's components
// fill these when they are enabled and clear them when disabled:
//
//     BoardHooks::getDiceSprite = [this](int face, int colour) { return GetSprite(face, colour); };
//     BoardHooks::onOtherAtSamePoint = [](Player* p, int place, bool in) { OnOtherAtSamePoint(p, place, in); };
//
// While a hook is empty the board falls back to the built-in tables of SpriteRecords.h (the
// pictures) or does nothing (the capture check).

#include <functional>
#include <string>

#include "util/SessionRecords.h"

class Player;

struct BoardHooks {
    // GameRoom.GetSprite(face, colour): a still dice face; empty for none.
    static inline std::function<std::string(int face, int colour)> getDiceSprite;
    // GameRoom.GetAnimSprite(frame, colour): a frame of the rolling dice; empty for none.
    static inline std::function<std::string(int frame, int colour)> getAnimDiceSprite;
    // GameRoom.GetAnimDiceLength(): entries of the rolling-dice table.
    static inline std::function<int()> getAnimDiceLength;
    // GameEventHandler.GetTokenAnimSprite(colour): the flash of a square a token passes.
    static inline std::function<std::string(TokenColor colour)> getTokenAnimSprite;
    // GameEventHandler.OnOtherAtSamePoint(turnPlayer, place, reachedHome): capture or turn shift
    // after a token of the server game stopped.
    static inline std::function<void(Player* turnPlayer, int place, bool reachedHome)> onOtherAtSamePoint;

    // OnWinner.isGameRunning: a game is on and no result was shown yet.
    static inline std::function<bool()> isGameRunning;

    static void Clear() {
        getDiceSprite = nullptr;
        getAnimDiceSprite = nullptr;
        getAnimDiceLength = nullptr;
        getTokenAnimSprite = nullptr;
        onOtherAtSamePoint = nullptr;
        isGameRunning = nullptr;
    }
};
