// ludo-demo: the demo of `make run` on a machine without a display. Against a running local
// server it signs up two players, asks for the same two-player classic table for both, starts a
// headless client for each (the automation interface) and lets them play the game to its result:
// each taps its own dice and, when several tokens may move, one of them. Every turn is printed in
// one line, the result at the end, and screenshots of the waiting screen, the board and the result
// screen are left in the output folder.
//
//     ludo-demo --client build/ludo --server 127.0.0.1:9933 --http-port 9980
//               --otp-file run-data/server/otp.txt --out run-data

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e_game/TablePlay.h"

namespace {

namespace fs = std::filesystem;
using table_play::Account;
using table_play::SeatPlayer;

constexpr double kGameSeconds = 900;

struct Options {
    std::string client;
    table_play::Endpoint server;
    std::string out = "run-data";
};

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--client") {
            o.client = value;
        } else if (key == "--server") {
            const auto colon = value.rfind(':');
            if (colon == std::string::npos) return false;
            o.server.host = value.substr(0, colon);
            o.server.port = static_cast<uint16_t>(std::atoi(value.c_str() + colon + 1));
        } else if (key == "--http-port") {
            o.server.httpPort = static_cast<uint16_t>(std::atoi(value.c_str()));
        } else if (key == "--otp-file") {
            o.server.otpFile = value;
        } else if (key == "--out") {
            o.out = value;
        } else {
            return false;
        }
    }
    return !o.client.empty() && o.server.port != 0 && o.server.httpPort != 0 && !o.server.otpFile.empty();
}

int Fail(const std::string& what) {
    std::cerr << "demo: " << what << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o))
        return Fail("usage: ludo-demo --client LUDO --server HOST:PORT --http-port PORT --otp-file FILE [--out DIR]");
    fs::create_directories(o.out);
    table_play::Reporter reporter([](const std::string& line) { std::cout << line << std::endl; });

    std::vector<Account> accounts;
    std::vector<std::string> rooms;
    for (auto [name, device] : {std::pair{"Asha", "demo-device-asha"}, std::pair{"Ravi", "demo-device-ravi"}}) {
        Account account;
        std::string error, room;
        const std::string phone = table_play::FreshPhoneNumber();
        if (!table_play::SignUp(o.server, phone, name, device, &account, &error)) return Fail(error);
        std::cout << "signed up " << name << " (" << account.username << ", " << phone << ")" << std::endl;
        if (!table_play::AskQuickTable(o.server, account, &room, &error)) return Fail(error);
        accounts.push_back(account);
        rooms.push_back(room);
    }
    if (rooms[0] != rooms[1]) return Fail("the two players were placed at different tables");
    std::cout << "table " << rooms[0] << ": classic, two players, entry fee 1" << std::endl;

    std::vector<std::unique_ptr<SeatPlayer>> players;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        const std::string dir = (fs::path(o.out) / ("demo-client-" + accounts[i].nickName)).string();
        fs::remove_all(dir);
        players.push_back(std::make_unique<SeatPlayer>(o.client, dir, accounts[i], rooms[i], o.server));
        std::string error;
        if (!players.back()->Start(&error)) return Fail(error);
        if (!players.back()->WaitJoined(30)) return Fail(accounts[i].nickName + "'s client did not join the table");
        std::cout << accounts[i].nickName << " sits down" << std::endl;
        if (i == 0) {
            // The waiting screen once its count runs.
            players[0]->client().Send(
                {{"cmd", "wait"}, {"target", "counterText"}, {"contains", "00:"}, {"timeout", 5}});
            players[0]->Screenshot((fs::path(o.out) / "waiting.png").string());
        }
    }

    // The first player's client leaves a picture of the board a few turns in, and one with tokens
    // sharing a square when that happens.
    std::atomic<bool> boardShot{false};
    std::atomic<bool> stackShot{false};
    const auto pictures = [&](SeatPlayer& p) {
        if (&p != players[0].get()) return;
        if (!boardShot && p.turnsPlayed() >= 8) boardShot = p.Screenshot((fs::path(o.out) / "board.png").string());
        if (!stackShot && p.TokensStacked()) stackShot = p.Screenshot((fs::path(o.out) / "board-stacked.png").string());
    };
    std::vector<std::thread> threads;
    std::vector<int> done(players.size(), 0);
    for (std::size_t i = 0; i < players.size(); ++i)
        threads.emplace_back([&, i] { done[i] = players[i]->PlayToResult(reporter, kGameSeconds, pictures); });
    for (auto& t : threads) t.join();
    if (!done[0] || !done[1]) return Fail("the game did not reach its result in time");

    players[0]->client().Step(1);
    players[0]->Screenshot((fs::path(o.out) / "result.png").string());
    players[1]->Screenshot((fs::path(o.out) / ("result-" + accounts[1].nickName + ".png")).string());
    const std::string winner = players[0]->Text("winnerNameText");
    std::string winnerNick = winner;
    for (const Account& a : accounts)
        if (a.username == winner) winnerNick = a.nickName;
    std::cout << "result: " << winnerNick << " (" << winner << ") wins" << std::endl;
    for (auto& p : players)
        std::cout << "  " << p->account().nickName << ": " << p->Text("myRankText") << ", " << p->Text("wonText")
                  << std::endl;
    std::cout << "screenshots: " << (fs::path(o.out) / "waiting.png").string() << ", "
              << (fs::path(o.out) / (boardShot ? "board.png" : "")).string()
              << (stackShot ? ", " + (fs::path(o.out) / "board-stacked.png").string() : "") << ", "
              << (fs::path(o.out) / "result.png").string() << std::endl;
    for (auto& p : players) p->Quit();
    return 0;
}
