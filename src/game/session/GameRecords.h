#pragma once

// The game-room records: what the server last said about the game being played. Each record is
// a process-wide static holder, overwritten field by field by the room's commands and never
// cleared between games (a field a command does not carry keeps its previous value). The room
// component fills them and raises its events; seating, turns, results and the board read them.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "util/DateTimeExt.h"
#include "util/SessionRecords.h"

class Player;

// One token's state as the server sends it (keys are the field names, in this order). The board
// reads tokenId, tokenPlace, isOpen and boardIndex; the other four are carried only.
struct LoadTokenData {
    int tokenId = 0;     // the token's number within its owner (the board token's tokenValue)
    int tokenPlace = 0;  // steps taken along the owner's path; 0 = in the yard
    bool isOpen = false;
    bool isSafe = false;
    bool home = false;
    int moveCount = 0;
    int boardIndex = 0;  // number of the square the token stands on (-1 in the yard)
    int tokenCurrentIndex = 0;

    static LoadTokenData FromJson(const nlohmann::json& j);
};

// The wrapper a "tokenData" element is parsed with: {"Items": <element>}.
struct Data {
    std::vector<LoadTokenData> Items;

    static Data FromJson(const nlohmann::json& j);
    // Parses one "tokenData" element (a JSON array of token states) as {"Items": element}. Text
    // that is not such JSON gives an empty record and false.
    static bool FromTokenDataText(std::string_view element, Data* out);
};

// The full game state, from "Info" and "getInfo". Per-slot arrays are indexed by the server's
// player slot; an empty user name marks an empty slot.
struct LoadInfo {
    static inline std::vector<std::string> username;
    static inline std::vector<bool> isPlayer;
    static inline std::vector<double> amount;
    static inline std::vector<int> seatIndex;
    static inline std::vector<int> avatar;
    static inline int totalPlayer = 0;
    static inline std::vector<std::string> tokenData;  // per slot, a JSON array of LoadTokenData
    static inline std::vector<std::string> nickName;
    static inline std::vector<int> missCount;
    static inline std::string privateTableCode;
    static inline bool isPrivateTable = false;
    static inline bool isTournament = false;
    static inline bool isQuickMode = false;
    static inline bool isNinjaMode = false;
    static inline bool isTurboMode = false;
    static inline std::vector<int> tournamentPoints;
    static inline std::vector<std::string> dices;  // per slot, comma-separated dice values (ninja)
    static inline std::vector<int> moves;
    static inline std::vector<int> movesCount;
    static inline double boot = 0;
    static inline std::vector<std::string> kickeduser;

    // Tournament, turbo and ninja games: points are shown and a captured token restarts on its
    // start square instead of in its yard.
    static bool IsPointGame() { return isTournament || isTurboMode || isNinjaMode; }
};

// The turn in progress, from "TurnStatus".
struct LoadPlayerTurn {
    static inline std::string playerName;  // whose turn
    static inline double turnTimer = 0;    // the turn's length in seconds: the received value minus 1
    static inline double turnCounter = 0;  // seconds left
    static inline bool diceActive = false;
    static inline bool extraMove = false;
    static inline DateTimeExt::DateTime turnEndTime{};  // receipt time (UTC) plus turnCounter
    static inline int turnId = 0;  // read from the local user's variable "turnId" when a token is tapped
};

// A dice result, from "dnu".
struct LoadDiceNumber {
    static inline std::string username;  // who rolled
    static inline int diceNumber = 0;
    static inline std::vector<int> playableToken;  // tokenValues of the roller's tokens that may move
    static inline bool canPlay = false;
};

// The result, from "winner". The arrays run in parallel.
struct LoadWinData {
    static inline std::vector<std::string> username;
    static inline std::vector<std::string> nickName;
    static inline int totalPlayer = 0;
    static inline std::vector<int> winnerCount;  // finishing place per entry, 1 = first
    static inline std::vector<int> colorIndex;
    static inline std::vector<double> amount;
    static inline std::vector<int> avatar;
};

// A missed turn, from "TurnMiss".
struct LoadMissCount {
    static inline std::string username;
    static inline int missCount = 0;
    static inline bool kickUser = false;
};

// The entry fees taken, from "CollectBoot".
struct LoadCollectBoot {
    static inline double collectBootAmount = 0;
};

// The body of a public message in a room: chat text {1, -1, text} or emoji {-1, index, ""}.
struct MessageData {
    int msgType = 0;
    int msgNumber = 0;
    std::string message;

    // Compact JSON with the three keys in order: {"msgType":1,"msgNumber":-1,"message":"Hi"}.
    std::string ToJson() const;
    // False (and `out` untouched) when the text is not a JSON object.
    static bool FromText(std::string_view text, MessageData* out);
};

// A seat of the board as the seating lists hold it.
struct LoadPlayer {
    int seatIndex = 0;         // position on screen; 0 is the local player's seat
    bool isSeated = false;     // set when a player is placed; not read
    Player* player = nullptr;  // the board's seat
};

// The board picture drawn for a local player of this colour.
struct LoadBoard {
    TokenColor tokenColor = TokenColor::RED;
    std::string boardColor;  // sprite name
};

// The room's pause flag: true while the app is in the background and until the next full game
// state arrives. The room component sets it (it is GameRoom's `isPause`); while it is set the
// board hands no turn back and neither moves nor animates other players' tokens.
struct GameRoomState {
    static inline bool isPause = false;
};
