// The sign-in screen's connection, automatic sign-in, phone sign-in and their answers.

#include <gtest/gtest.h>

#include "platform/engine/KeyValueStore.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Toggle.h"
#include "tests/account/LoginFixture.h"
#include "ui/panels/Panel.h"

namespace account_test {
namespace {

// Runs the sign-in scene against a scripted peer and follows it from connection to lobby. A test
// seeds the store, loads the scene, drives the controls and waits for the request they cause
// before pushing the answer, since an answer sent earlier would reach a screen that has asked
// nothing. Stored values go in before the load, because the scene reads them as it starts. A
// successful sign-in is recognised by a second login frame, this time under the user's name, and
// by the lobby loading; a refused one by its popup and the screen staying put.
engine::KeyValueStore& Store() { return engine::KeyValueStore::Instance(); }

// The stored referral value is 0, so it is the presence of the key, not a positive number, that
// keeps the referral panel closed.
struct FirstRunCase {
    const char* name;
    bool referralStored;
};

class StartTest : public LoginTest, public testing::WithParamInterface<FirstRunCase> {};

TEST_P(StartTest, AStoreWithoutAUserEndsOnThePhonePanelAfterAnAnonymousLogin) {
    // Has to happen before the scene loads: the panel checks below run straight after the load,
    // without a frame in between.
    if (GetParam().referralStored) Store().SetInt(StoreKeys::kReferral, 0);
    engine.LoadScene("Login");
    EXPECT_TRUE(Busy());  // the process "reconnect" while the routine runs
    EXPECT_TRUE(Visible("phoneNumberPanel"));
    EXPECT_FALSE(Visible("otpPanel"));
    EXPECT_FALSE(Visible("signUpPanel"));
    EXPECT_EQ(Visible("referralPanel"), !GetParam().referralStored);
    auto* login = engine.FindObjectOfType<LoginManager>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->deviceId, kDevice);
    EXPECT_EQ(engine.FindObject("stateDropDown", true)->GetComponent<engine::Dropdown>()->options.size(), 23u);

    ASSERT_TRUE(StepUntil([&] { return ServerLink::loggedIn(); }));
    EXPECT_TRUE(Busy());  // two more seconds before the routine ends
    ASSERT_TRUE(StepUntil([&] { return !login->connectionRoutineRunning(); }));
    EXPECT_FALSE(Busy());
    // One login is the whole expectation here: without a stored user nothing follows the login
    // under the device id. A second entry would mean that an automatic sign-in had started.
    const auto logins = Logins(1);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].params.GetUtfString("un").ValueOr(""), kDevice);
    // The fallback "?" tells a missing password from an empty one; with "" as the fallback both
    // would pass.
    EXPECT_EQ(logins[0].params.GetUtfString("pw").ValueOr("?"), "");
    // Gives an unwanted "l" request a second to reach the peer, so that the empty list below means
    // it was not sent rather than not yet sent.
    engine.Advance(1);
    EXPECT_TRUE(Requests("l").empty());
    EXPECT_FALSE(Popup::IsShowing());
    EXPECT_TRUE(Visible("phoneNumberPanel"));
    EXPECT_EQ(lobbyLoads, 0);
}

