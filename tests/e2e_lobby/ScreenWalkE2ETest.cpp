// Walks every screen a player can reach from the lobby — its pages, its panels and popups, the
// set-up of a game on one device and the four-seat board — through the automation interface, and
// checks each screen as a person would look at it:
//
// - in Hindi, no English is left on the screen except names, numbers and the few acronyms Hindi
//   speakers write in Latin letters (OTP, UPI, PAN, ...);
// - no two visible controls or texts of different groups overlap, unless the allow-list below
//   says why they are meant to.
//
// With LUDO_SCREENSHOT_DIR set, the Hindi board is saved there as game_board_hindi.png.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LobbyFixture.h"
#include "tests/support/ScreenChecks.h"

namespace e2e_lobby {
namespace {

using drivertest::Json;

constexpr const char* kPhone = "9876512345";
constexpr const char* kNickname = "Ravi Kumar";
constexpr const char* kDevice = "e2e-walk-device";
constexpr const char* kHindiName = "\u0939\u093F\u0928\u094D\u0926\u0940";

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

class ScreenWalkE2ETest : public LobbyFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartServer(ServerConfigText(300)));
        ASSERT_NO_FATAL_FAILURE(SignUp(kDevice, kPhone, kNickname));
        ASSERT_NO_FATAL_FAILURE(StartClient(kDevice));
        WaitText("nicknameText", kNickname);
        WaitVisible("LoadingIndicator", false);
    }

    void PickHindi() {
        Tap("moreButton");
        Tap("languageButton");
        WaitVisible("languagePanel");
        const Json options = ludo_->Find("languageDropDown")["objects"][0]["options"];
        int index = -1;
        for (std::size_t i = 0; i < options.size(); ++i)
            if (options[i] == kHindiName) index = static_cast<int>(i);
        ASSERT_GE(index, 0) << options.dump();
        ASSERT_TRUE(ludo_->Command("select", {{"target", "languageDropDown"}, {"index", index}})["ok"]);
        Tap("languagePanel/card/closeButton");
        Tap("homeButton");
    }

    // Closes what the last steps opened: a popup by its first button, then the top-most visible
    // close buttons one after the other, as a finger would.
    void CloseAll() {
        for (int i = 0; i < 6; ++i) {
            Json answer = ludo_->Tap("Popup/buttons/oneButton/button0");
            if (!answer["ok"]) answer = ludo_->Tap("closeButton");
            if (!answer["ok"]) break;
            ludo_->Step(0.8);
        }
    }

    // Visits every screen and runs `check` on each with its name.
    void Walk(const std::function<void(const std::string&)>& check) {
        struct Screen {
            std::string name;
            std::vector<Json> taps;
            bool close;
            std::string amount = "";  // typed into the deposit's amount first, when not empty
        };
        const std::vector<Screen> lobby = {
            {"home page", {}, false},
            {"classic tables", {"classicTwoButton"}, true},
            {"private table", {"privateTableButton"}, true},
            {"contests", {"tournamentsButton"}, true},
            {"leaderboard", {"leaderboardButton"}, true},
            {"notices", {"noticeButton"}, true},
            {"daily bonus", {"bonusButton"}, true},
            {"game rules", {"classicTwoButton", "infoButton"}, true},
            {"profile", {"moreButton", "editProfileButton"}, true},
            {"avatars", {"moreButton", "editProfileButton", "editAvatarButton"}, true},
            {"nickname", {"moreButton", "editProfileButton", "editNickNameButton"}, true},
            {"e-mail", {"moreButton", "editProfileButton", "editEmailButton"}, true},
            {"rating", {"moreButton", "rateUsButton"}, true},
            {"wallet page", {"walletButton"}, false},
            {"deposit", {"walletButton", "addCashButton"}, true},
            {"deposit out of limits", {"walletButton", "addCashButton", "upiPayButton"}, true, "1"},
            {"withdrawal", {"walletButton", "openWithdrawButton"}, true},
            {"Aadhaar", {"walletButton", "openWithdrawButton", "openAdharButton"}, true},
            {"PAN", {"walletButton", "openWithdrawButton", "openPanButton"}, true},
            {"transactions", {"walletButton", "historyButton"}, true},
            {"more page", {"moreButton"}, false},
            {"language", {"moreButton", "languageButton"}, true},
            {"sharing", {"homeButton", "referButton"}, true},
            {"game on one device", {"homeButton", "localGameButton"}, true},
            {"game with friends", {"homeButton", "localGameButton", "friendsButton"}, true},
        };
        for (const Screen& screen : lobby) {
            SCOPED_TRACE(screen.name);
            bool reached = true;
            for (const Json& tap : screen.taps) {
                if (!screen.amount.empty() && tap == "upiPayButton")
                    ludo_->Command("type", {{"target", "depositPanel/card/amountText"}, {"text", screen.amount}});
                const Json answer = ludo_->Tap(tap);
                if (!answer["ok"]) {
                    ADD_FAILURE() << screen.name << ": tap " << tap.dump() << ": " << answer.dump();
                    reached = false;
                    break;
                }
                ludo_->Step(0.6);
            }
            ludo_->Step(0.6);
            if (reached) check(screen.name);
            if (screen.close) CloseAll();
        }
        // The exit question of the back key on the home page.
        Tap("homeButton");
        ludo_->Command("key", {{"key", "back"}});
        ludo_->Step(0.6);
        if (ludo_->WaitFor("Popup", 5)["ok"]) {
            check("exit question");
            Tap("Popup/buttons/twoButtons/button1");  // "No"
        }
        // A four-seat game against the computer: the set-up and the board.
        Tap("localGameButton");
        Tap("computerButton");
        Tap("fourPlayerButton");
        ludo_->Step(0.6);
        check("local game set-up");
        Tap("savebutton");
        ASSERT_TRUE(ludo_->WaitScene("MultiplayerBot", 20)["ok"]);
        ludo_->Step(1.5);
        check("four-seat board");
        Tap("topBar/exitButton");
        ludo_->Step(0.8);
        check("leaving the board");
        Tap("Popup/buttons/twoButtons/button1");  // "Stay"
        ludo_->Step(0.5);
        ASSERT_FALSE(Visible("Popup")) << "\"Stay\" closes the question";
        // Back to the lobby, and a shorter two-seat game against the computer to its final places:
        // the person's seat rolls and moves, the computer plays by itself. At most an hour of game
        // time.
        Tap("topBar/exitButton");
        ludo_->Step(0.8);
        Tap("Popup/buttons/twoButtons/button0");  // "Leave"
        ASSERT_TRUE(ludo_->WaitScene("Lobby", 20)["ok"]);
        WaitVisible("LoadingIndicator", false);
        Tap("localGameButton");
        Tap("computerButton");
        Tap("twoPlayerButton");
        Tap("savebutton");
        ASSERT_TRUE(ludo_->WaitScene("MultiplayerBot", 20)["ok"]);
        ludo_->Step(1);
        for (int i = 0; i < 3600 && !Visible("winPopup"); ++i) {
            if (Visible("Seat0/profile/myObjects") && First("Seat0/diceButton").value("interactable", false))
                ludo_->Tap("Seat0/diceButton");
            for (int v = 0; v < 4; ++v) {
                const std::string token = "Seat0Token" + std::to_string(v);
                if (Visible(token + "/tokenIndicator") && First(token).value("interactable", false)) {
                    ludo_->Tap(token);
                    break;
                }
            }
            ludo_->Step(1);
        }
        ASSERT_TRUE(Visible("winPopup")) << "the game against the computer never ended";
        ludo_->Step(1);
        check("final places");
    }

    Json First(const Json& target) {
        const Json objects = ludo_->Find(target)["objects"];
        return objects.empty() ? Json() : objects[0];
    }
    bool Visible(const Json& target) {
        const Json o = First(target);
        return !o.is_null() && o.value("visible", false);
    }

    // A fresh device on the sign-in screen (in `language` when not empty, as chosen on an earlier
    // run), in place of the lobby's client.
    void StartSignIn(const std::string& language) {
        ASSERT_EQ(ludo_->Quit(), 0);
        const std::string data = dir_.File("fresh");
        std::filesystem::create_directories(data);
        if (!language.empty())
            std::ofstream(data + "/prefs.json") << R"({"lang": {"t": "s", "v": ")" << language << R"("}})";
        drivertest::DriverOptions options = drivertest::OptionsFor(data);
        options.config = dir_.File("client.toml");
        options.deviceId = "e2e-walk-fresh-device";
        options.stderrFile = dir_.File("client-fresh.log");
        ludo_ = std::make_unique<drivertest::DriverClient>(options);
        ASSERT_TRUE(ludo_->Start()) << ludo_->error();
        ASSERT_TRUE(ludo_->WaitScene("Login", 20)["ok"]);
        WaitVisible("LoadingIndicator", false);
    }

    // The code the server's OTP sender wrote last for `phone`.
    std::string LastOtp(const std::string& phone) {
        std::ifstream in(ServerData() + "/otp.txt");
        std::string who, code, otp;
        while (in >> who >> code)
            if (who == phone) otp = code;
        return otp;
    }

    // Visits every screen of signing in and up, running `check` on each.
    void WalkSignIn(const std::function<void(const std::string&)>& check) {
        ludo_->Step(0.6);
        check("referral offer");
        Tap("skipReferralButton");
        ludo_->Step(0.6);
        check("mobile number");
        Tap("emailPathButton");
        ludo_->Step(0.6);
        check("e-mail");
        Tap("usePhoneButton");
        ludo_->Step(0.6);
        const std::string phone = "9876598765";
        ASSERT_TRUE(ludo_->Command("type", {{"target", "phoneNumberText"}, {"text", phone}})["ok"]);
        Tap("sendPhoneOtpButton");
        WaitVisible("Popup");
        ludo_->Step(0.6);
        check("code sent");
        Tap("Popup/buttons/oneButton/button0");
        ludo_->Step(0.6);
        check("one-time code");
        ASSERT_TRUE(ludo_->Command("type", {{"target", "phoneOtpText"}, {"text", LastOtp(phone)}})["ok"]);
        Tap("guestButton");
        WaitVisible("signUpPanel");
        ludo_->Step(0.6);
        check("sign-up");
    }

    void ExpectNoEnglish(const std::string& screen) {
        const Json tree = ludo_->Command("tree");
        // The player's name and referral code are data.
        std::vector<std::string> data = {"Ravi", "Kumar"};
        for (const Json& o : tree["objects"])
            if (o.value("name", "") == "referralText" || o.value("name", "") == "referCodeText")
                data.push_back(o.value("text", ""));
        const auto found = screenchecks::EnglishLeft(tree["objects"], data);
        EXPECT_TRUE(found.empty()) << screen << " still shows English:" << Lines(found);
    }

    void ExpectNoOverlaps(const std::string& screen) {
        const Json tree = ludo_->Command("tree");
        const auto found = screenchecks::Overlaps(tree["objects"]);
        EXPECT_TRUE(found.empty()) << screen << " has overlapping elements:" << Lines(found);
    }
};

TEST_F(ScreenWalkE2ETest, InHindiEveryScreenShowsNoEnglish) {
    ASSERT_NO_FATAL_FAILURE(PickHindi());
    Walk([this](const std::string& screen) {
        ExpectNoEnglish(screen);
        if (screen == "four-seat board") Screenshot("game_board_hindi.png");
    });
}

TEST_F(ScreenWalkE2ETest, NoTwoElementsOfDifferentGroupsOverlapOnAnyScreen) {
    Walk([this](const std::string& screen) { ExpectNoOverlaps(screen); });
}

TEST_F(ScreenWalkE2ETest, SigningInInHindiShowsNoEnglish) {
    ASSERT_NO_FATAL_FAILURE(StartSignIn("Hi-IN"));
    WalkSignIn([this](const std::string& screen) { ExpectNoEnglish(screen); });
}

TEST_F(ScreenWalkE2ETest, SigningInHasNoOverlaps) {
    ASSERT_NO_FATAL_FAILURE(StartSignIn(""));
    WalkSignIn([this](const std::string& screen) { ExpectNoOverlaps(screen); });
}

}  // namespace
}  // namespace e2e_lobby
