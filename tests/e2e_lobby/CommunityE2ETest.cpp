// The lobby's daily bonus and notices end to end: the real client driven through its automation
// interface against the real reference server. The player collects the day's bonus, sees the balance
// grow by the first day's bonus, is refused a second collection on the same day without losing or
// gaining anything, and finds the bonus among the notices.
//
// With LUDO_SCREENSHOT_DIR set, the bonus calendar, the notices, the leaderboard and the referral
// screen are saved there as daily_bonus.png, notices.png, leaderboard.png and referral.png.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "LobbyServer.h"
#include "tests/support/DriverClient.h"

namespace e2e_lobby {
namespace {

using drivertest::DriverClient;
using drivertest::Json;
using drivertest::TempDir;

constexpr const char* kPhone = "9876505678";
constexpr const char* kNickname = "Meera Das";
constexpr const char* kDevice = "e2e-community-device";
constexpr long kStartingPaise = 300;

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

class CommunityE2ETest : public testing::Test {
  protected:
    void SetUp() override {
        port_ = FreePort();
        httpPort_ = FreePort();
        ASSERT_NE(port_, 0);
        ASSERT_NE(httpPort_, 0);
        const std::string serverConfig = ServerConfigText(kStartingPaise);
        ASSERT_FALSE(serverConfig.empty());
        ASSERT_TRUE(WriteFile(dir_.File("server.toml"), serverConfig));
        ASSERT_TRUE(WriteFile(dir_.File("client.toml"), ClientConfigText(port_, httpPort_)));
        std::filesystem::create_directories(dir_.File("server"));
        std::filesystem::create_directories(dir_.File("client"));
        server_ = std::make_unique<ServerProcess>(dir_.File("server"), dir_.File("server.toml"), port_, httpPort_,
                                                  dir_.File("server.log"));
        ASSERT_TRUE(server_->Start()) << server_->error();
        account_ = SignUpOverTheWire(port_, dir_.File("server"), kDevice, kPhone, kNickname);
        ASSERT_TRUE(account_.error.empty()) << account_.error;
        ASSERT_TRUE(RememberAccount(dir_.File("client"), account_));

        drivertest::DriverOptions options = drivertest::OptionsFor(dir_.File("client"));
        options.config = dir_.File("client.toml");
        options.deviceId = kDevice;
        options.args = {"--scene", "Lobby"};
        options.stderrFile = dir_.File("client.log");
        ludo_ = std::make_unique<DriverClient>(options);
        ASSERT_TRUE(ludo_->Start()) << ludo_->error();
    }

    void TearDown() override {
        if (ludo_ && ludo_->running()) {
            EXPECT_EQ(ludo_->Quit(), 0);
        }
        if (HasFailure()) {
            std::cerr << "---- client log ----\n"
                      << drivertest::ReadFile(dir_.File("client.log")) << "---- server log ----\n"
                      << drivertest::ReadFile(dir_.File("server.log"));
        }
    }

    void WaitText(const Json& target, const std::string& text, double timeout = 20) {
        const Json answer = ludo_->Send({{"cmd", "wait"}, {"target", target}, {"text", text}, {"timeout", timeout}});
        ASSERT_TRUE(answer["ok"]) << target.dump() << " never showed " << text << ": " << answer.dump();
    }
    void WaitContains(const Json& target, const std::string& part, double timeout = 20) {
        const Json answer =
            ludo_->Send({{"cmd", "wait"}, {"target", target}, {"contains", part}, {"timeout", timeout}});
        ASSERT_TRUE(answer["ok"]) << target.dump() << " never contained " << part << ": " << answer.dump();
    }
    void WaitVisible(const Json& target, bool visible = true, double timeout = 20) {
        const Json answer =
            ludo_->Send({{"cmd", "wait"}, {"target", target}, {"visible", visible}, {"timeout", timeout}});
        ASSERT_TRUE(answer["ok"]) << target.dump() << (visible ? " never showed: " : " never went: ") << answer.dump();
    }
    void Tap(const Json& target) {
        const Json answer = ludo_->Tap(target);
        ASSERT_TRUE(answer["ok"]) << "tap " << target.dump() << ": " << answer.dump();
    }
    void Screenshot(const std::string& name) {
        const char* dir = std::getenv("LUDO_SCREENSHOT_DIR");
        const std::string file = dir ? std::string(dir) + "/" + name : dir_.File(name);
        ludo_->Step(0.5);  // let the opening animations end
        ASSERT_TRUE(ludo_->Command("screenshot", {{"file", file}})["ok"]);
        EXPECT_TRUE(std::filesystem::exists(file));
    }