// The generator turns the case's name into the test's suffix, so names must be unique and hold
// only characters GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(FirstRun, StartTest,
                         testing::Values(FirstRunCase{"ReferralPanelOffered", false},
                                         FirstRunCase{"ReferralAlreadyEntered", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers the silent path: the stored name and token go out in "l", the answer brings a fresh
// token, and the connection then moves from the device id to the user.
TEST_F(LoginTest, AStoredUserSignsInAutomaticallyWithItsSessionToken) {
    Store().SetString(StoreKeys::kUsername, "LD1000000001");
    Store().SetString(StoreKeys::kSessionToken, "tok-stored");
    Store().SetInt(StoreKeys::kReferral, 0);
    // Set before the scene opens because the request copies it into "ftkn"; the fixture has
    // cleared it during setup.
    UserStats::token = "push-1";
    OpenLogin();
    ASSERT_TRUE(WaitForRequests("l"));
    EXPECT_TRUE(Busy());
    // Copied by value: Requests returns a temporary vector, so a reference to its first element
    // would dangle after this statement.
    const gs::Params l = Requests("l")[0];
    EXPECT_EQ(l.GetUtfString("u").ValueOr(""), "LD1000000001");
    EXPECT_EQ(l.GetUtfString("p").ValueOr(""), "tok-stored");
    EXPECT_EQ(l.GetUtfString("t").ValueOr(""), "phone");
    EXPECT_EQ(l.GetUtfString("v").ValueOr(""), "1.0.0");
    EXPECT_EQ(l.GetUtfString("di").ValueOr(""), kDevice);
    EXPECT_EQ(l.GetUtfString("ftkn").ValueOr(""), "push-1");
    EXPECT_EQ(l.GetUtfString("d").ValueOr(""), "android");
    // Key and value are both read from the current settings, so the check follows the
    // configuration instead of fixing a literal.
    EXPECT_EQ(l.GetUtfString(app::Settings::Current().loginMarkerKey).ValueOr(""),
              app::Settings::Current().loginMarkerValue);
    EXPECT_TRUE(l.Contains("ref"));

    gs::Params ok;
    // The new token differs from the stored one, so the login and store checks below can tell
    // which of the two was used. The user record travels as JSON text inside "d".
    ok.SetBool("s", true).SetUtfString("d", Record("LD1000000001")).SetUtfString("tk", "tok-new");
    Answer("l", ok);
    ASSERT_TRUE(StepUntil([&] { return lobbyLoads == 1; }));
    const auto logins = Logins(2);
    // The first login is the one under the device id, the second the user's own with the token
    // just received. One logout belongs to this change of identity, and the peer must answer it.
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].params.GetUtfString("un").ValueOr(""), "LD1000000001");
    EXPECT_EQ(logins[1].params.GetUtfString("pw").ValueOr(""), "tok-new");
    EXPECT_EQ(WaitForOps(gs::ClientOp::Logout, 1), 1u);
    EXPECT_EQ(Store().GetString(StoreKeys::kSessionToken), "tok-new");
    EXPECT_EQ(Store().GetString(StoreKeys::kUsername), "LD1000000001");
    EXPECT_TRUE(Store().IsSecret(StoreKeys::kSessionToken));
    ASSERT_NE(UserStats::userDetail, nullptr);
    EXPECT_EQ(UserStats::userDetail->nickName, "Asha");
    // Both the token that was sent and the one that came back are looked for, because either could
    // slip into a log line when a request or an answer is written out.
    EXPECT_TRUE(watchdog_test::LogWith("tok-new").empty());
    EXPECT_TRUE(watchdog_test::LogWith("tok-stored").empty());
}

// The flag alone selects the popup: with it the title is "Update" and the text is fixed, without
// it the title is "Warning" and the text is the server's. The link is independent of that choice
// and only decides whether "Ok" opens something.
struct RefusedLoginCase {
    const char* name;
    bool versionFlag;
    const char* link;  // null: the answer has no "link"
    const char* title;
    const char* message;
};

class RefusedAutoLoginTest : public LoginTest, public testing::WithParamInterface<RefusedLoginCase> {};

TEST_P(RefusedAutoLoginTest, ShowsTheUpdateOrTheServersMessageAndOkOpensTheLink) {
    const RefusedLoginCase& c = GetParam();
    Store().SetString(StoreKeys::kUsername, "LD1000000001");
    Store().SetString(StoreKeys::kSessionToken, "tok-stored");
    Store().SetInt(StoreKeys::kReferral, 0);
    OpenLogin();
    ASSERT_TRUE(WaitForRequests("l"));

    // The message is put into every answer, also those with the version flag. The "Update" rows
    // therefore show that the flag takes precedence over the server's text.
    gs::Params refused = Refusal("Your session has expired. Please sign in again.");
    if (c.versionFlag) refused.SetBool("v", true);
    if (c.link) refused.SetUtfString("link", c.link);
    Answer("l", refused);
    EXPECT_FALSE(Busy());
    ASSERT_TRUE(Popup::IsShowing());
    EXPECT_EQ(Popup::current.title, c.title);
    EXPECT_EQ(Popup::current.msg, c.message);
    EXPECT_EQ(Popup::current.btnsActionText, (std::vector<std::string>{"Ok"}));
    PressPopup("Ok");
    EXPECT_FALSE(Popup::IsShowing());
    if (c.link) {
        EXPECT_EQ(engine::Application::openedLinks(), (std::vector<std::string>{c.link}));
    } else {
        EXPECT_TRUE(engine::Application::openedLinks().empty());
    }
    EXPECT_EQ(lobbyLoads, 0);
    // A refusal leaves the connection under the device id as it is; a logout belongs only to a
    // sign-in that succeeded.
    EXPECT_EQ(CountOp(gs::ClientOp::Logout), 0u);
    EXPECT_TRUE(Visible("phoneNumberPanel"));
}

