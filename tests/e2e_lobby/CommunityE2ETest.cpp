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

#include "LobbyFixture.h"
#include "tests/support/DriverClient.h"

namespace e2e_lobby {
namespace {

using drivertest::Json;

constexpr const char* kPhone = "9876505678";
constexpr const char* kNickname = "Meera Das";
constexpr const char* kDevice = "e2e-community-device";
constexpr long kStartingPaise = 300;

class CommunityE2ETest : public LobbyFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartServer(ServerConfigText(kStartingPaise)));
        ASSERT_NO_FATAL_FAILURE(SignUp(kDevice, kPhone, kNickname));
        ASSERT_NO_FATAL_FAILURE(StartClient(kDevice));
    }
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
              "and we both get a bonus. " +
                  referralCode);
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
