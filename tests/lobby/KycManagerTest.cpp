// Identity verification in the lobby: what the three commands carry (nothing for an empty field), the
// popups of each verdict and which dialogs they close, the verified marks of the user record, and
// that identity numbers never reach the log.

#include <gtest/gtest.h>

#include "WalletFixture.h"
#include "account/KycManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace lobby_test {
namespace {

// Types into the verification dialogs, presses their buttons and plays the peer's verdicts,
// checking what is sent and which panels stay open. The path runs from the Aadhaar number
// ("verifyAdh") to its OTP ("verifyAdhOtp"), with the PAN ("verifyPan") on its own. A verdict
// raises a popup, and in most outcomes it is the popup's button that closes or switches dialogs,
// so the tests look at the panels on both sides of that press. The verified marks follow the user
// record, not the verdicts.
class KycManagerTest : public WalletTest {
  protected:
    void SetUp() override {
        WalletTest::SetUp();
        Get<Panel>("kycPanel")->Activate();
    }
    // An empty reason leaves "m" out of the answer altogether, so the panel's fallback text is
    // tested against a missing value and not an empty one.
    gs::Params Verdict(bool ok, const std::string& reason = "") {
        gs::Params p;
        p.SetBool("s", ok);
        if (!reason.empty()) p.SetUtfString("m", reason);
        return p;
    }
};

TEST_F(KycManagerTest, EmptyFieldsSendNothingAndThePanGoesInUpperCase) {
    // Taken as a baseline, so the checks hold whatever was sent while the lobby was opening.
    const size_t aadhaar = SentCount("verifyAdh"), otp = SentCount("verifyAdhOtp"), pan = SentCount("verifyPan");
    Press("adharNumberButton");
    Press("adharOtpButton");
    Press("panNumberButton");
    // The PAN needs both of its fields: with the number filled in and the name empty the button
    // still does nothing.
    Type("panNumberText", "abcpr1234f");
    Press("panNumberButton");  // no name yet
    EXPECT_EQ(SentCount("verifyAdh"), aadhaar);
    EXPECT_EQ(SentCount("verifyAdhOtp"), otp);
    EXPECT_EQ(SentCount("verifyPan"), pan);
    // Empty fields are passed over in silence, without a warning.
    EXPECT_FALSE(Popup::IsShowing());

    Type("panNameText", "asha rao");
    Press("panNumberButton");
    const gs::Params sent = LastSent("verifyPan");
    // The capitals are applied on sending, to the name as well as the number.
    EXPECT_EQ(sent.GetUtfString("num").ValueOr(""), "ABCPR1234F");
    EXPECT_EQ(sent.GetUtfString("name").ValueOr(""), "ASHA RAO");
}

TEST_F(KycManagerTest, TheAadhaarNumberAndOtpAreSentAsTypedAndNeverLogged) {
    // Marks the end of the log before the secrets are typed, so the search below covers the lines
    // written from here on.
    const size_t since = engine::Log::LineCount();
    Type("adharNumberText", "234123412346");
    Press("adharNumberButton");
    EXPECT_EQ(LastSent("verifyAdh").GetUtfString("num").ValueOr(""), "234123412346");
    Type("adharOtpText", "482913");
    Press("adharOtpButton");
    EXPECT_EQ(LastSent("verifyAdhOtp").GetUtfString("num").ValueOr(""), "482913");
    size_t next = 0;
    const std::vector<std::string> lines = engine::Log::Lines(since, &next);
    // With no lines the loop would pass without having examined anything, so some logging has to
    // have taken place.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("234123412346"), std::string::npos) << line;
        EXPECT_EQ(line.find("482913"), std::string::npos) << line;
    }
}