INSTANTIATE_TEST_SUITE_P(Answers, RefusedAutoLoginTest,
                         testing::Values(RefusedLoginCase{"OldVersion", true, "http://127.0.0.1:9980/download",
                                                          "Update", "Download updated version of game."},
                                         RefusedLoginCase{"OldVersionWithoutLink", true, nullptr, "Update",
                                                          "Download updated version of game."},
                                         RefusedLoginCase{"Refused", false, nullptr, "Warning",
                                                          "Your session has expired. Please sign in again."},
                                         RefusedLoginCase{"RefusedWithLink", false, "http://127.0.0.1:9980/help",
                                                          "Warning",
                                                          "Your session has expired. Please sign in again."}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stores the referral key so that the referral panel stays hidden, and no username, so that no
// automatic sign-in gets in the way of the phone panel.
class PhoneSignInTest : public LoginTest {
  protected:
    void SetUp() override {
        LoginTest::SetUp();
        Store().SetInt(StoreKeys::kReferral, 0);
    }
    // Types a number, sends it and answers the "otp" request with success.
    void SendNumber(const std::string& number = "9876543210") {
        Type("phoneNumberText", number);
        Tap("sendPhoneOtpButton");
        // Requests accumulate over the whole test, so the wait is for the running total. Waiting
        // for one request on a second call would succeed at once on the old one. A failed
        // assertion here leaves only this helper, not the calling test.
        ASSERT_TRUE(WaitForRequests("otp", ++otpRequests));
        gs::Params ok;
        ok.SetBool("s", true).SetUtfString("e", "");
        Answer("otp", ok);
        ASSERT_TRUE(Popup::IsShowing());
        EXPECT_EQ(Popup::current.msg, "Otp sent to your phone number.");
        PressPopup("Ok");
    }
    engine::Button* Resend() const { return Object("resendButton")->GetComponent<engine::Button>(); }
    // Counts the requests made through SendNumber. A test that causes an "otp" request in another
    // way must not call SendNumber afterwards without raising this too, or the wait would be
    // satisfied too early.
    size_t otpRequests = 0;
};

TEST_F(PhoneSignInTest, AKnownNumberSignsInWithTheTokenAndIsRemembered) {
    OpenLogin();
    SendNumber();
    const gs::Params otp = Requests("otp")[0];
    EXPECT_EQ(otp.GetUtfString("ph").ValueOr(""), "9876543210");
    EXPECT_EQ(otp.GetUtfString("t").ValueOr(""), "email");  // a fresh screen's login type
    EXPECT_EQ(otp.GetUtfString("di").ValueOr(""), kDevice);
    EXPECT_EQ(otp.GetUtfString("m").ValueOr("?"), "");
    EXPECT_TRUE(otp.Contains(app::Settings::Current().loginMarkerKey));
    EXPECT_FALSE(Visible("phoneNumberPanel"));
    EXPECT_TRUE(Visible("otpPanel"));
    // The wait before another code may be asked for begins with the successful answer, so the
    // button is already disabled when the code panel appears.
    EXPECT_FALSE(Resend()->interactable);

    Type("phoneOtpText", "123456");
    // Despite its name, this button submits the typed code: the request that follows is
    // "phoneVerification".
    Tap("guestButton");
    ASSERT_TRUE(WaitForRequests("phoneVerification"));
    EXPECT_TRUE(Busy());
    const gs::Params verify = Requests("phoneVerification")[0];
    EXPECT_EQ(verify.GetUtfString("u").ValueOr(""), "9876543210");
    EXPECT_EQ(verify.GetUtfString("otp").ValueOr(""), "123456");
    EXPECT_EQ(verify.GetUtfString("t").ValueOr(""), "phone");

    gs::Params ok;
    ok.SetBool("s", true)
        .SetUtfString("d", Record("LD2000000002"))
        .SetBool("newUser", false)
        .SetUtfString("tk", "tok-2");
    Answer("phoneVerification", ok);
    ASSERT_TRUE(StepUntil([&] { return lobbyLoads == 1; }));
    const auto logins = Logins(2);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].params.GetUtfString("un").ValueOr(""), "LD2000000002");
    EXPECT_EQ(logins[1].params.GetUtfString("pw").ValueOr(""), "tok-2");
    EXPECT_EQ(Store().GetString(StoreKeys::kUsername), "LD2000000002");
    EXPECT_EQ(Store().GetString(StoreKeys::kSessionToken), "tok-2");
    // The token has to be in both places: the store keeps it for the next start, and memory serves
    // the running session.
    EXPECT_EQ(SessionToken::Current(), "tok-2");
    EXPECT_TRUE(watchdog_test::LogWith("tok-2").empty());
}

