// End to end with the real server and two real clients driven through the automation interface:
// a whole two-player classic game to its result (with the dice checked on both screens), a pause in
// the middle of a turn, and a client whose connection is cut coming back to its seat.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "server/store/Community.h"
#include "tests/e2e_game/TablePlay.h"

namespace {

using drivertest::Json;
using table_play::Account;
using table_play::SeatPlayer;

// The limit each client gets for playing to its result, nine minutes.
constexpr double kGameSeconds = 540;

// A TCP relay on loopback between the clients and the server, so that a test can cut the
// connections of the clients that pass through it.
class Relay {
  public:
    explicit Relay(uint16_t target) : target_(target) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Port 0 lets the system pick a free port, and getsockname reads the choice back below.
        sockaddr_in addr = Loopback(0);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, when the listener and port_ are ready for use.
        thread_ = std::thread([this] { Run(); });
    }
    ~Relay() {
        // The thread must have ended before the sockets are closed here, because Run uses pairs_
        // without a lock. It notices the flag within about one poll timeout.
        stop_ = true;
        thread_.join();
        for (auto& [a, b] : pairs_) {
            ::close(a);
            ::close(b);
        }
        ::close(listener_);
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    uint16_t port() const { return port_; }
    // Closes every connection that passes through now; new ones are relayed again.
    void Cut() { cut_ = true; }
    int accepted() const { return accepted_; }

  private:
    static sockaddr_in Loopback(uint16_t port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        return addr;
    }

    // Only this thread touches pairs_ while it runs. Other threads reach it through the atomics
    // alone, which is why Cut just sets a flag and returns before anything is closed.
    void Run() {
        while (!stop_) {
            // exchange takes the request and clears it in one step, so one Cut closes the
            // connections once and later ones are left alone.
            if (cut_.exchange(false)) {
                for (auto& [a, b] : pairs_) {
                    ::close(a);
                    ::close(b);
                }
                pairs_.clear();
            }
            // Entry 0 is the listener, followed by two entries for each pair. The list is built
            // anew each round because pairs come and go.
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (auto& [a, b] : pairs_) {
                fds.push_back({a, POLLIN, 0});
                fds.push_back({b, POLLIN, 0});
            }
            // The 20 ms timeout limits how long a cut or a stop waits when no data flows.
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            // A new pair goes to the end of pairs_ and has no entry in fds yet, so the index sums
            // below still hold; it is polled from the next round on.
            if (fds[0].revents & POLLIN) Accept();
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                // Entries 1 and 2 give pair 0, entries 3 and 4 give pair 1.
                auto& pair = pairs_[(i - 1) / 2];
                const int from = fds[i].fd;
                const int to = from == pair.first ? pair.second : pair.first;
                char buffer[65536];
                const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
                // Zero or less from recv means the side closed or failed. A partial send counts as
                // the end too, since the rest of the data would be lost. MSG_NOSIGNAL turns a
                // write to a closed socket into an error instead of a signal that would kill the
                // test process.
                if (n <= 0 || ::send(to, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n) {
                    cut_ = true;  // one side ended: end the whole relay of this moment
                    break;
                }
            }
        }
    }

    void Accept() {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = Loopback(target_);
        // If the server cannot be reached, the client's side is closed as well, so the client sees
        // a lost connection and not a silent one.
        if (::connect(upstream, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(client);
            ::close(upstream);
            return;
        }
        pairs_.emplace_back(client, upstream);
        // Counts only connections that got through to the server.
        ++accepted_;
    }

    uint16_t target_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::vector<std::pair<int, int>> pairs_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> cut_{false};
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

class GameEndToEndTest : public testing::Test {
  protected:
    // Both accounts exist before the first table is asked for. The two requests then follow each
    // other directly, and the server has to place both players in one room.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.Start(LUDO_SERVER_PATH, dir.File("server"), &error)) << error;
        for (auto [name, device] : {std::pair{"Asha", "e2e-device-a"}, std::pair{"Ravi", "e2e-device-b"}}) {
            Account account;
            ASSERT_TRUE(
                table_play::SignUp(server.endpoint(), table_play::FreshPhoneNumber(), name, device, &account, &error))
                << error;
            accounts.push_back(account);
        }
        for (const Account& account : accounts) {
            std::string room;
            ASSERT_TRUE(table_play::AskQuickTable(server.endpoint(), account, &room, &error)) << error;
            rooms.push_back(room);
        }
        ASSERT_EQ(rooms[0], rooms[1]) << "both players are placed at the same table";
    }

    // Starts the clients one after the other, each joining the table.
    void StartClients(uint16_t proxyForSecond = 0) {
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            // Each client gets a data folder of its own, so the two do not share stored state.
            // Only the second can be sent through a proxy port; the first always gets 0.
            players.push_back(std::make_unique<SeatPlayer>(LUDO_CLIENT_PATH, dir.File("client" + std::to_string(i)),
                                                           accounts[i], rooms[i], server.endpoint(),
                                                           i == 1 ? proxyForSecond : 0));
            std::string error;
            ASSERT_TRUE(players.back()->Start(&error)) << error;
            ASSERT_TRUE(players.back()->WaitJoined(30)) << "client " << i << " joins " << rooms[i];
        }
    }

    // Both clients play in their own threads until their results show.
    void PlayBoth(const std::function<void(SeatPlayer&)>& everyTurn = {}) {
        std::vector<std::thread> threads;
        // int and not bool: vector<bool> packs its values into shared bits, and two threads
        // writing neighbouring entries would race.
        std::vector<int> done(players.size(), 0);
        for (std::size_t i = 0; i < players.size(); ++i)
            threads.emplace_back([&, i] { done[i] = players[i]->PlayToResult(reporter, kGameSeconds, everyTurn); });
        // All threads are joined before the first ASSERT, which may return early; destroying a
        // thread that is still joinable ends the process.
        for (auto& t : threads) t.join();
        for (std::size_t i = 0; i < players.size(); ++i) ASSERT_TRUE(done[i]) << "client " << i << " saw no result";
    }

    // Members are destroyed in reverse order, so the clients go before the server and the folder
    // that holds their files goes last.
    drivertest::TempDir dir;
    table_play::LocalServer server;
    std::vector<Account> accounts;
    std::vector<std::string> rooms;
    std::vector<std::unique_ptr<SeatPlayer>> players;
    std::vector<std::string> lines;
    std::mutex linesMutex;
    table_play::Reporter reporter{[this](const std::string& line) {
        // Both client threads report through this one function.
        std::lock_guard<std::mutex> lock(linesMutex);
        lines.push_back(line);
    }};
};

TEST_F(GameEndToEndTest, TwoClientsPlayAClassicGameToTheSameResultAndTheWinnerSeesThePrize) {
    std::string error;
    const double before = table_play::Balance(server.endpoint(), accounts[0], &error);
    ASSERT_GE(before, 1) << error;
    StartClients();

    // A pause in the middle of the first player's turn: on return the client asks for the state and
    // shows the tokens as the other client shows them.
    std::atomic<bool> paused{false};
    std::atomic<bool> resynchronised{false};
    PlayBoth([&](SeatPlayer& p) {
        if (&p != players[0].get() || paused.exchange(true)) return;
        EXPECT_TRUE(p.client().Command("pause").value("ok", false));
        p.client().Step(0.5);
        EXPECT_TRUE(p.client().Command("resume").value("ok", false));
        const Json waited =
            p.client().Send({{"cmd", "wait"}, {"target", "LoadingIndicator"}, {"visible", false}, {"timeout", 10}});
        EXPECT_TRUE(waited.value("ok", false)) << waited.dump();
        const Json log = p.client().Command("log");
        bool asked = false;
        for (const auto& line : log["lines"]) asked |= line.get<std::string>().find("getInfo") != std::string::npos;
        EXPECT_TRUE(asked) << "the resumed client asks for the state";
        resynchronised = true;
    });
    EXPECT_TRUE(resynchronised);

    const std::string winner = players[0]->Text("winnerNameText");
    EXPECT_FALSE(winner.empty());
    EXPECT_EQ(players[1]->Text("winnerNameText"), winner);
    const std::size_t winnerIndex = winner == accounts[0].username ? 0 : 1;
    ASSERT_EQ(accounts[winnerIndex].username, winner);
    const std::string won = players[winnerIndex]->Text("wonText");
    EXPECT_EQ(won.rfind("You have won \u20B9", 0), 0u) << won;
    EXPECT_EQ(players[1 - winnerIndex]->Text("wonText"), "You Lost. Better Luck Next Time");
    EXPECT_GT(lines.size(), 10u);
    // Both clients checked every roll they saw against the revealed seed.
    for (auto& p : players) {
        EXPECT_EQ(p->Text("diceCheckText"), "Dice verified") << p->account().username;
        EXPECT_TRUE(p->client().Find("diceCheckTick")["objects"][0].value("visible", false)) << p->account().username;
        EXPECT_FALSE(p->client().Find("diceCheckWarning")["objects"][0].value("visible", true));
    }
    if (const char* dir = std::getenv("LUDO_SCREENSHOT_DIR")) {
        EXPECT_TRUE(players[winnerIndex]->Screenshot(std::string(dir) + "/dice_verified.png"));
    }

    // The result returns to the lobby, whose balance has the prize in it.
    SeatPlayer& champion = *players[winnerIndex];
    ASSERT_TRUE(champion.client().WaitScene("Lobby", 30).value("ok", false));
    const double prize = std::stod(won.substr(std::string("You have won \u20B9").size()));
    const double expected = before - 1 + prize;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", expected);
    const Json shown = champion.client().WaitFor({{"target", "header/balanceChip/totalAmountText"}}, 20);
    ASSERT_TRUE(
        champion.client()
            .Send({{"cmd", "wait"}, {"target", "header/balanceChip/totalAmountText"}, {"text", text}, {"timeout", 20}})
            .value("ok", false))
        << champion.Text("header/balanceChip/totalAmountText") << " instead of " << text << " " << shown.dump();

    // The history's game row opens the game's replay, which checks the dice and plays to the result.
    drivertest::DriverClient& c = champion.client();
    const auto wait = [&c](const Json& target, const std::string& text) {
        const Json answer = c.Send({{"cmd", "wait"}, {"target", target}, {"text", text}, {"timeout", 20}});
        EXPECT_TRUE(answer.value("ok", false)) << target.dump() << " " << text << ": " << answer.dump();
    };
    wait("header/balanceChip/totalAmountText", text);
    EXPECT_TRUE(c.Tap("walletButton").value("ok", false));
    EXPECT_TRUE(c.Tap("historyButton").value("ok", false));
    wait("transactionItem (1)/typeText", "Winnings");
    EXPECT_TRUE(c.Find("transactionItem (1)/replayBadge")["objects"][0].value("visible", false));
    EXPECT_TRUE(c.Tap("transactionItem (1)").value("ok", false));
    ASSERT_TRUE(c.WaitScene("Replay", 20).value("ok", false));
    wait("diceCheckText", "Dice verified");
    EXPECT_TRUE(c.Find("diceCheckTick")["objects"][0].value("visible", false));
    EXPECT_TRUE(c.Tap("playButton").value("ok", false));  // pause
    wait("playButton/label", "Play");
    const std::string stepBefore = champion.Text("stepText");
    EXPECT_TRUE(c.Tap("stepButton").value("ok", false));
    EXPECT_NE(champion.Text("stepText"), stepBefore);
    EXPECT_TRUE(c.Tap("speed4xButton").value("ok", false));
    EXPECT_TRUE(c.Tap("playButton").value("ok", false));
    bool ended = false;
    for (int i = 0; i < 15 && !ended; ++i) {
        ended = c.Send({{"cmd", "wait"}, {"target", "resultText"}, {"contains", "1. "}, {"timeout", 20}})
                    .value("ok", false);
    }
    EXPECT_TRUE(ended) << champion.Text("stepText");
    EXPECT_NE(champion.Text("resultText").find("1. " + accounts[winnerIndex].nickName), std::string::npos)
        << champion.Text("resultText");
    if (const char* shots = std::getenv("LUDO_SCREENSHOT_DIR")) {
        EXPECT_TRUE(champion.Screenshot(std::string(shots) + "/replay.png"));
    }
    for (auto& p : players) EXPECT_EQ(p->Quit(), 0);
    // Through the game, the lobby and the replay each client kept its one session.
    std::ifstream log(server.logFile());
    for (std::string line; std::getline(log, line);) EXPECT_EQ(line.find("logged in again"), std::string::npos) << line;

    // The server's balance is read once the clients are gone: the helper logs in as the winner, and
    // a second login of an account closes the older session, which would take the live client over.
    EXPECT_NEAR(table_play::Balance(server.endpoint(), accounts[winnerIndex], &error), expected, 0.005) << error;
}

TEST_F(GameEndToEndTest, AServerKilledMidGameRefundsBothFeesOnRestart) {
    std::string error;
    std::vector<double> before;
    for (const Account& account : accounts) {
        before.push_back(table_play::Balance(server.endpoint(), account, &error));
        ASSERT_GE(before.back(), 1) << error;
    }
    StartClients();
    // A turn played means the game runs and both fees are in its pot.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (players[0]->turnsPlayed() + players[1]->turnsPlayed() == 0 && std::chrono::steady_clock::now() < deadline) {
        for (auto& p : players) {
            p->client().Send({{"cmd", "wait"}, {"target", "winPopup"}, {"timeout", 0.1}});  // frames run
            p->PlayOneTurn(reporter);
        }
    }
    ASSERT_GT(players[0]->turnsPlayed() + players[1]->turnsPlayed(), 0) << "no turn was played";

