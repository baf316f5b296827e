// The screens of an online two-player score game, looked at as a person would: two real clients
// at one table of the real server, the first one in Hindi. On the waiting screen and on the board
// with the score clock running, nothing covers a seat (no two controls or texts of different
// groups overlap), and the Hindi client shows no English but names and numbers.
//
// With LUDO_SCREENSHOT_DIR set, the Hindi board is saved there as game_board_hindi_online.png.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e_game/TablePlay.h"
#include "tests/support/ScreenChecks.h"

namespace {

using drivertest::Json;
using table_play::Account;
using table_play::SeatPlayer;

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

class GameScreensE2ETest : public testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.Start(LUDO_SERVER_PATH, dir.File("server"), &error)) << error;
        std::vector<std::string> rooms;
        for (auto [name, device] : {std::pair{"Asha", "e2e-screens-a"}, std::pair{"Ravi", "e2e-screens-b"}}) {
            Account account;
            ASSERT_TRUE(
                table_play::SignUp(server.endpoint(), table_play::FreshPhoneNumber(), name, device, &account, &error))
                << error;
            std::string room;
            table_play::TableAsk score;
            score.score = true;
            score.entryFee = 2.0;
            score.commission = 15.0;
            ASSERT_TRUE(table_play::AskQuickTable(server.endpoint(), account, &room, &error, score)) << error;
            rooms.push_back(room);
            players.push_back(std::make_unique<SeatPlayer>(LUDO_CLIENT_PATH, dir.File(std::string("client-") + name),
                                                           account, room, server.endpoint()));
        }
        ASSERT_EQ(rooms[0], rooms[1]) << "both players are placed at the same table";
        players[0]->language = "Hi-IN";
    }

    void TearDown() override {
        for (auto& p : players)
            if (p->client().running()) p->Quit();
        if (HasFailure()) std::cerr << "---- server log ----\n" << drivertest::ReadFile(server.logFile());
    }

    void ExpectScreenClear(SeatPlayer& player, const std::string& screen, bool hindi) {
        const Json tree = player.client().Command("tree");
        const auto overlaps = screenchecks::Overlaps(tree["objects"]);
        EXPECT_TRUE(overlaps.empty()) << screen << " of " << player.account().nickName << ":" << Lines(overlaps);
        if (!hindi) return;
        // The players' names and the room's name ("ludo-1") are data.
        const auto english = screenchecks::EnglishLeft(tree["objects"], {"Asha", "Ravi", "ludo"});
        EXPECT_TRUE(english.empty()) << screen << " still shows English:" << Lines(english);
    }

    drivertest::TempDir dir;
    table_play::LocalServer server;
    std::vector<std::unique_ptr<SeatPlayer>> players;
};

TEST_F(GameScreensE2ETest, TheScoreBoardKeepsItsSeatsClearAndSpeaksHindi) {
    std::string error;
    ASSERT_TRUE(players[0]->Start(&error)) << error;
    ASSERT_TRUE(players[0]->WaitJoined(30));
    players[0]->client().Step(0.5);
    ExpectScreenClear(*players[0], "the waiting screen", true);

    ASSERT_TRUE(players[1]->Start(&error)) << error;
    ASSERT_TRUE(players[1]->WaitJoined(30));
    for (auto& p : players) {
        // The score clock shows once the game runs.
        const Json clock = p->client().Send(
            {{"cmd", "wait"}, {"target", "tournamentTimerObject"}, {"visible", true}, {"timeout", 60}});
        ASSERT_TRUE(clock.value("ok", false)) << clock.dump();
        p->client().Step(0.5);
    }
    ExpectScreenClear(*players[0], "the score board", true);
    ExpectScreenClear(*players[1], "the score board", false);
    if (const char* shots = std::getenv("LUDO_SCREENSHOT_DIR")) {
        EXPECT_TRUE(players[0]->Screenshot(std::string(shots) + "/game_board_hindi_online.png"));
    }

    // The exit panel of the board.
    ASSERT_TRUE(players[0]->client().Tap("exitButton").value("ok", false));
    players[0]->client().Step(0.6);
    ExpectScreenClear(*players[0], "the exit panel", true);
}

}  // namespace