TEST_F(PhoneSignInTest, TheResendWaitRestartsOnASecondOtpAnswer) {
    OpenLogin();
    SendNumber();
    EXPECT_TRUE(Visible("otpPanel"));
    // Half of the wait is used up before the second request, so a countdown that was not restarted
    // would run out well before the one expected here.
    engine.Advance(30);
    EXPECT_FALSE(Resend()->interactable);

    // The resend button is disabled, so the second request is the screen's own operation.
    engine.FindObjectOfType<LoginManager>()->SendPhoneOtp();
    // The total is given directly because this request did not go through SendNumber, whose own
    // counter stays at 1.
    ASSERT_TRUE(WaitForRequests("otp", 2));
    gs::Params ok;
    ok.SetBool("s", true).SetUtfString("e", "");
    Answer("otp", ok);
    // Noted before the popup is pressed, since the press runs a frame. The advance below subtracts
    // the time already spent and so stops half a second before the end: with the second answer at
    // 30 s and a 60 s wait, at 89.5 s.
    const double second = engine.time().time;
    PressPopup("Ok");

    // Sixty seconds after the first answer have passed, but not after the second.
    engine.Advance(LoginManager::kResendSeconds - 0.5 - (engine.time().time - second));
    EXPECT_FALSE(Resend()->interactable);
    // Moves from half a second before the end of the wait to half a second after it, so the two
    // checks enclose the moment the button comes back.
    engine.Advance(1);
    EXPECT_TRUE(Resend()->interactable);
    Tap("resendButton");
    EXPECT_TRUE(WaitForRequests("otp", 3));
}

// Back from the code panel to correct nothing, then "Send OTP" again within the minute: the code
// already sent is the one to enter, so the panel comes back without a request the server would
// refuse as too soon. Another number, or the same one after the minute, asks again.
TEST_F(PhoneSignInTest, SendingTheSameNumberAgainWithinTheWaitReturnsToTheCodePanel) {
    OpenLogin();
    SendNumber();
    ASSERT_TRUE(Visible("otpPanel"));
    // Escape on the code panel leads back to the phone panel; the key is only queued here and
    // takes effect in the frame that follows.
    engine.input().QueueKey(engine::KeyCode::Escape);
    engine.Advance(kFrame);
    ASSERT_TRUE(Visible("phoneNumberPanel"));
    ASSERT_FALSE(Visible("otpPanel"));

    // Tapped directly instead of through SendNumber, which would wait for a request and a popup
    // that must not come this time.
    Tap("sendPhoneOtpButton");
    EXPECT_TRUE(Visible("otpPanel"));
    EXPECT_FALSE(Visible("phoneNumberPanel"));
    EXPECT_FALSE(Popup::IsShowing());
    EXPECT_FALSE(Busy());
    engine.Advance(1);
    EXPECT_EQ(Requests("otp").size(), 1u);

    engine.input().QueueKey(engine::KeyCode::Escape);
    engine.Advance(kFrame);
    ASSERT_TRUE(Visible("phoneNumberPanel"));
    // A different number is asked for at once, although the first number's wait is still running.
    // It is the second request, hence index 1 below.
    SendNumber("9876543211");
    EXPECT_EQ(Requests("otp")[1].GetUtfString("ph").ValueOr(""), "9876543211");

    engine.input().QueueKey(engine::KeyCode::Escape);
    // One advance handles the Escape key and lets the wait run out. The same number must then
    // cause a third request, which SendNumber insists on.
    engine.Advance(LoginManager::kResendSeconds + 1);
    ASSERT_TRUE(Visible("phoneNumberPanel"));
    SendNumber("9876543211");
}

