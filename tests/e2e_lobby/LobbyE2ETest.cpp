// The lobby end to end: the real client driven through its automation interface against the real
// reference server, started here on free ports with a data folder of its own. The account is
// signed up over the wire; the client starts in the lobby with that account remembered on the
// device, as a finished sign-in leaves it.
//
// With LUDO_SCREENSHOT_DIR set, the lobby and the table list are also saved there as
// lobby.png and table_list.png (the README's screenshots).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "LobbyFixture.h"
#include "tests/support/DriverClient.h"

namespace e2e_lobby {
namespace {

using drivertest::Json;

constexpr const char* kPhone = "9876501234";
constexpr const char* kNickname = "Asha Rao";
constexpr const char* kDevice = "e2e-lobby-device";
// New accounts get 3 rupees: the 1-rupee table is affordable, the 5-rupee one is not.
constexpr long kStartingPaise = 300;

class LobbyE2ETest : public LobbyFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartServer(ServerConfigText(kStartingPaise)));
        ASSERT_NO_FATAL_FAILURE(SignUp(kDevice, kPhone, kNickname));
        ASSERT_NO_FATAL_FAILURE(StartClient(kDevice));
        ASSERT_EQ(ludo_->Scene(), "Lobby");
    }

    // Waits until the lobby shows the account's record.
    void WaitForDetails() {
        WaitText("nicknameText", kNickname);
        WaitText("totalAmountText", "3.00");
        WaitVisible("LoadingIndicator", false);
    }
    // Debug log lines that contain `part`, from line `since` on.
    std::vector<std::string> LogWith(const std::string& part, std::size_t since = 0) {
        std::vector<std::string> found;
        const Json answer = ludo_->Command("log", {{"since", since}});
        for (const auto& line : answer["lines"])
            if (line.get<std::string>().find(part) != std::string::npos) found.push_back(line.get<std::string>());
        return found;
    }
    // Runs frames until a debug log line from `since` on contains `part`; false after `seconds` of
    // real time.
    bool WaitForLog(const std::string& part, std::size_t since, double seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (LogWith(part, since).empty()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            ludo_->Step(0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    std::size_t LogEnd() { return ludo_->Command("log", {{"since", 0}})["next"].get<std::size_t>(); }
    // Opens the classic two-player list and waits for its entries (boots 1, 5, 10, 25).
    void OpenClassicTwoPlayerList() {
        Tap("classicTwoButton");
        WaitText("gameTypeText", "CLASSIC MODE");
        WaitText("bootItem (1)/bootText", "1");
        WaitText("bootItem (2)/bootText", "5");
    }
};

TEST_F(LobbyE2ETest, TheSignedInPlayerSeesNameNumberAndBalances) {
    WaitForDetails();
    WaitText("usernameText", account_.username);
    WaitText("contactNumberText", kPhone);
    WaitVisible("lobbyBanner");
    Screenshot("lobby.png");
    Tap("walletButton");
    WaitText("amountText", "3.00", 5);
    WaitText("withdrawAmountText", "0.00", 5);
    WaitText("walletCard/totalAmountTextRow/totalAmountText", "3.00", 5);
    Screenshot("wallet.png");
    Tap("homeButton");
    OpenClassicTwoPlayerList();
    WaitText("bootItem (1)/winText", "1.80");  // prizes are money: two decimals
    Screenshot("table_list.png");
}

TEST_F(LobbyE2ETest, LogoutClearsTheStoreAndReturnsToSignIn) {
    WaitForDetails();
    Tap("moreButton");
    Tap("logoutButton");
    ASSERT_TRUE(ludo_->WaitScene("Login", 20)["ok"]);
    const Json store = ludo_->Command("store")["store"];
    EXPECT_FALSE(store.contains("username")) << store.dump();
    EXPECT_FALSE(store.contains("tk")) << store.dump();
    // The music switch of another part went too (the sign-in scene may write its default back).
    EXPECT_NE(store.value("apmus", Json(1)), Json(0)) << store.dump();
}

TEST_F(LobbyE2ETest, ATooDearTableShowsTheNotEnoughCoinsPopupAndOpensTheDepositPanel) {
    WaitForDetails();
    OpenClassicTwoPlayerList();
    const std::size_t since = LogEnd();
    Tap("bootItem (2)/playButton");  // 5 rupees with 3 in the wallet
    WaitText("Popup/msgText",
             "Sorry, you can't enter this game room since you don't have enough coins. The min entry fee is 5");
    WaitText("Popup/titleText", "Warning");
    Tap(Json{{"label", "Ok"}});
    WaitVisible("depositPanel");
    WaitVisible("Popup", false);
    EXPECT_TRUE(LogWith("Ext Request Sent: ltc", since).empty());
    EXPECT_EQ(ludo_->Scene(), "Lobby");
}

TEST_F(LobbyE2ETest, AJoinThatSucceedsLoadsTheGameWithTheRoomName) {
    WaitForDetails();
    OpenClassicTwoPlayerList();
    Tap("bootItem (1)/playButton");  // 1 rupee
    ASSERT_TRUE(ludo_->WaitScene("Ludo", 20)["ok"]);
    const auto joins = LogWith("joining table ludo-");
    ASSERT_EQ(joins.size(), 1u);
    const std::string room = joins[0].substr(joins[0].find("ludo-"));
    // The server seats the player in a room of the group "default" named ludo-N, and the game
    // scene joins the room named in GameStats::roomToJoin.
    EXPECT_GT(room.size(), 5u);
    EXPECT_TRUE(WaitForLog("Joining Room: " + room, 0)) << room;
}

TEST_F(LobbyE2ETest, TheLobbySurvivesAServerRestartByReconnectingSilently) {
    WaitForDetails();
    const std::size_t before = LogEnd();
    server_->Stop();
    WaitVisible("LoadingIndicator");
    ASSERT_TRUE(server_->Start()) << server_->error();
    WaitVisible("LoadingIndicator", false, 30);
    EXPECT_FALSE(ludo_->Find("Popup")["objects"][0]["visible"].get<bool>());
    // The busy indicator goes with the new login; the user record is asked for again right after.
    EXPECT_TRUE(WaitForLog("Ext Response: ud", before));
    WaitText("nicknameText", kNickname);

    // The new connection serves the lobby as before: a join gets its room.
    OpenClassicTwoPlayerList();
    Tap("bootItem (1)/playButton");
    ASSERT_TRUE(ludo_->WaitScene("Ludo", 20)["ok"]);
}

}  // namespace
}  // namespace e2e_lobby
