// The reality check in the real lobby scene on a clock the test moves: nothing before the interval, then
// the time played and the session's net result with "Keep playing" and "Take a break"; the interval is
// the server's ("rgi"), and off means never.

#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "services/Popup.h"
#include "util/SessionRecords.h"
#include "wallet/PlayResponsibly.h"
#include "wallet/RealityCheck.h"

namespace lobby_test {
namespace {

class RealityCheckTest : public LobbyTest {
  protected:
    void SetUp() override {
        RealityCheck::now = [this] { return clock_; };
        RealityCheck::ResetSession();
        PlayResponsibly::realityMinutes = 60;
        LobbyTest::SetUp();
        LogIn();
        OpenLobby();
        ShowUserDetails(UserRecord{});
        check_ = Get<RealityCheck>("RealityCheck");
        ASSERT_NE(check_, nullptr);
        Popup::Dismiss();
        EXPECT_FALSE(check_->CheckNow()) << "the session starts with the player's details";
    }
    void TearDown() override {
        RealityCheck::now = nullptr;
        LobbyTest::TearDown();
    }

    double clock_ = 1000;
    RealityCheck* check_ = nullptr;
};

TEST_F(RealityCheckTest, AfterTheIntervalItTellsTheTimePlayedAndTheNetResult) {
    clock_ += 59 * 60;
    EXPECT_FALSE(check_->CheckNow());
    EXPECT_FALSE(Popup::IsShowing());
    UserStats::userDetail->amount += 12.5;  // the session won ₹12.50
    clock_ += 61;
    ASSERT_TRUE(check_->CheckNow());
    EXPECT_EQ(Popup::current.title, "Reality check");
    EXPECT_EQ(Popup::current.msg, "You have played for 1 h 0 min. Net result this session: +\u20B912.50.");
    ASSERT_EQ(Popup::current.btnsActionText.size(), 2u);
    EXPECT_EQ(Popup::current.btnsActionText[0], "Keep playing");
    EXPECT_EQ(Popup::current.btnsActionText[1], "Take a break");
    // The next one comes an interval later.
    Popup::Dismiss();
    clock_ += 30 * 60;
    EXPECT_FALSE(check_->CheckNow());
}

TEST_F(RealityCheckTest, TheServersIntervalCountsAndOffMeansNever) {
    gs::Params info;
    info.SetBool("s", true).SetInt("realityMinutes", 30);
    Push("rgi", info);
    ASSERT_TRUE(StepUntil([] { return PlayResponsibly::realityMinutes == 30; }));
    clock_ += 30 * 60;
    EXPECT_TRUE(check_->CheckNow());
    EXPECT_EQ(Popup::current.msg, "You have played for 30 min. Net result this session: +\u20B90.00.");
    Popup::Dismiss();
    PlayResponsibly::realityMinutes = 0;
    clock_ += 10 * 3600;
    EXPECT_FALSE(check_->CheckNow());
}

}  // namespace
}  // namespace lobby_test