TEST_F(PhoneSignInTest, ARefusedOtpShowsTheMessageAndOkOpensItsLink) {
    OpenLogin();
    // Written out because SendNumber answers with success. The refusal keeps the phone panel open,
    // so the number can be sent again from there.
    Type("phoneNumberText", "9876543210");
    Tap("sendPhoneOtpButton");
    ASSERT_TRUE(WaitForRequests("otp"));
    gs::Params refused = Refusal("Please wait a little before asking for another OTP.");
    refused.SetUtfString("link", "http://127.0.0.1:9980/help");
    Answer("otp", refused);
    EXPECT_FALSE(Busy());
    EXPECT_EQ(Popup::current.msg, "Please wait a little before asking for another OTP.");
    PressPopup("Ok");
    EXPECT_EQ(engine::Application::openedLinks(), (std::vector<std::string>{"http://127.0.0.1:9980/help"}));
    EXPECT_TRUE(Visible("phoneNumberPanel"));
    EXPECT_FALSE(Visible("otpPanel"));
}

TEST_F(PhoneSignInTest, ALostConnectionOffersReconnectWhichRunsTheRoutineAgain) {
    OpenLogin();
    // Index 0 is the connection the scene opened first.
    peer.CloseClient(0);
    ASSERT_TRUE(StepUntil([] { return Popup::IsShowing(); }));
    EXPECT_EQ(Popup::current.title, "Warning");
    EXPECT_EQ(Popup::current.msg, "Lost connection.");
    EXPECT_EQ(Popup::current.btnsActionText, (std::vector<std::string>{"Reconnect"}));
    EXPECT_FALSE(Busy());
    PressPopup("Reconnect");
    EXPECT_FALSE(Popup::IsShowing());
    EXPECT_TRUE(Busy());
    // Being logged in is not enough: the routine stays busy for its closing pause after the login,
    // so both conditions are awaited.
    ASSERT_TRUE(StepUntil([&] { return ServerLink::loggedIn() && !Busy(); }));
    EXPECT_EQ(Logins(2).size(), 2u);
    // The count includes the closed connection: one before the loss and one after. Answer depends
    // on this when it takes the last index as the newest connection.
    EXPECT_EQ(peer.ClientCount(), 2u);
}

TEST_F(PhoneSignInTest, AnUnreachableProbeShowsTheLostConnectionPopup) {
    // The probe does answer, but with an error status, which counts as no connection. The routine
    // then stops before it opens a game-server connection, as the client count shows.
    probe.SetStatus(503);
    engine.LoadScene("Login");
    ASSERT_TRUE(StepUntil([] { return Popup::IsShowing(); }));
    EXPECT_EQ(Popup::current.msg, "Lost connection.");
    EXPECT_FALSE(Busy());
    EXPECT_EQ(peer.ClientCount(), 0u);
}

TEST_F(PhoneSignInTest, AFailedDeviceCheckQuits) {
    // Set before the load, because the check runs during it: the quit request is expected without
    // a single frame having passed.
    device::DeviceIntegrity::SetForceFail(true);
    engine.LoadScene("Login");
    EXPECT_TRUE(engine::Application::quitRequested());
    // Leaves time in which a routine that had started anyway would have connected or shown a
    // popup.
    engine.Advance(1.5);
    EXPECT_EQ(peer.ClientCount(), 0u);
    EXPECT_FALSE(Busy());
    EXPECT_FALSE(Popup::IsShowing());
}

}  // namespace
}  // namespace account_test