    TempDir dir_;
    uint16_t port_ = 0;
    uint16_t httpPort_ = 0;
    std::unique_ptr<ServerProcess> server_;
    Account account_;
    std::unique_ptr<DriverClient> ludo_;
};

TEST_F(CommunityE2ETest, CollectingTheDaysBonusCreditsItOnceAndLeavesANotice) {
    WaitText("header/balanceChip/totalAmountText", "3.00");
    WaitVisible("LoadingIndicator", false);
    Tap("bonusButton");
    WaitText("dayItem (1)/dayText", "1");
    WaitText("dayItem (1)/bonusText", "5 Coins");
    WaitVisible("dayItem (1)/collectObject");
    WaitVisible("dayItem (2)/collectObject", false, 1);
    Tap("dayItem (1)");
    // The server credits day 1's 5 rupees; the panel redraws from the refreshed details.
    WaitText("header/balanceChip/totalAmountText", "8.00");
    WaitVisible("dayItem (1)/collectedObject");
    WaitVisible("dayItem (2)/timerText");
    Screenshot("daily_bonus.png");

    Tap("bonusPanel/card/closeButton");
    WaitVisible("bonusPanel", false);

    Tap("noticeButton");
    WaitContains("personalMessageTemplate (1)/messageText", "Daily bonus collected: day 1");
    WaitText("countText", "2");
    WaitContains("adminMessageTemplate (1)/messageText", "Welcome to Ludo");
    Screenshot("notices.png");
    Tap("personalMessageTemplate (1)");
    WaitContains("detailPanel/card/contentText", "\u20B95.00 added");
    Tap("detailPanel/card/okButton");
    Tap("noticePanel/card/closeButton");
    WaitVisible("noticePanel", false);

    Tap("leaderboardButton");
    WaitVisible("referralMonthNoRecord");
    Tap("currentMonthTab");
    WaitVisible("currentMonthNoRecord");
    Screenshot("leaderboard.png");
    Tap("leaderboardPanel/card/closeButton");

    Tap("referButton");
    WaitVisible("referCodeText");
    const Json code = ludo_->Find("referCodeText");
    ASSERT_FALSE(code["objects"].empty());
    const std::string referralCode = code["objects"][0].value("text", "");
    EXPECT_EQ(referralCode.size(), 8u);
    Tap("whatsappReferButton");
    ludo_->Step(0.2);
    const Json links = ludo_->Command("links")["links"];
    ASSERT_FALSE(links.empty());
    EXPECT_EQ(links.back().get<std::string>(),
              "view:com.whatsapp|https://api.whatsapp.com/send?text=Play Ludo with me! Sign up with my referral code "
              "and we both get a bonus.");
    Screenshot("referral.png");
    Tap("sharingPanel/card/closeButton");

    // A second collection on the same day is refused with a message and moves no money.
    Tap("bonusButton");
    WaitVisible("dayItem (1)/collectedObject");
    Tap("dayItem (2)");
    WaitContains("Toast (1)", "already collected today's bonus");
    WaitVisible("dayItem (1)/collectedObject");
    WaitVisible("dayItem (2)/timerText");
    WaitText("header/balanceChip/totalAmountText", "8.00", 2);
}

}  // namespace
}  // namespace e2e_lobby
