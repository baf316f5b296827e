#pragma once

// Playing real games with the real binaries: a local `ludo-server` on free ports, accounts signed up
// through the zone's sign-in commands, a quick table asked for with "ltc", and a headless `ludo`
// client per player (the automation interface) started in the game scene of that table, which
// taps its own dice and, when several tokens may move, one of them, until the result.
//
//     table_play::LocalServer server;
//     server.Start(LUDO_SERVER_PATH, dataDir, &error);
//     table_play::Account asha;
//     table_play::SignUp(server.Endpoint(), "9800000001", "Asha", &asha, &error);
//     table_play::AskQuickTable(server.Endpoint(), asha, &room, &error);
//     table_play::SeatPlayer player(ludoPath, clientDir, asha, room, server.Endpoint());
//     player.Start(&error);
//     player.PlayToResult(log, 600);
//
// Shared by the end-to-end tests and the demo of `make run`; nothing here asserts.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/DriverClient.h"

namespace table_play {

// Where a server listens: the game protocol and the web side.
struct Endpoint {
    std::string host = "127.0.0.1";
    uint16_t port = 0;
    uint16_t httpPort = 0;
    std::string otpFile;  // the local OTP sender's file ("<phone> <otp>" lines)
};

// A `ludo-server` child process with its own data folder, on free ports.
class LocalServer {
  public:
    LocalServer() = default;
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Starts the server and waits until it listens. `extraArgs` go to its command line.
    bool Start(const std::string& executable, const std::string& dataDir, std::string* error,
               const std::vector<std::string>& extraArgs = {});
    void Stop();
    // Ends it at once with SIGKILL, as a crash would: nothing is finished or written on the way out.
    void Kill();
    const Endpoint& endpoint() const { return endpoint_; }
    const std::string& logFile() const { return logFile_; }

  private:
    pid_t pid_ = -1;
    Endpoint endpoint_;
    std::string logFile_;
};

struct Account {
    std::string username;
    std::string token;  // the session token of the sign-up
    std::string nickName;
    std::string phone;
    std::string deviceId;
};

// Signs up (or signs in, when the number has an account) through "otp", "phoneVerification" and
// "su" on an anonymous session under `deviceId`. False with a reason on any refusal.
bool SignUp(const Endpoint& server, const std::string& phone, const std::string& nickName, const std::string& deviceId,
            Account* out, std::string* error);
// Which two-player table "ltc" asks for: classic with entry fee 1 unless told otherwise.
struct TableAsk {
    bool score = false;  // a score game (its clock runs in the top bar)
    double entryFee = 1.0;
    double commission = 10.0;
};
// Logs in as the account and asks "ltc" for a two-player table; the server holds the seat for a
// while. The room's name in `room`.
bool AskQuickTable(const Endpoint& server, const Account& account, std::string* room, std::string* error,
                   const TableAsk& table = {});
// The account's total balance (deposits and winnings) as "ud" reports it, in rupees; negative on failure.
// It logs in as the account: a client of that account still connected is closed by the server as
// taken over (one live session per name), so ask it before that client starts or after it quits.
double Balance(const Endpoint& server, const Account& account, std::string* error);

// A ten-digit mobile number that no earlier run used (from the clock and a counter).
std::string FreshPhoneNumber();

// One turn as a client saw it.
struct Turn {
    int number = 0;  // counted over all players of the table
    std::string player;
    int face = 0;
    std::vector<int> playable;
    int moved = -1;  // the token that moved; -1: no move
};

// The lines the players print, one at a time.
class Reporter {
  public:
    explicit Reporter(std::function<void(const std::string&)> out) : out_(std::move(out)) {}
    void Line(const std::string& text);
    int NextTurnNumber() { return ++turns_; }
    static std::string Describe(const Turn& turn);

  private:
    std::function<void(const std::string&)> out_;
    std::mutex mutex_;
    std::atomic<int> turns_{0};
};

// A headless client playing one seat.
class SeatPlayer {
  public:
    // `clientDir`: its data folder (the store with the user name and the session token is written
    // there); `server`: where it connects; `proxyPort` (when not 0) replaces the game port, so that
    // a test can cut the connection.
    SeatPlayer(std::string executable, std::string clientDir, Account account, std::string room, Endpoint server,
               uint16_t proxyPort = 0);

    // The language the device chose on an earlier run ("Hi-IN"); empty: none. Set before Start.
    std::string language;
    // The scene the client starts in: the table's game scene, or "Lobby" (then without a room).
    std::string scene = "Ludo";

    bool Start(std::string* error);
    drivertest::DriverClient& client() { return *client_; }
    const Account& account() const { return account_; }

    // Waits until the game scene shows the waiting screen or the board (a joined table).
    bool WaitJoined(double seconds);
    // Plays until the result screen shows or `seconds` of real time pass. True at the result.
    // `everyTurn` (optional) runs after each of this player's turns.
    bool PlayToResult(Reporter& reporter, double seconds, const std::function<void(SeatPlayer&)>& everyTurn = {});
    // Taps the dice and the token of one own turn when it is this player's turn; true when it played.
    bool PlayOneTurn(Reporter& reporter);
    // Whether the result screen is up.
    bool ResultShown();
    // Texts of the result screen.
    std::string Text(const std::string& target);
    // Any token standing on a square with another (drawn smaller than its resting size).
    bool TokensStacked();
    // The step counts of the tokens of board seat `seat` (0 = this player), from the tokens'
    // debug labels.
    std::vector<int> TokenSteps(int seat);
    bool Screenshot(const std::string& file);
    int Quit();

    int turnsPlayed() const { return turnsPlayed_; }

    // The full path of the object `name` among the objects of board seat `seat` ("Seat<seat>"),
    // found once; `name` itself when there is none.
    std::string SeatPath(int seat, const std::string& name);

  private:
    bool Visible(const drivertest::Json& target);
    // The dice result of this player that arrived after `since` in the debug log.
    bool ReadRoll(std::size_t since, Turn* turn, double seconds);

    std::string executable_;
    std::string clientDir_;
    Account account_;
    std::string room_;
    Endpoint server_;
    uint16_t proxyPort_ = 0;
    std::unique_ptr<drivertest::DriverClient> client_;
    int turnsPlayed_ = 0;
    std::map<std::string, std::string> seatPaths_;
    std::size_t logNext_ = 0;                            // the first debug-log line not read yet
    std::chrono::steady_clock::time_point restUntil_{};  // the end of this player's last walk
};

}  // namespace table_play
