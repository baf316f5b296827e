// The sign-in forms: their checks, the sign-up of a new number, the e-mail path and the referral
// panel.

#include <gtest/gtest.h>

#include "platform/engine/KeyValueStore.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Toggle.h"
#include "tests/account/LoginFixture.h"

namespace account_test {
namespace {

// Drives the sign-in forms by typing and tapping and checks both sides of a submit: input the
// client refuses must raise a warning with no request at the peer, accepted input must arrive
// there with the right fields. Accepted forms then get a scripted answer, which leads to the
// lobby, the sign-up form or a message. Tests begin with OpenLogin, since the forms send over the
// connection it waits for. FormTest stores the referral key to keep that panel closed, and the two
// referral tests delete it again before the scene loads.
engine::KeyValueStore& Store() { return engine::KeyValueStore::Instance(); }

class FormTest : public LoginTest {
  protected:
    void SetUp() override {
        LoginTest::SetUp();
        Store().SetInt(StoreKeys::kReferral, 0);
    }
    // Also closes the popup, so that a following step starts without it. The button label is
    // compared exactly, so "ok" and "Ok" are different. A failed ASSERT in here ends just this
    // helper, and the calling test runs on.
    void ExpectWarning(const std::string& message, const std::string& button = "Ok") {
        ASSERT_TRUE(Popup::IsShowing()) << message;
        EXPECT_EQ(Popup::current.title, "Warning");
        EXPECT_EQ(Popup::current.msg, message);
        EXPECT_EQ(Popup::current.btnsActionText, (std::vector<std::string>{button}));
        PressPopup(button);
        EXPECT_FALSE(Popup::IsShowing());
    }
    // Through a new number's verification to the sign-up form.
    void ReachSignUpForm() {
        Type("phoneNumberText", "9876543211");
        Tap("sendPhoneOtpButton");
        ASSERT_TRUE(WaitForRequests("otp"));
        gs::Params sent;
        sent.SetBool("s", true).SetUtfString("e", "");
        Answer("otp", sent);
        PressPopup("Ok");
        Type("phoneOtpText", "654321");
        Tap("guestButton");
        ASSERT_TRUE(WaitForRequests("phoneVerification"));
        gs::Params verified;
        // The answer has no "tk": a new number gets its token with the "su" answer, after the form
        // is filled in.
        verified.SetBool("s", true).SetUtfString("d", Record("LD3000000003")).SetBool("newUser", true);
        Answer("phoneVerification", verified);
        engine.Advance(0.3);  // the form's opening animation
    }
    // The index goes into the dropdown's options: 0 stands for no choice and is refused, 14 is
    // sent as the text Maharashtra.
    void SelectState(int index) { Object("stateDropDown")->GetComponent<engine::Dropdown>()->SetValue(index); }
};

struct PhoneFormCase {
    const char* name;
    const char* number;
    bool termsOn;
    const char* warning;
};

class PhoneFormTest : public FormTest, public testing::WithParamInterface<PhoneFormCase> {};

TEST_P(PhoneFormTest, RefusesBeforeSendingAnything) {
    const PhoneFormCase& c = GetParam();
    OpenLogin();
    Type("phoneNumberText", c.number);
    Object("termsAndConditionToggle")->GetComponent<engine::Toggle>()->SetIsOn(c.termsOn);
    Tap("sendPhoneOtpButton");
    ExpectWarning(c.warning);
    // A request needs some frames to travel to the peer, so its absence means something only after
    // a little time has passed.
    engine.Advance(0.5);
    EXPECT_TRUE(Requests("otp").empty());
    EXPECT_FALSE(Busy());
    EXPECT_TRUE(Visible("phoneNumberPanel"));
}

// Nine and eleven digits lie on either side of the accepted ten. TermsOff uses a valid number so
// that the terms are its sole reason to fail.
INSTANTIATE_TEST_SUITE_P(Checks, PhoneFormTest,
                         testing::Values(PhoneFormCase{"Empty", "", true, "Enter Phone Number"},
                                         PhoneFormCase{"NineDigits", "987654321", true, "Enter valid Number"},
                                         PhoneFormCase{"ElevenDigits", "98765432101", true, "Enter valid Number"},
                                         PhoneFormCase{"TermsOff", "9876543210", false,
                                                       "Confirm terms and condition!"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, TheTestNumberPassesTheLengthCheck) {
    // Changes a copy and sets it before the scene loads. The number has nine digits, the length
    // refused in the NineDigits case, so it can pass only through this setting.
    app::Settings settings = app::Settings::Current();
    settings.testPhoneNumber = "123456789";
    app::Settings::SetCurrent(settings);
    OpenLogin();
    Type("phoneNumberText", "123456789");
    Tap("sendPhoneOtpButton");
    ASSERT_TRUE(WaitForRequests("otp"));
    EXPECT_EQ(Requests("otp")[0].GetUtfString("ph").ValueOr(""), "123456789");
}

TEST_F(FormTest, TheTickShowsBesideACompleteNumber) {
    OpenLogin();
    Type("phoneNumberText", "987654321");
    EXPECT_FALSE(Visible("numberFilledTick"));
    Type("phoneNumberText", "9876543210");
    EXPECT_TRUE(Visible("numberFilledTick"));
    Type("phoneNumberText", "98765");
    EXPECT_FALSE(Visible("numberFilledTick"));
}

TEST_F(FormTest, AnEmptyOtpIsRefused) {
    OpenLogin();
    // Called directly because otpPanel is still closed and Tap requires an active control.
    engine.FindObjectOfType<LoginManager>()->PhoneLogin();
    ExpectWarning("Enter Otp");
    EXPECT_TRUE(Requests("phoneVerification").empty());
}

TEST_F(FormTest, ANewNumberOpensTheSignUpFormWithoutSigningInYet) {
    OpenLogin();
    ReachSignUpForm();
    EXPECT_TRUE(Visible("signUpPanel"));
    EXPECT_FALSE(Visible("phoneNumberPanel"));
    EXPECT_FALSE(Visible("otpPanel"));
    EXPECT_FALSE(Busy());
    // The record from the verification is already kept in memory, but no username is stored and
    // the anonymous login stays, so leaving at this point does not remember the user.
    ASSERT_NE(UserStats::userDetail, nullptr);
    EXPECT_EQ(UserStats::userDetail->username, "LD3000000003");
    EXPECT_EQ(CountOp(gs::ClientOp::Logout), 0u);
    EXPECT_FALSE(Store().HasKey(StoreKeys::kUsername));
    EXPECT_EQ(lobbyLoads, 0);
}

struct SignUpCase {
    const char* name;
    const char* nickname;
    const char* email;
    int state;
    const char* warning;
};

class SignUpCheckTest : public FormTest, public testing::WithParamInterface<SignUpCase> {};

TEST_P(SignUpCheckTest, RefusesWithALowerCaseOk) {
    const SignUpCase& c = GetParam();
    OpenLogin();
    ReachSignUpForm();
    Type("nameText", c.nickname);
    Type("emailText", c.email);
    SelectState(c.state);
    Tap("signUpButton");
    // These local checks label their button "ok", while a refusal from the server, as in
    // ARefusedSignUpShowsTheMessageAndStaysOnTheForm, uses "Ok".
    ExpectWarning(c.warning, "ok");
    engine.Advance(0.5);
    EXPECT_TRUE(Requests("su").empty());
}

// Each case has one thing wrong and the rest valid. The address in BadEmail differs from the
// accepted one only in the missing ".com", and state 0 is the unselected entry.
INSTANTIATE_TEST_SUITE_P(
    Checks, SignUpCheckTest,
    testing::Values(SignUpCase{"NoName", "", "asha@example.com", 3, "Name and email are mandatory fields."},
                    SignUpCase{"NoEmail", "Asha", "", 3, "Name and email are mandatory fields."},
                    SignUpCase{"BadEmail", "Asha", "asha@example", 3, "Please enter valid email!"},
                    SignUpCase{"NoState", "Asha", "asha@example.com", 0, "Please select a State!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, TheSignUpSendsTheFormAsTypedAndSignsInForGood) {
    OpenLogin();
    ReachSignUpForm();
    Type("nameText", "Asha Verma");
    Type("emailText", " asha@example.com");  // a leading blank passes the check and is sent
    Type("referralText", "FRIEND1");
    SelectState(14);
    Tap("signUpButton");
    ASSERT_TRUE(WaitForRequests("su"));
    EXPECT_TRUE(Busy());
    const gs::Params su = Requests("su")[0];
    // The username comes from the verification's record, not from the form, which ties the sign-up
    // to the verified number.
    EXPECT_EQ(su.GetUtfString("username").ValueOr(""), "LD3000000003");
    EXPECT_EQ(su.GetUtfString("nickname").ValueOr(""), "Asha Verma");
    EXPECT_EQ(su.GetUtfString("email").ValueOr(""), " asha@example.com");
    EXPECT_EQ(su.GetUtfString("referral").ValueOr(""), "FRIEND1");
    EXPECT_EQ(su.GetUtfString("state").ValueOr(""), "Maharashtra");

    gs::Params ok;
    ok.SetBool("s", true).SetUtfString("d", Record("LD3000000003")).SetUtfString("tk", "tok-3");
    // The answer's token is used for the second login and stored with the username, so the next
    // start can sign in by itself.
    Answer("su", ok);
    ASSERT_TRUE(StepUntil([&] { return lobbyLoads == 1; }));
    EXPECT_EQ(Store().GetString(StoreKeys::kUsername), "LD3000000003");
    EXPECT_EQ(Store().GetString(StoreKeys::kSessionToken), "tok-3");
    EXPECT_EQ(Logins(2).back().params.GetUtfString("pw").ValueOr(""), "tok-3");
}

TEST_F(FormTest, ARefusedSignUpShowsTheMessageAndStaysOnTheForm) {
    OpenLogin();
    ReachSignUpForm();
    Type("nameText", "Asha");
    Type("emailText", "asha@example.com");
    SelectState(2);
    Tap("signUpButton");
    ASSERT_TRUE(WaitForRequests("su"));
    Answer("su", Refusal("This e-mail address is already in use."));
    ExpectWarning("This e-mail address is already in use.");
    EXPECT_FALSE(Busy());
    EXPECT_TRUE(Visible("signUpPanel"));
    EXPECT_EQ(lobbyLoads, 0);
}

TEST_F(FormTest, TheEmailPathSignsInWithoutRememberingTheUser) {
    OpenLogin();
    Tap("emailPathButton");
    EXPECT_TRUE(Visible("emailLoginPanel"));
    auto* login = engine.FindObjectOfType<LoginManager>();
    login->SendOtp();
    ExpectWarning("Enter email");

    Type("emailLoginText", "asha@example.com");
    Tap("sendOtpButton");
    ASSERT_TRUE(WaitForRequests("sotp"));
    EXPECT_FALSE(Busy());  // the e-mail path shows no busy indicator
    const gs::Params sotp = Requests("sotp")[0];
    EXPECT_EQ(sotp.GetUtfString("e").ValueOr(""), "asha@example.com");
    // Unlike the "otp" request of the phone path, this one must not carry the marker key.
    EXPECT_FALSE(sotp.Contains(app::Settings::Current().loginMarkerKey));
    gs::Params sent;
    sent.SetBool("s", true).SetUtfString("e", "asha@example.com");
    Answer("sotp", sent);
    ExpectWarning("Email has been sent to your email. In case you can't find otp, please check spam folder.");
    auto* send = Object("sendOtpButton")->GetComponent<engine::Button>();
    EXPECT_FALSE(send->interactable);
    // Closing the popup has already used a frame of the wait, which the half-second margin covers:
    // the button is still off just before the limit and on about half a second after it.
    engine.Advance(LoginManager::kEmailResendSeconds - 0.5);
    EXPECT_FALSE(send->interactable);
    engine.Advance(1);
    EXPECT_TRUE(send->interactable);

    login->EmailLogin();
    ExpectWarning("Enter Otp");
    Type("otpText", "111222");
    Tap("emailLoginButton");
    ASSERT_TRUE(WaitForRequests("votp"));
    const gs::Params votp = Requests("votp")[0];
    EXPECT_EQ(votp.GetUtfString("u").ValueOr(""), "asha@example.com");
    EXPECT_EQ(votp.GetUtfString("otp").ValueOr(""), "111222");
    gs::Params ok;
    ok.SetBool("s", true).SetUtfString("d", Record("LD4000000004")).SetUtfString("tk", "tok-4");
    Answer("votp", ok);
    ASSERT_TRUE(StepUntil([&] { return lobbyLoads == 1; }));
    EXPECT_EQ(Logins(2).back().params.GetUtfString("pw").ValueOr(""), "tok-4");
    // Not remembered: the next start does not sign in by itself, and the token stays in memory.
    EXPECT_FALSE(Store().HasKey(StoreKeys::kUsername));
    EXPECT_FALSE(Store().HasKey(StoreKeys::kSessionToken));
    EXPECT_EQ(SessionToken::Current(), "tok-4");
}

TEST_F(FormTest, AReferralCodeIsKeptAndTravelsWithTheNextLogin) {
    // Undoes the key set in SetUp, before the load decides whether to show the panel.
    Store().DeleteKey(StoreKeys::kReferral);
    LoginManager* login = OpenLogin();
    ASSERT_TRUE(Visible("referralPanel"));
    Type("referralCodeField", "FRIEND9");
    Tap("referralButton");
    EXPECT_EQ(UserStats::referralCode, "FRIEND9");
    EXPECT_TRUE(Store().HasKey(StoreKeys::kReferral));
    // The fallback -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Store().GetInt(StoreKeys::kReferral, -1), 0);
    engine.Advance(0.3);
    EXPECT_FALSE(Visible("referralPanel"));
    // No username is stored, so the routine did not sign in by itself; the test starts the login
    // to see the code go out as "ref".
    login->AutoLogin("LD1000000001");
    ASSERT_TRUE(WaitForRequests("l"));
    EXPECT_EQ(Requests("l")[0].GetUtfString("ref").ValueOr(""), "FRIEND9");
}

TEST_F(FormTest, SkippingTheReferralPanelOffersItAgainNextTime) {
    Store().DeleteKey(StoreKeys::kReferral);
    OpenLogin();
    ASSERT_TRUE(Visible("referralPanel"));
    Tap("skipReferralButton");
    engine.Advance(0.3);
    EXPECT_FALSE(Visible("referralPanel"));
    // Skipping stores nothing, and that missing key is what brings the panel back when the scene
    // is loaded again.
    EXPECT_FALSE(Store().HasKey(StoreKeys::kReferral));
    EXPECT_TRUE(UserStats::referralCode.empty());
    engine.LoadScene("Login");
    engine.Advance(0.3);
    EXPECT_TRUE(Visible("referralPanel"));
}

}  // namespace
}  // namespace account_test
