// Withdrawing end to end: the real client driven through its automation interface against the real
// server (real-money mode, the repository's fee and TDS settings). The account has won ₹500 at the
// tables; the player verifies the Aadhaar number with the OTP sent to the account's mobile, saves a
// UPI id, withdraws ₹200 and sees the winnings left, then the tax summary.
//
// With LUDO_SCREENSHOT_DIR set, the verification screen and the withdrawal form are saved there as
// kyc.png, aadhaar_otp.png, withdraw.png, wallet_after_withdrawal.png and tds.png.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "LobbyFixture.h"
#include "server/store/Store.h"
#include "tests/support/DriverClient.h"

namespace e2e_lobby {
namespace {

using drivertest::Json;

constexpr const char* kPhone = "9876505678";
constexpr const char* kNickname = "Asha Rao";
constexpr const char* kDevice = "e2e-withdraw-device";
constexpr int64_t kWonPaise = 50000;

// The repository's server settings with real money (no starting purse).
std::string RealMoneyConfig() {
    const std::string play = ServerConfigText(0);
    const std::regex mode(R"(mode\s*=\s*"play")");
    if (!std::regex_search(play, mode)) return "";
    return std::regex_replace(play, mode, "mode = \"real\"", std::regex_constants::format_first_only);
}

std::string LastOtpFor(const std::string& otpFile, const std::string& phone) {
    std::istringstream lines(drivertest::ReadFile(otpFile));
    std::string line, code;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string who, otp;
        if (words >> who >> otp && who == phone) code = otp;
    }
    return code;
}

class WithdrawE2ETest : public LobbyFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartServer(RealMoneyConfig()));
        ASSERT_NO_FATAL_FAILURE(SignUp(kDevice, kPhone, kNickname));
        ASSERT_NO_FATAL_FAILURE(CreditWinnings());
        ASSERT_NO_FATAL_FAILURE(StartClient(kDevice));
        ASSERT_EQ(ludo_->Scene(), "Lobby");
    }

    // The prize of a won game, written into the running server's ledger as a table's prize is.
    void CreditWinnings() {
        auto store = server::store::Store::Open(ServerData() + "/ludo.db");
        ASSERT_TRUE(store) << store.Error().message;
        auto account = (*store)->FindAccountByName(account_.username);
        ASSERT_TRUE(account && account->has_value());
        const int64_t id = (*account)->id;
        using server::store::Purse;
        server::store::Movement prize{server::store::TxnKind::GameWin,
                                      id,
                                      "e2e-game",
                                      "success",
                                      {{0, Purse::Issued, -kWonPaise}, {id, Purse::Winnings, kWonPaise}}};
        ASSERT_TRUE((*store)->Money().Post(prize, 1767225600));
    }

    void Type(const std::string& target, const std::string& text) {
        const Json answer = ludo_->Send({{"cmd", "type"}, {"target", target}, {"text", text}});
        ASSERT_TRUE(answer["ok"]) << "type into " << target << ": " << answer.dump();
    }
    // Waits for the popup with this message and dismisses it with its button.
    void AnswerPopup(const std::string& message, const std::string& button) {
        WaitText("Popup/msgText", message);
        Tap(Json{{"label", button}});
        WaitVisible("Popup", false);
    }
};

TEST_F(WithdrawE2ETest, VerifyAadhaarSaveAUpiIdWithdrawAndSeeTheWinningsLeft) {
    WaitText("nicknameText", kNickname);
    Tap("walletButton");
    WaitText("walletCard/withdrawAmountTextRow/withdrawAmountText", "500.00");

    // Not verified yet: the entry opens the verification screen.
    Tap("openWithdrawButton");
    WaitVisible("kycPanel");
    WaitVisible("adharVerifiedObject", false, 1);
    Screenshot("kyc.png");
    Tap("openAdharButton");
    WaitVisible("adharNumberPanel");
    Type("adharNumberText", "234123412346");
    Tap("adharNumberButton");
    AnswerPopup("OTP has been sent to your adhar link mobile number!", "Ok");
    WaitVisible("adharOtpPanel");
    Screenshot("aadhaar_otp.png");
    const std::string code = LastOtpFor(ServerData() + "/otp.txt", kPhone);
    ASSERT_EQ(code.size(), 6u);
    Type("adharOtpText", code);
    Tap("adharOtpButton");
    AnswerPopup("Your Adhar number has been verified!", "Ok");
    WaitVisible("adharOtpPanel", false);
    WaitVisible("adharVerifiedObject");
    Tap("kycPanel/card/closeButton");
    WaitVisible("kycPanel", false);

    // Verified: the entry opens the withdrawal form; a UPI id is saved and chosen.
    Tap("openWithdrawButton");
    WaitVisible("withdrawPanel");
    WaitText("withdrawPanel/card/winningsRow/withdrawAmountText", "500.00");
    Tap("addUpiButtonObject");
    WaitVisible("upiPanel");
    Type("upiIdText", "asha.rao@okbank");
    Type("upiHolderNameText", kNickname);
    Tap("addUpiButton");
    AnswerPopup("Upi Verification successful!", "OK");
    WaitText("userUpiId", "asha.rao@okbank");
    WaitVisible("addUpiButtonObject", false, 1);
    Tap("upiMethodButton");
    Type("amountText", "200");
    WaitText("finalAmountText", "0", 1);
    Screenshot("withdraw.png");

    // 30% TDS on ₹200 of net winnings, no fee up to ₹1000.
    Tap("withdrawButton");
    AnswerPopup(
        "Withdrawal of \u20B9200.00 successful. Fee \u20B90.00, TDS \u20B960.00; \u20B9140.00 sent to "
        "XXXXXXXX@okbank.",
        "Ok");
    WaitVisible("withdrawPanel", false);
    WaitText("walletCard/withdrawAmountTextRow/withdrawAmountText", "300.00");
    WaitText("walletCard/totalAmountTextRow/totalAmountText", "300.00");
    Screenshot("wallet_after_withdrawal.png");

    Tap("openWithdrawButton");
    WaitVisible("withdrawPanel");
    // The form was emptied after the withdrawal.
    const Json amount = ludo_->Find("amountText");
    ASSERT_FALSE(amount["objects"].empty()) << amount.dump();
    EXPECT_EQ(amount["objects"][0].value("text", "?"), "") << amount.dump();
    Tap("tdsInfoButton");
    WaitVisible("tdsInfoPanel");
    WaitText("tdsInfoItem (1)/tdsKeyText", "TDS Paid");
    WaitText("tdsInfoItem (1)/tdsValueText", "60");
    WaitText("tdsInfoItem (4)/tdsValueText", "200");
    Screenshot("tds.png");
}

}  // namespace
}  // namespace e2e_lobby