TEST_F(KycManagerTest, AnAcceptedNumberMovesOnToTheOtpAndARefusedOneClosesTheNumberDialog) {
    Get<Panel>("adharNumberPanel")->Activate();
    Answer("verifyAdh", Verdict(true));
    EXPECT_EQ(Popup::current.title, "Success");
    EXPECT_EQ(Popup::current.msg, "OTP has been sent to your adhar link mobile number!");
    // The verdict alone moves nothing; pressing the popup's button swaps the number dialog for the
    // OTP dialog.
    EXPECT_TRUE(PanelOpen("adharNumberPanel"));
    PressPopupButton();
    EXPECT_FALSE(Popup::IsShowing());
    EXPECT_TRUE(PanelOpen("adharOtpPanel"));
    EXPECT_FALSE(PanelOpen("adharNumberPanel"));

    Get<Panel>("adharNumberPanel")->Activate();
    Answer("verifyAdh", Verdict(false, "Please wait a little before asking for another OTP."));
    EXPECT_EQ(Popup::current.title, "Failure");
    // For the number, the server's reason replaces the standard text. The OTP and PAN refusals put
    // it on a second line after the standard text.
    EXPECT_EQ(Popup::current.msg, "Please wait a little before asking for another OTP.");
    PressPopupButton();
    EXPECT_FALSE(PanelOpen("adharNumberPanel"));

    // Without a reason the refusal says the number was rejected.
    Get<Panel>("adharNumberPanel")->Activate();
    Answer("verifyAdh", Verdict(false, ""));
    EXPECT_EQ(Popup::current.msg, "Your Adhar number has been Rejected!");
    PressPopupButton();
}

TEST_F(KycManagerTest, TheOtpVerdictShowsTheServersReasonOnTheLineBelowAndClosesTheOtpDialog) {
    Get<Panel>("adharOtpPanel")->Activate();
    Answer("verifyAdhOtp", Verdict(false, "Wrong OTP. Please try again."));
    EXPECT_EQ(Popup::current.title, "Failure");
    // The space before the line break is part of the expected text, and the comparison is exact.
    EXPECT_EQ(Popup::current.msg, "Your Adhar number has been Rejected! \nWrong OTP. Please try again.");
    PressPopupButton();
    EXPECT_FALSE(PanelOpen("adharOtpPanel"));

    Get<Panel>("adharOtpPanel")->Activate();
    Answer("verifyAdhOtp", Verdict(true));
    EXPECT_EQ(Popup::current.msg, "Your Adhar number has been verified!");
    PressPopupButton();
    EXPECT_FALSE(PanelOpen("adharOtpPanel"));
    // Aadhaar leaves the verification screen open; the marks wait for the record.
    EXPECT_TRUE(PanelOpen("kycPanel"));
    EXPECT_FALSE(Object("adharVerifiedObject")->activeSelf());
}

TEST_F(KycManagerTest, AnAcceptedPanClosesTheVerificationScreenBeforeThePopup) {
    Get<Panel>("panNumberPanel")->Activate();
    Answer("verifyPan", Verdict(false, "The name does not match this PAN."));
    EXPECT_EQ(Popup::current.msg, "Your Pan card number has been Rejected! \nThe name does not match this PAN.");
    // A refusal leaves the verification screen open behind the popup; its button then closes just
    // the PAN dialog, so the user can try again.
    EXPECT_TRUE(PanelOpen("kycPanel"));
    PressPopupButton();
    EXPECT_FALSE(PanelOpen("panNumberPanel"));

    Get<Panel>("panNumberPanel")->Activate();
    Answer("verifyPan", Verdict(true));
    // Checked without pressing the popup's button: acceptance closes both panels by itself, and
    // the popup is still showing afterwards.
    EXPECT_FALSE(PanelOpen("kycPanel"));
    EXPECT_FALSE(PanelOpen("panNumberPanel"));
    EXPECT_TRUE(Popup::IsShowing());
    EXPECT_EQ(Popup::current.title, "Success");
    EXPECT_EQ(Popup::current.msg, "Your Pan card number has been verified!");
}

TEST_F(KycManagerTest, TheMarksAndPanViewsFollowTheUserRecord) {
    // The order makes the Aadhaar mark go on, off and on again, so a mark that could be set but
    // not cleared would fail in the third case.
    const struct { bool adhar, pan; } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        // The number arrives already masked and is displayed as it is. Without a verified PAN both
        // texts are sent empty and must be shown empty.
        ShowRecord({{"isAdharCardVerified", c.adhar},
                    {"isPanCardVerified", c.pan},
                    {"panCardNumber", c.pan ? "XXXXXX234F" : ""},
                    {"panName", c.pan ? "ASHA RAO" : ""}});
        EXPECT_EQ(Object("adharVerifiedObject")->activeSelf(), c.adhar);
        EXPECT_EQ(Object("panVerifiedObject")->activeSelf(), c.pan);
        EXPECT_EQ(TextOf("panNumberTextField"), c.pan ? "XXXXXX234F" : "");
        EXPECT_EQ(TextOf("panNameTextField"), c.pan ? "ASHA RAO" : "");
    }
}

}  // namespace
}  // namespace lobby_test