    server.Kill();
    for (auto& p : players) p->Quit();
    ASSERT_TRUE(server.Start(LUDO_SERVER_PATH, dir.File("server"), &error)) << error;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        EXPECT_NEAR(table_play::Balance(server.endpoint(), accounts[i], &error), before[i], 0.005) << error;
    }
    server.Stop();

    // The store after the restart: a notice for each player, and a ledger that balances.
    auto store = server::store::Store::Open(dir.File("server") + "/ludo.db");
    ASSERT_TRUE(store) << store.Error().message;
    for (const Account& account : accounts) {
        auto found = (*store)->FindAccountByName(account.username);
        ASSERT_TRUE(found && found->has_value());
        auto notices = server::store::NoticesOf((*store)->Db(), (*found)->id, 5);
        ASSERT_TRUE(notices && !notices->empty());
        EXPECT_EQ(notices->front().message, "Your entry fee of \u20B91 for an interrupted game was refunded.");
    }
    auto report = (*store)->Money().CheckInvariant();
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->ok);
    EXPECT_EQ(*(*store)->Money().BalanceOf(0, server::store::Purse::Pot), 0);
}

TEST_F(GameEndToEndTest, AClientWhoseConnectionIsCutComesBackToItsSeatWithTheServersTokens) {
    Relay relay(server.endpoint().port);
    // Only the second client passes through the relay, so the cut leaves the first one connected.
    StartClients(relay.port());
    SeatPlayer& steady = *players[0];
    SeatPlayer& dropped = *players[1];

    // A few turns first, so that tokens are out.
    std::atomic<int> turns{0};
    // Either thread can end the loop for both. turns counts the two clients together and may pass
    // 12, because the other client can still finish the turn it is in.
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (auto& p : players)
        threads.emplace_back([&, seat = p.get()] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!stop && std::chrono::steady_clock::now() < deadline) {
                // The answer is not used; this is a short wait between attempts to play a turn.
                seat->client().Send({{"cmd", "wait"}, {"target", "winPopup"}, {"timeout", 0.1}});
                if (seat->PlayOneTurn(reporter) && ++turns >= 12) stop = true;
            }
        });
    for (auto& t : threads) t.join();
    ASSERT_GE(turns, 12);

    relay.Cut();
    // The popup has to appear before its disappearance means anything; waiting only for it to be
    // hidden would succeed at once.
    ASSERT_TRUE(dropped.client().WaitFor("connectionLostPopUp", 20).value("ok", false));
    ASSERT_TRUE(dropped.client()
                    .Send({{"cmd", "wait"}, {"target", "connectionLostPopUp"}, {"visible", false}, {"timeout", 60}})
                    .value("ok", false));
    // The first connection makes one, and coming back needs at least one more.
    EXPECT_GE(relay.accepted(), 2);
    // After the rejoin the server's state puts the tokens back: the returning player's own tokens
    // (seat 0 on its screen) stand where the other player sees them (seat 2 there).
    std::vector<int> mine;
    std::vector<int> seen;
    // The two screens are read one after the other, so a token that moves in between makes them
    // differ for a moment. The loop tries up to 50 times for a matching pair of readings, and the
    // last pair is compared below.
    for (int attempt = 0; attempt < 50; ++attempt) {
        dropped.client().Send({{"cmd", "wait"}, {"target", "LoadingIndicator"}, {"visible", false}, {"timeout", 2}});
        steady.client().Send({{"cmd", "wait"}, {"target", "winPopup"}, {"timeout", 0.2}});
        mine = dropped.TokenSteps(0);
        seen = steady.TokenSteps(2);
        if (mine == seen) break;
    }
    EXPECT_EQ(mine, seen);
    // Each client shows its own player at seat 0, so the opponent is at seat 2 here.
    EXPECT_EQ(dropped.Text(dropped.SeatPath(0, "usernameText")), "Ravi");
    EXPECT_EQ(dropped.Text(dropped.SeatPath(2, "usernameText")), "Asha");
    const Json events = dropped.client().Command("events");
    int reconnected = 0;
    // The comparison adds 1 for a match and 0 otherwise. Exactly one event is expected, even if
    // coming back took several connections.
    for (const auto& e : events["events"]) reconnected += e.value("name", "") == "Reconnected";
    EXPECT_EQ(reconnected, 1);
    for (auto& p : players) EXPECT_EQ(p->Quit(), 0);
}

