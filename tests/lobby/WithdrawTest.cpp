// The withdrawal panel of the lobby: which screen the entry opens, the client's checks before "wa" in
// their order, the fee of the typed amount, the limits and saved payout details it shows, and what the
// answers to "wa", "aUpi", "aBank" and "tdsInfo" do.

#include <gtest/gtest.h>

#include "WalletFixture.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Text.h"
#include "services/LoadingIndicator.h"
#include "wallet/TdsInfoItem.h"
#include "wallet/Withdraw.h"

namespace lobby_test {
namespace {

using nlohmann::json;

// Drives the withdrawal form by storing a user record, typing into fields and invoking buttons,
// then checks the popup, the open panels and the frames the peer received. ShowRecord sets what
// the user has verified and saved, and Answer plays the server's reply to a command. Requests and
// replies are mostly tested apart, so some tests put up a loader or open a panel by hand to see
// the reply take it away. Popup::current and the pending loader are shared state that lasts from
// one case to the next, so the loops reset them where a leftover could decide a check.
json Upi() { return {{"vpa", "asha@okbank"}, {"vpaHolderName", "Asha Rao"}}; }
json Bank() { return {{"accountNumber", "123456789012"}, {"ifscCode", "SBIN0001234"}, {"bankHolderName", "Asha"}}; }

class WithdrawTest : public WalletTest {
  protected:
    // The limits and fees are static, and are set after the login and the lobby so that the tests
    // begin from these values: 100 to 5000, with fees of 1.5 and 2.5.
    void SetUp() override {
        WalletTest::SetUp();
        UserStats::minWithdraw = 100;
        UserStats::maxWithdraw = 5000;
        UserStats::withdrawalCommission = 1.5;
        UserStats::withdrawalCommissionAboveThousand = 2.5;
    }
    Withdraw* withdraw() { return Get<Withdraw>("Withdraw"); }
    // The wallet page's deposit balance is also named "amountText"; the form's field is taken from
    // the panel itself.
    engine::InputField* Field(const std::string& name) {
        return name == "amountText" ? withdraw()->amountText : Get<engine::InputField>(name);
    }
    // Goes through Field, unlike the base fixture's Type, so that "amountText" reaches the form's
    // own input.
    void TypeInto(const std::string& name, const std::string& text) {
        engine::InputField* field = Field(name);
        ASSERT_NE(field, nullptr) << name;
        field->SetText(text);
    }
};

TEST_F(WithdrawTest, TheEntryOpensTheFormForAVerifiedUserAndTheVerificationScreenOtherwise) {
    struct Case {
        bool adhar, pan;
        const char* opens;
        const char* staysClosed;
    };
    // Either flag alone is enough for the form; with both false the verification screen opens
    // instead.
    for (const Case& c :
         {Case{false, false, "kycPanel", "withdrawPanel"}, Case{false, true, "withdrawPanel", "kycPanel"},
          Case{true, false, "withdrawPanel", "kycPanel"}}) {
        ShowRecord({{"isAdharCardVerified", c.adhar}, {"isPanCardVerified", c.pan}});
        Press("openWithdrawButton");
        EXPECT_TRUE(PanelOpen(c.opens)) << c.adhar << c.pan;
        EXPECT_FALSE(PanelOpen(c.staysClosed)) << c.adhar << c.pan;
        // Without this, the kycPanel opened by the first case would still be open in the second,
        // which expects it closed.
        Get<Panel>(c.opens)->Deactivate(false);
    }
}

TEST_F(WithdrawTest, ClientChecksComeInOrderAndOnlyAPassingRequestIsSent) {
    struct Case {
        const char* amount;
        json upi, bank;
        bool chooseUpi;
        const char* warning;  // null: "wa" is sent
    };
    // The refused cases run from an empty amount through an unreadable one and one out of range to
    // missing details, first for both methods and then for the chosen one. The last two pass at
    // the edges: 100 equals the minimum, and 5000.75 is accepted against a maximum of 5000 while
    // 5001 is not.
    const Case cases[] = {
        {"", Upi(), Bank(), true, "Enter amount"},
        {".", Upi(), Bank(), true, "Enter a valid amount"},
        {"99", Upi(), Bank(), true, "Amount should be in between min and max limit!"},
        {"5001", Upi(), Bank(), true, "Amount should be in between min and max limit!"},
        {"200", json::object(), json::object(), true, "Verify your Bank or UPI"},
        {"200", Upi(), json::object(), false, "Select withdraw method!"},
        {"200", json::object(), Bank(), true, "Select withdraw method!"},
        {"100", Upi(), json::object(), true, nullptr},
        {"5000.75", json::object(), Bank(), false, nullptr},
    };
    // Running count of "wa" requests. A refused case must leave it as it is, and a passing one
    // must raise it by exactly one, which the ++sent below follows. SentCount syncs with the peer
    // first, so a request still on its way is counted.
    size_t sent = SentCount("wa");
    for (const Case& c : cases) {
        ShowRecord({{"isPanCardVerified", true}, {"userUpiDetail", c.upi}, {"userBankDetail", c.bank}});
        withdraw()->OnUpiOpen(c.chooseUpi);
        TypeInto("amountText", c.amount);
        // The two out-of-range cases expect the same text, so a popup left by the first could
        // satisfy the second.
        ClearPopup();
        Press("withdrawButton");
        if (c.warning) {
            EXPECT_EQ(Popup::current.title, "Warning") << c.amount;
            EXPECT_EQ(Popup::current.msg, c.warning) << c.amount;
            EXPECT_EQ(SentCount("wa"), sent) << c.amount;
            continue;
        }
        EXPECT_TRUE(LoadingIndicator::StaticInstance()->IsPending("w"));
        EXPECT_EQ(SentCount("wa"), ++sent) << c.amount;
        const gs::Params request = LastSent("wa");
        // The fallback is the opposite of the expected value, so a request without "isUpi" fails
        // here instead of matching by default.
        EXPECT_EQ(request.GetBool("isUpi").ValueOr(!c.chooseUpi), c.chooseUpi);
        EXPECT_DOUBLE_EQ(request.GetDouble("amount").ValueOr(0), std::stod(c.amount));
        // No answer to "wa" is pushed in this test, so the loader has to be removed by hand before
        // the next case.
        LoadingIndicator::StaticInstance()->AutoRemoveLoader();
    }
}

TEST_F(WithdrawTest, EachRequestCarriesAnIdOfItsOwn) {
    ShowRecord({{"isPanCardVerified", true}, {"userUpiDetail", Upi()}});
    withdraw()->OnUpiOpen(true);
    TypeInto("amountText", "150");
    Press("withdrawButton");
    // Read before the second press, because LastSent returns the newest request. A missing id
    // becomes an empty string, which the checks below refuse.
    const std::string first = LastSent("wa").GetUtfString("rid").ValueOr("");
    Press("withdrawButton");
    const std::string second = LastSent("wa").GetUtfString("rid").ValueOr("");
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(second.empty());
    EXPECT_NE(first, second);
}

TEST_F(WithdrawTest, TheFeeViewFollowsTheTypedAmountAndTheLimitsComeFromTheServer) {
    // The view shows the fee rate itself, not a share of the amount: 1000 gives "1.5". The higher
    // rate starts just above 1000, as 1000.5 shows. An amount of 20 still gets a rate though it is
    // below the minimum, and text that is no number gives "0".
    EXPECT_EQ(TextOf("finalAmountText"), "0");
    const std::pair<const char*, const char*> cases[] = {
        {"1000", "1.5"}, {"1000.5", "2.5"}, {"20", "1.5"}, {"", "0"}, {"abc", "0"}};
    for (const auto& [amount, fee] : cases) {
        TypeInto("amountText", amount);
        EXPECT_EQ(TextOf("finalAmountText"), fee) << amount;
    }

    // The limits arrive as a JSON string inside the "limit" parameter. The two fee labels print
    // two decimals, so 1 becomes "1.00", while the limits print as whole numbers.
    gs::Params atd;
    atd.SetUtfString("limit", R"({"minDeposit":10,"maxDeposit":10000,"minWithdraw":150,"maxWithdraw":7000,)"
                              R"("withdrawalCommission":1,"withdrawalCommissionAbove":2.25})");
    Answer("atd", atd);
    EXPECT_EQ(TextOf("withdrawalFeeText"), "1.00");
    EXPECT_EQ(TextOf("withdrawalFeeAboveText"), "2.25");
    EXPECT_EQ(TextOf("minWithdrawalText"), "150");
    EXPECT_EQ(TextOf("maxWithdrawalText"), "7000");
}

TEST_F(WithdrawTest, SavedDetailsReplaceTheAddButtons) {
    ShowRecord({{"userUpiDetail", Upi()}});
    EXPECT_TRUE(Object("upiObject")->activeSelf());
    EXPECT_FALSE(Object("addUpiButtonObject")->activeSelf());
    EXPECT_EQ(TextOf("userUpiId"), "asha@okbank");
    EXPECT_EQ(TextOf("userUpiUsername"), "Asha Rao");
    EXPECT_FALSE(Object("bankObject")->activeSelf());
    EXPECT_TRUE(Object("addBankButtonObject")->activeSelf());

    // This record names bank details alone, so the UPI view shown for the previous record must
    // disappear again.
    ShowRecord({{"userBankDetail", Bank()}});
    EXPECT_FALSE(Object("upiObject")->activeSelf());
    EXPECT_TRUE(Object("bankObject")->activeSelf());
    EXPECT_EQ(TextOf("userbankAccount"), "123456789012");
    EXPECT_EQ(TextOf("userbankIFSCode"), "SBIN0001234");
    EXPECT_EQ(TextOf("userbankName"), "Asha");
}

TEST_F(WithdrawTest, ASuccessfulWithdrawalShowsTheMessageClosesTheFormAndEmptiesItButTheConfirmation) {
    ShowRecord({{"isPanCardVerified", true}});
    Press("openWithdrawButton");
    for (const char* field : {"amountText", "upiIdText", "upiHolderNameText", "accoutNumText", "confirmAccoutNumText",
                              "IFSCCodeText", "holderNameText"})
        TypeInto(field, "123");
    gs::Params refused;
    refused.SetBool("s", false).SetUtfString("m", "Too little in your winnings.");
    // No request was sent here, so the loader is put up by hand under "w", the key that the answer
    // must clear.
    LoadingIndicator::StaticInstance()->AddProccess("w", "HIDDEN");
    Answer("wa", refused);
    EXPECT_EQ(Popup::current.title, "Warning");
    EXPECT_EQ(Popup::current.msg, "Too little in your winnings.");
    EXPECT_FALSE(LoadingIndicator::StaticInstance()->IsPending("w"));
    // A refusal keeps the form open with its text, so the user can correct the amount and try
    // again.
    EXPECT_TRUE(PanelOpen("withdrawPanel"));
    EXPECT_EQ(Field("amountText")->text(), "123");

    gs::Params paid;
    paid.SetBool("s", true).SetUtfString("m", "Withdrawal of \u20B9123.00 successful.");
    Answer("wa", paid);
    EXPECT_EQ(Popup::current.msg, "Withdrawal of \u20B9123.00 successful.");
    EXPECT_FALSE(PanelOpen("withdrawPanel"));
    for (const char* field :
         {"amountText", "upiIdText", "upiHolderNameText", "accoutNumText", "IFSCCodeText", "holderNameText"})
        EXPECT_EQ(Field(field)->text(), "") << field;
    // Of the seven fields filled above, this is the one that keeps its text after a successful
    // withdrawal.
    EXPECT_EQ(Get<engine::InputField>("confirmAccoutNumText")->text(), "123");
}

TEST_F(WithdrawTest, AddingAUpiIdOrABankAccountSendsTheFieldsAndReportsTheVerdict) {
    Type("upiIdText", "asha@okbank");
    Type("upiHolderNameText", "Asha Rao");
    // Opened by hand, so that the check after the answer can see a successful verdict close it.
    Get<Panel>("upiPanel")->Activate();
    Press("addUpiButton");
    EXPECT_TRUE(LoadingIndicator::StaticInstance()->IsPending("w"));
    const gs::Params upi = LastSent("aUpi");
    EXPECT_EQ(upi.GetUtfString("uId").ValueOr(""), "asha@okbank");
    EXPECT_EQ(upi.GetUtfString("uN").ValueOr(""), "Asha Rao");
    // This answer has no "m", so the success text comes from the client. The bank refusal further
    // down brings its own message, which is shown under the same "Update" title while its panel
    // stays open.
    gs::Params ok;
    ok.SetBool("s", true);
    Answer("aUpi", ok);
    EXPECT_FALSE(LoadingIndicator::StaticInstance()->busy());
    EXPECT_FALSE(PanelOpen("upiPanel"));
    EXPECT_EQ(Popup::current.title, "Update");
    EXPECT_EQ(Popup::current.msg, "Upi Verification successful!");
    EXPECT_EQ(Popup::current.btnsActionText, std::vector<std::string>{"OK"});

    // A confirmation that differs stops the request.
    Type("accoutNumText", "123456789012");
    // Differs from the account number in the last digit alone.
    Type("confirmAccoutNumText", "123456789013");
    Type("IFSCCodeText", "SBIN0001234");
    Type("holderNameText", "Asha Rao");
    const size_t before = SentCount("aBank");
    Press("verifyBankButton");
    EXPECT_EQ(Popup::current.msg, "Account numbers do not match");
    EXPECT_EQ(SentCount("aBank"), before);
    Type("confirmAccoutNumText", "123456789012");
    Get<Panel>("bankPanel")->Activate();
    Press("verifyBankButton");
    const gs::Params bank = LastSent("aBank");
    EXPECT_EQ(bank.GetUtfString("bac").ValueOr(""), "123456789012");
    EXPECT_EQ(bank.GetUtfString("ifsc").ValueOr(""), "SBIN0001234");
    EXPECT_EQ(bank.GetUtfString("uN").ValueOr(""), "Asha Rao");
    gs::Params refused;
    refused.SetBool("s", false).SetUtfString("m", "Enter a valid IFSC code (like SBIN0001234).");
    Answer("aBank", refused);
    EXPECT_TRUE(PanelOpen("bankPanel"));
    EXPECT_EQ(Popup::current.title, "Update");
    EXPECT_EQ(Popup::current.msg, "Enter a valid IFSC code (like SBIN0001234).");
}

TEST_F(WithdrawTest, TheTaxSummaryListsFiveRowsAndReplacesThemOnTheNextAnswer) {
    Press("tdsInfoButton");
    EXPECT_EQ(LastSent("tdsInfo").Size(), 0u);
    gs::Params answer;
    answer.SetUtfString("d", R"({"tdsPaid":60,"tdsLiability":90.5,"totalDeposit":0,"totalWithdraw":200,)"
                             R"("withdrawableAmount":0})");
    Answer("tdsInfo", answer);
    Answer("tdsInfo", answer);
    engine.Step(kFrame);
    EXPECT_TRUE(PanelOpen("tdsInfoPanel"));
    engine::GameObject* list = Object("tdsInfoParent");
    // One fixed child and five rows. Had the second answer added its rows to those of the first,
    // there would be 11. The step before this lets destroyed rows leave the count.
    ASSERT_EQ(list->childCount(), 6u);
    // A value of 0 still gets its row. Whole numbers print without decimals, while 90.5 keeps its
    // fraction.
    const std::pair<const char*, const char*> rows[] = {{"TDS Paid", "60"},
                                                        {"TDS Liability", "90.5"},
                                                        {"Total Deposit", "0"},
                                                        {"Total Withdraw", "200"},
                                                        {"Withdraw without TDS", "0"}};
    for (size_t i = 0; i < 5; ++i) {
        auto* item = list->GetChild(i + 1)->GetComponent<TdsInfoItem>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->key(), rows[i].first);
        EXPECT_EQ(item->value(), rows[i].second);
        EXPECT_EQ(item->tdsValueText->text, rows[i].second);
    }
}

}  // namespace
}  // namespace lobby_test
