#pragma once

// Builds the board of a game scene: the board picture painted for the local player's colour, its
// 76 squares from the shared geometry (with their flashes), the drawing layers of the tokens, and
// four seats "Seat0" … "Seat3" clockwise from the bottom-left, each with its panel and four
// tokens. Screen objects that a component holds as a field are named after the field (an array
// field with one entry takes the field's name, with several "field (n)" from 1); tokens are
// "Seat<s>Token<v>" because they move between the layers of the board.
//
//     auto* canvas = scenes::kit::MakeCanvas("Canvas", "bg_game");
//     engine.BeginBuild();
//     scenes::BuiltBoard board = scenes::BuildBoard(canvas);
//     infoData->fourPlayers = board.fourPlayers;        // seats for the seating
//     handler->tokenSprite = board.tokenSprite;         // colour rotation order
//     handler->boardColor = board.boardColor;
//     handler->mainBoardBg = board.boardImage;
//     room->diceSpriteList = board.diceSpriteList;
//     room->diceAnimSprite = board.diceAnimSprite;
//     engine.EndBuild();
//
// Seat s shows the player whom the seating puts at seatIndex s; its path is the geometry's path of
// seat s, and its colour is the colour rotation from the local player's colour.

#include <array>
#include <vector>

#include "game/board/SpriteRecords.h"
#include "game/session/GameRecords.h"
#include "platform/engine/Math.h"
#include "util/SessionRecords.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine
class GameController;
class Player;
class Player_Multiplayer;
class PlayerProfile;
class PlayerProfile_Multiplayer;
class Tokens;
class Tokens_Multiplayer;
class UIManager;
class Waypoint;

namespace scenes {

struct BoardOptions {
    TokenColor localColour = UserStats::tokenColor;  // paints the board and the seats before the first state
    // The game on one device: the seats, panels, tokens and squares of the local rules (Player,
    // PlayerProfile, Tokens, Waypoint) instead of the server game's, and a controller that seats
    // the players and hands out the turns.
    bool localGame = false;
    engine::Vec2 boardCentre{0, 10};  // in the canvas, layout units
    float boardSize = 700;
};

struct BoardSeat {
    engine::GameObject* seat = nullptr;  // "Seat<s>": the player object
    // The server game's components; null on a board built for the local game.
    Player_Multiplayer* player = nullptr;
    PlayerProfile_Multiplayer* profile = nullptr;
    std::array<Tokens_Multiplayer*, 4> tokens{};
    // The same components by their base kinds, on either board.
    Player* anyPlayer = nullptr;
    PlayerProfile* anyProfile = nullptr;
    std::array<Tokens*, 4> anyTokens{};
};

struct BuiltBoard {
    engine::GameObject* root = nullptr;   // "BoardRoot": everything below
    engine::Image* boardImage = nullptr;  // "Board": the board picture (GameEventHandler.mainBoardBg)
    UIManager* uiManager = nullptr;
    GameController* controller = nullptr;
    engine::GameObject* gameChatIcon = nullptr;
    std::array<BoardSeat, 4> seats;
    std::vector<Waypoint*> squares;  // index = place - 1
    // The records the session's components take over.
    std::vector<LoadPlayer> fourPlayers;
    std::vector<LoadBoard> boardColor;
    std::vector<TokenSprite> tokenSprite;
    std::vector<DiceColoredSprite> diceSpriteList;
    std::vector<DiceAnimSprite> diceAnimSprite;
};

// Builds the board under `canvas` (a full-screen root). Call inside BeginBuild / EndBuild so that
// every field is set before the components wake.
BuiltBoard BuildBoard(engine::GameObject* canvas, const BoardOptions& options = {});

}  // namespace scenes