// The app is killed in the middle of a game (the system closed it, the battery died): started again, its
// lobby offers the game that still holds the seat, and the player goes back to it and plays on.
TEST_F(GameEndToEndTest, AnAppKilledMidGameIsOfferedItsSeatInTheLobbyAndPlaysOn) {
    players.push_back(
        std::make_unique<SeatPlayer>(LUDO_CLIENT_PATH, dir.File("killed"), accounts[0], rooms[0], server.endpoint()));
    std::string error;
    ASSERT_TRUE(players[0]->Start(&error)) << error;
    ASSERT_TRUE(players[0]->WaitJoined(30));
    const auto first = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (players[0]->turnsPlayed() < 2 && std::chrono::steady_clock::now() < first) {
        players[0]->client().Send({{"cmd", "wait"}, {"target", "winPopup"}, {"timeout", 0.1}});
        players[0]->PlayOneTurn(reporter);
    }
    ASSERT_GE(players[0]->turnsPlayed(), 2);
    players[0]->client().Kill();

    auto again =
        std::make_unique<SeatPlayer>(LUDO_CLIENT_PATH, dir.File("killed"), accounts[0], rooms[0], server.endpoint());
    again->scene = "Lobby";
    ASSERT_TRUE(again->Start(&error)) << error;
    SeatPlayer& back = *again;
    players.push_back(std::move(again));
    const Json offer = back.client().WaitFor({{"label", "Rejoin"}}, 30);
    ASSERT_TRUE(offer.value("ok", false)) << offer.dump();
    EXPECT_EQ(back.client()
                  .Command("wait", {{"target", "Popup/msgText"},
                                    {"text", "Your game is still on. Go back to your table?"},
                                    {"timeout", 2}})
                  .value("ok", false),
              true);
    ASSERT_TRUE(back.client().TapWhenReady({{"label", "Rejoin"}}).value("ok", false));
    ASSERT_TRUE(back.client().WaitScene("Ludo", 20).value("ok", false));
    const auto second = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (back.turnsPlayed() < 2 && std::chrono::steady_clock::now() < second) {
        back.client().Send({{"cmd", "wait"}, {"target", "winPopup"}, {"timeout", 0.1}});
        back.PlayOneTurn(reporter);
    }
    EXPECT_GE(back.turnsPlayed(), 2) << "the player rolls and moves again at the seat it came back to";
    EXPECT_EQ(back.Text(back.SeatPath(0, "usernameText")), "Asha");
    EXPECT_EQ(back.Quit(), 0);
}

