#pragma once

// The settings of the game rooms: the table flow ([game]), private tables ([private_tables]) and the
// contest schedule ([contests]) of the server's TOML file. A missing key keeps the default below.

#include <string>
#include <vector>

#include "platform/gameserver/Expected.h"
#include "server/game/rules/Rules.h"

namespace server::game {

struct PrivateTableSettings {
    int codeLength = 6;
    int waitSeconds = 300;  // how long a private table waits for the friend
    double commission = 10;
    // Entry fees a private table may have, in rupees: min_fee, min_fee + fee_step, ... max_fee.
    double minFee = 500;
    double maxFee = 10000;
    double feeStep = 500;
    bool botsActive = false;
};

// One contest of the schedule. An instance starts at every multiple of intervalMinutes after midnight UTC
// (shifted by offsetMinutes); its key is the contest's key followed by "-" and the start in unix seconds.
struct ContestSetting {
    std::string key;
    int entryFee = 0;  // rupees; 0 = free
    int totalPlayer = 2;
    int totalWinner = 1;
    std::vector<double> winAmount;  // rupees per place, winAmount[0] for the first
    int intervalMinutes = 15;
    int offsetMinutes = 0;
};

struct ContestSettings {
    ludo::rules::Mode mode = ludo::rules::Mode::kScore;
    int gameSeconds = 300;  // the clock of a contest game ("TournamentTimer"); 0 = no clock
    int movesPerPlayer = 20;
    bool botsActive = true;
    int joinClosesSeconds = 10;  // joins are refused this close to the start
    std::vector<ContestSetting> list;
};

struct GameSettings {
    // [game]
    int turnSeconds = 15;
    int waitSeconds = 15;
    bool botsActive = true;
    // Bots take seats at tables played for real money only when this is set.
    bool botsWithRealMoney = false;
    int turnOverTimeoutSeconds = 5;  // how long a mover's "turnOver" is awaited after the move
    int minMoveSeconds = 3;          // a roll late in a turn still leaves this long to choose a token
    int missLimit = ludo::rules::kDefaultMissLimit;
    int botRollDelayMilliseconds = 1500;
    int botMoveDelayMilliseconds = 1000;
    int botPauseMilliseconds = 800;  // after a bot's move, before the next turn
    int scoreGameSeconds = 300;      // the clock of a score game; 0 = no clock
    int turboMoves = 20;
    int ninjaMoves = 20;
    bool adminDice = false;  // admins may choose their face with "dnu"
    int resultSeconds = 15;  // the room stays this long after "winner"
    // Per number of winners W (1 ... 3), the percent of the prize pool each place gets.
    std::vector<std::vector<double>> prizeShares{{100}, {70, 30}, {50, 30, 20}};
    std::vector<std::string> botNames{"Robo Raja", "Robo Rani", "Robo Veer"};

    PrivateTableSettings privateTables;
    ContestSettings contests;
};

// Reads the three sections from TOML text; other sections are ignored. Errors name the key.
gs::Expected<GameSettings, std::string> ParseGameSettings(const std::string& text);
gs::Expected<GameSettings, std::string> LoadGameSettings(const std::string& path);

}  // namespace server::game
