// The game on one device end to end: the real client, signed in against the real server, opens
// the offline set-up from the lobby, starts a game against the computer and plays its own turns
// through the automation interface while the computer plays the other seat by itself, to the
// result and back to the lobby.
//
// With LUDO_SCREENSHOT_DIR set, the set-up panel, the board and the result are saved there as
// local_setup.png, local_game.png and local_result.png.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "LobbyFixture.h"
#include "tests/support/DriverClient.h"

namespace e2e_lobby {
namespace {

using drivertest::Json;

constexpr const char* kPhone = "9876505678";
constexpr const char* kNickname = "Kiran";
constexpr const char* kDevice = "e2e-local-device";

class LocalGameE2ETest : public LobbyFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartServer(ServerConfigText(300)));
        ASSERT_NO_FATAL_FAILURE(SignUp(kDevice, kPhone, kNickname));
        ASSERT_NO_FATAL_FAILURE(StartClient(kDevice));
    }

    // The first match of `target`, or null.
    Json First(const Json& target) {
        const Json objects = ludo_->Find(target)["objects"];
        return objects.empty() ? Json() : objects[0];
    }
    bool Visible(const Json& target) {
        const Json o = First(target);
        return !o.is_null() && o.value("visible", false);
    }
};

TEST_F(LocalGameE2ETest, AGameAgainstTheComputerIsPlayedToItsResultAndBackToTheLobby) {
    WaitText("nicknameText", kNickname);
    Tap("localGameButton");
    Tap("computerButton");
    Tap("fourPlayerButton");
    Tap("twoPlayerButton");
    Screenshot("local_setup.png");
    Tap("savebutton");
    ASSERT_TRUE(ludo_->WaitScene("MultiplayerBot", 20)["ok"]);
    WaitText("Seat0/profile/usernameText", kNickname);
    WaitText("Seat2/profile/usernameText", "Computer 1");

    // The game is played to its end: the person's seat rolls when the test taps its dice and
    // moves a marked token when there is a choice; the computer's seat plays by itself. Turns are
    // counted as changes of the seat whose "turn" label shows. At most an hour of game time.
    int personTurns = 0;
    int computerTurns = 0;
    std::string last;
    bool screenshot = false;
    for (int i = 0; i < 3600 && !Visible("winPopup"); ++i) {
        const std::string now = Visible("Seat0/profile/myObjects")            ? "person"
                                : Visible("Seat2/profile/otherPlayerObjects") ? "computer"
                                                                              : last;
        if (now != last) {
            personTurns += now == "person";
            computerTurns += now == "computer";
            last = now;
        }
        if (now == "person" && First("Seat0/diceButton").value("interactable", false)) {
            Tap("Seat0/diceButton");
            if (!screenshot) {
                screenshot = true;
                Screenshot("local_game.png");
            }
        }
        for (int v = 0; v < 4; ++v) {
            const std::string token = "Seat0Token" + std::to_string(v);
            if (Visible(token + "/tokenIndicator") && First(token).value("interactable", false)) {
                Tap(token);
                break;
            }
        }
        // The computer's dice is never offered to the person.
        ASSERT_FALSE(First("Seat2/diceButton").value("interactable", true));
        ludo_->Step(1);
    }
    ASSERT_TRUE(Visible("winPopup")) << personTurns << " turns of the person, " << computerTurns << " of the computer";
    EXPECT_GE(personTurns, 3);
    EXPECT_GE(computerTurns, 3);
    ASSERT_TRUE(Visible("rowTemplate (1)"));
    const std::string winner = First("rowTemplate (1)/usernameText").value("text", std::string());
    EXPECT_TRUE(winner == kNickname || winner == "Computer 1") << winner;
    Screenshot("local_result.png");
    Tap("menuButton");
    ASSERT_TRUE(ludo_->WaitScene("Lobby", 20)["ok"]);
    WaitText("nicknameText", kNickname);
}

TEST_F(LocalGameE2ETest, LeavingAGameOnTheDeviceAsksFirstAndReturnsToTheLobby) {
    WaitText("nicknameText", kNickname);
    Tap("localGameButton");
    Tap("savebutton");
    ASSERT_TRUE(ludo_->WaitScene("Main", 20)["ok"]);
    WaitText("Seat0/profile/usernameText", "Player 1");
    WaitText("Seat2/profile/usernameText", "Player 2");
    Tap("exitButton");
    WaitText("Popup/titleText", "Leave Game");
    Tap(Json{{"label", "Stay"}});
    ludo_->Step(0.5);
    EXPECT_EQ(ludo_->Scene(), "Main");
    Tap("exitButton");
    Tap(Json{{"label", "Leave"}});
    ASSERT_TRUE(ludo_->WaitScene("Lobby", 20)["ok"]);
}

}  // namespace
}  // namespace e2e_lobby