TEST_F(GameEndToEndTest, ALonePlayerIsJoinedByABotAndPlaysAgainstIt) {
    // Only the first player sits down; the other seat is the server's to fill when the wait ends.
    players.push_back(
        std::make_unique<SeatPlayer>(LUDO_CLIENT_PATH, dir.File("alone"), accounts[0], rooms[0], server.endpoint()));
    std::string error;
    ASSERT_TRUE(players[0]->Start(&error)) << error;
    ASSERT_TRUE(players[0]->WaitJoined(30));
    SeatPlayer& alone = *players[0];
    // The name at the opposite seat tells that a bot has sat down; 40 s leaves room for the
    // server's waiting time.
    const Json seated = alone.client().Send(
        {{"cmd", "wait"}, {"target", alone.SeatPath(2, "usernameText")}, {"contains", "Robo"}, {"timeout", 40}});
    ASSERT_TRUE(seated.value("ok", false)) << alone.Text(alone.SeatPath(2, "usernameText"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Ends after six turns or 120 s, and the check after the loop tells which of the two it was.
    while (alone.turnsPlayed() < 6 && std::chrono::steady_clock::now() < deadline) {
        alone.client().Send({{"cmd", "wait"}, {"target", "winPopup"}, {"timeout", 0.1}});
        alone.PlayOneTurn(reporter);
    }
    EXPECT_GE(alone.turnsPlayed(), 6);
    // A missing value counts as visible, so the test cannot pass just because the field is absent.
    EXPECT_FALSE(alone.client().Find("waitScreen")["objects"][0].value("visible", true));
    EXPECT_EQ(alone.Quit(), 0);
}

}  // namespace
