// Identity verification and withdrawals over loopback against the real server: the Aadhaar OTP and the
// PAN check, saving a UPI id and a bank account, and withdrawals paid from the winnings alone with the
// server's fee and TDS, never twice for one request. The fixture checks that the ledger balances after each.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "server/store/Payouts.h"
#include "server/zone/WalletTexts.h"
#include "tests/server/ServerFixture.h"

namespace server::test {
namespace {

using Json = nlohmann::json;
namespace wtext = zone::wtext;

// Passes the check digit; its last four digits, 2346, are what the stored identity record is
// compared with below.
constexpr const char* kAadhaar = "234123412346";

// The record travels as JSON text inside the "d" field. The false argument turns exceptions off,
// so text that doesn't parse gives a discarded value instead of throwing.
Json Record(const gs::Params& p) { return Json::parse(p.GetUtfString("d").ValueOr(""), nullptr, false); }

// Serves both Aadhaar steps, since verifyAdh reads the number and verifyAdhOtp reads the code from
// the same "num" field.
gs::Params Num(const std::string& number) {
    gs::Params p;
    p.SetUtfString("num", number);
    return p;
}

gs::Params Pan(const std::string& pan, const std::string& name) {
    gs::Params p;
    p.SetUtfString("num", pan).SetUtfString("name", name);
    return p;
}

gs::Params Upi(const std::string& id, const std::string& name) {
    gs::Params p;
    p.SetUtfString("uId", id).SetUtfString("uN", name);
    return p;
}

// The holder's name goes under "uN", the same key the UPI form uses.
gs::Params Bank(const std::string& number, const std::string& ifsc, const std::string& name) {
    gs::Params p;
    p.SetUtfString("bac", number).SetUtfString("ifsc", ifsc).SetUtfString("uN", name);
    return p;
}

// The amount is in rupees, while the store's balances are in paise: 1500 here is 150000 there. The
// request id is left out when empty, so a test can also send a withdrawal without one.
gs::Params Withdrawal(double amount, bool upi, const std::string& requestId = "") {
    gs::Params p;
    p.SetBool("isUpi", upi).SetDouble("amount", amount);
    if (!requestId.empty()) p.SetUtfString("rid", requestId);
    return p;
}

// No answer in time, or an answer without "s", counts as not succeeded. Message tells the first
// case apart by its "<no answer>" text.
bool Succeeded(const std::optional<gs::Params>& answer) { return answer && answer->GetBool("s").ValueOr(false); }
std::string Message(const std::optional<gs::Params>& answer) {
    return answer ? answer->GetUtfString("m").ValueOr("") : "<no answer>";
}

// Each test gets a fresh fixture with one signed-up account. Tests act as that user through a
// TestClient and reach behind the server through WithStore, to credit money and to read what the
// ledger really holds.
class WalletTest : public ServerFixture {
  protected:
    // Real money; fee 1% up to ₹1000 and 2% above; TDS 30%; withdrawals of ₹100 to ₹5000.
    void Customize(Settings& s) override {
        s.realMoney = true;
        // Percentages here are whole percents, while the rates passed to FiguresOf are in
        // hundredths: 1 here corresponds to 100 there.
        s.withdrawalCommission = 1;
        s.withdrawalCommissionAbove = 2;
        s.tdsPercent = 30;
        s.minWithdraw = 100;
        s.maxWithdraw = 5000;
    }

    void SetUp() override {
        // The base comes first, because signing up and looking into the store both need a running
        // server.
        ServerFixture::SetUp();
        account_ = SignUp("9123400077");
        auto id = Server().WithStore([name = account_.username](store::Store& s) { return s.FindAccountByName(name); });
        // Two layers are checked: that the store call worked, and that it found an account. The
        // next line dereferences both, and a fatal failure in SetUp keeps the test body from
        // running.
        ASSERT_TRUE(id && id->has_value());
        accountId_ = (*id)->id;
    }

    // Money the user won at a table, credited as the game's prize is.
    void CreditWinnings(int64_t paise) {
        auto posted = Server().WithStore([id = accountId_, paise, now = Now()](store::Store& s) {
            // The two legs cancel out: what the user's winnings gain, account 0 loses from its
            // Issued purse. A one-sided credit would leave the ledger out of balance. The
            // reference is fixed, and no test here credits winnings twice.
            store::Movement m{store::TxnKind::GameWin,
                              id,
                              "game-1",
                              "success",
                              {{0, store::Purse::Issued, -paise}, {id, store::Purse::Winnings, paise}}};
            return s.Money().Post(m, now).HasValue();
        });
        ASSERT_TRUE(posted);
    }

    // Money paid in through the gateway: spendable at tables, never withdrawable.
    void CreditDeposit(int64_t paise) {
        auto posted = Server().WithStore([id = accountId_, paise, now = Now()](store::Store& s) {
            // The other side is the Gateway purse of account 0, the same purse that payouts raise.
            // A test that reads its balance must therefore count deposits as negative.
            store::Movement m{store::TxnKind::Deposit,
                              id,
                              "order-1",
                              "success",
                              {{0, store::Purse::Gateway, -paise}, {id, store::Purse::Deposit, paise}}};
            return s.Money().Post(m, now).HasValue();
        });
        ASSERT_TRUE(posted);
    }

    // EXPECT and a fallback value are used because ASSERT can't be used in a function that returns
    // something.
    store::Balances BalancesNow() {
        auto b = Server().WithStore([id = accountId_](store::Store& s) { return s.Money().BalancesOf(id); });
        EXPECT_TRUE(b);
        return b ? *b : store::Balances{};
    }

    // The house is account 0 in the ledger; the purse selects which of its balances is read.
    int64_t HouseBalance(store::Purse purse) {
        auto b = Server().WithStore([purse](store::Store& s) { return s.Money().BalanceOf(0, purse); });
        EXPECT_TRUE(b);
        return b ? *b : 0;
    }

    // Verified by PAN and with a UPI id saved: ready to withdraw.
    void VerifyAndSaveUpi(TestClient& client) {
        // The fifth letter of the PAN is R, to match the surname RAO.
        ASSERT_TRUE(Succeeded(client.Call("verifyPan", Pan("ABCPR1234F", "ASHA RAO"))));
        // Each successful save is followed by a fresh "ud" record. It is taken here because
        // TestClient keeps skipped frames: left behind, it would answer a later wait for "ud" with
        // an outdated record.
        ASSERT_TRUE(client.WaitExtension("ud"));
        ASSERT_TRUE(Succeeded(client.Call("aUpi", Upi("asha.rao@okbank", "Asha Rao"))));
        ASSERT_TRUE(client.WaitExtension("ud"));
    }

    SignedUp account_;
    // Zero is the house's own account, so this must hold the looked-up id before any helper uses
    // it.
    int64_t accountId_ = 0;
};

TEST_F(WalletTest, AadhaarIsVerifiedByTheOtpSentToTheAccountsMobileAndAWrongOtpIsRefused) {
    TestClient client = ConnectAccount(account_);
    // A code sent before any Aadhaar number was given gets its own message, not the one for a
    // wrong OTP.
    EXPECT_EQ(Message(client.Call("verifyAdhOtp", Num("123456"))), wtext::kAadhaarFirst);
    auto refused = client.Call("verifyAdh", Num("234123412345"));
    EXPECT_FALSE(Succeeded(refused));
    EXPECT_EQ(Message(refused), wtext::kBadAadhaar);

    // Read before the Aadhaar step, so that the comparison below proves a new code was sent and
    // the sign-up code isn't being read again.
    const std::string signUpCode = LastOtp(account_.phone);
    ASSERT_TRUE(Succeeded(client.Call("verifyAdh", Num(kAadhaar))));
    const std::string code = LastOtp(account_.phone);
    ASSERT_EQ(code.size(), 6u);
    ASSERT_NE(code, signUpCode);
    // Six digits that surely differ from the real code, even if that happens to be 000000.
    const std::string wrong = code == "000000" ? "111111" : "000000";

    auto wrongAnswer = client.Call("verifyAdhOtp", Num(wrong));
    EXPECT_FALSE(Succeeded(wrongAnswer));
    EXPECT_EQ(Message(wrongAnswer), "Wrong OTP. Please try again.");
    // The record is asked for and its answer consumed here, so the wait after the right code gets
    // the later record. The wrong try also doesn't use up the code, which still works next.
    EXPECT_FALSE(Record(*client.Call("ud", {}))["isAdharCardVerified"].get<bool>());

    ASSERT_TRUE(Succeeded(client.Call("verifyAdhOtp", Num(code))));
    // The fresh record follows the verdict.
    auto record = client.WaitExtension("ud");
    ASSERT_TRUE(record);
    EXPECT_TRUE(Record(*record)["isAdharCardVerified"].get<bool>());
    EXPECT_FALSE(Record(*record)["isPanCardVerified"].get<bool>());
    // The code is used up.
    EXPECT_FALSE(Succeeded(client.Call("verifyAdhOtp", Num(code))));
    // Only the last four digits are kept.
    auto kyc = Server().WithStore([id = accountId_](store::Store& s) { return store::LoadKyc(s, id); });
    // Read from the store itself, because the client's record is only asked about the verified
    // flag.
    ASSERT_TRUE(kyc);
    EXPECT_EQ(kyc->aadhaarLast4, "2346");
}

TEST_F(WalletTest, PanIsCheckedForItsPatternAndTheSurnameAndTheRecordCarriesItMasked) {
    TestClient client = ConnectAccount(account_);
    // Each refusal has a single cause: a fourth letter other than P, an empty name, then a surname
    // starting with K where the PAN has R. The empty name gets its own message rather than the one
    // for a mismatch.
    EXPECT_EQ(Message(client.Call("verifyPan", Pan("ABCCR1234F", "ASHA RAO"))), wtext::kBadPan);
    EXPECT_EQ(Message(client.Call("verifyPan", Pan("ABCPR1234F", ""))), wtext::kBadName);
    EXPECT_EQ(Message(client.Call("verifyPan", Pan("ABCPR1234F", "ASHA KUMAR"))), wtext::kPanName);

    // Lower case is accepted from the client and stored in capitals, as the record below shows for
    // both the number and the name.
    ASSERT_TRUE(Succeeded(client.Call("verifyPan", Pan("abcpr1234f", "asha rao"))));
    auto record = client.WaitExtension("ud");
    ASSERT_TRUE(record);
    const Json d = Record(*record);
    EXPECT_TRUE(d["isPanCardVerified"].get<bool>());
    EXPECT_EQ(d["panCardNumber"], "XXXXXX234F");
    EXPECT_EQ(d["panName"], "ASHA RAO");
}

TEST_F(WalletTest, PayoutDetailsAreValidatedAndSavedIntoTheRecord) {
    TestClient client = ConnectAccount(account_);
    EXPECT_EQ(Message(client.Call("aUpi", Upi("asha.rao", "Asha Rao"))), wtext::kBadUpi);
    EXPECT_EQ(Message(client.Call("aUpi", Upi("asha.rao@okbank", ""))), wtext::kBadHolder);
    EXPECT_EQ(Message(client.Call("aBank", Bank("1234", "SBIN0001234", "Asha Rao"))), wtext::kBadAccount);
    EXPECT_EQ(Message(client.Call("aBank", Bank("123456789012", "SBIN1001234", "Asha Rao"))), wtext::kBadIfsc);

    // The spaces around the id are trimmed before it is checked and saved; the record below has it
    // without them.
    ASSERT_TRUE(Succeeded(client.Call("aUpi", Upi(" asha.rao@okbank ", "Asha Rao"))));
    // Takes the record that follows the UPI save, so that the next wait returns the one sent after
    // the bank account was saved.
    ASSERT_TRUE(client.WaitExtension("ud"));
    ASSERT_TRUE(Succeeded(client.Call("aBank", Bank("123456789012", "sbin0001234", "Asha Rao"))));
    auto record = client.WaitExtension("ud");
    ASSERT_TRUE(record);
    const Json d = Record(*record);
    EXPECT_EQ(d["userUpiDetail"]["vpa"], "asha.rao@okbank");
    EXPECT_EQ(d["userUpiDetail"]["vpaHolderName"], "Asha Rao");
    // The owner sees the full account number here, unlike the PAN, which the record carries
    // masked.
    EXPECT_EQ(d["userBankDetail"]["accountNumber"], "123456789012");
    EXPECT_EQ(d["userBankDetail"]["ifscCode"], "SBIN0001234");
    EXPECT_EQ(d["userBankDetail"]["bankHolderName"], "Asha Rao");
    EXPECT_NE(d["userBankDetail"]["beneId"], "");
}

TEST_F(WalletTest, AWithdrawalBeforeVerificationOrWithoutADestinationIsRefused) {
    CreditWinnings(50000);
    TestClient client = ConnectAccount(account_);
    ASSERT_TRUE(Succeeded(client.Call("aUpi", Upi("asha.rao@okbank", "Asha Rao"))));
    // The UPI id is already saved and ₹200 is within both the limits and the winnings, so
    // verification is the only thing lacking.
    EXPECT_EQ(Message(client.Call("wa", Withdrawal(200, true))), wtext::kNotVerified);
    ASSERT_TRUE(Succeeded(client.Call("verifyPan", Pan("ABCPR1234F", "ASHA RAO"))));
    // Now verified, but this asks for a bank payout. The saved UPI id is not used in its place.
    EXPECT_EQ(Message(client.Call("wa", Withdrawal(200, false))), wtext::kNoBank);
    EXPECT_EQ(BalancesNow().winnings, 50000);
}

TEST_F(WalletTest, AWithdrawalAboveTheWinningsOrOutsideTheLimitsIsRefusedAndTakesNothing) {
    CreditWinnings(30000);
    CreditDeposit(50000);
    TestClient client = ConnectAccount(account_);
    VerifyAndSaveUpi(client);
    const store::Balances before = BalancesNow();
    ASSERT_EQ(before.Total(), 80000);

    // One paisa above the ₹300 won, yet within the limits and far below the ₹800 total. Only the
    // rule that deposits can't be withdrawn refuses it.
    auto tooMuch = client.Call("wa", Withdrawal(300.01, true));
    EXPECT_FALSE(Succeeded(tooMuch));
    EXPECT_EQ(Message(tooMuch), wtext::kShort);
    EXPECT_EQ(Message(client.Call("wa", Withdrawal(99.99, true))), wtext::kLimits);
    // This is above the winnings too, but the answer names the limits, so they are checked before
    // the balance.
    EXPECT_EQ(Message(client.Call("wa", Withdrawal(5000.01, true))), wtext::kLimits);
    EXPECT_EQ(Message(client.Call("wa", Withdrawal(150.005, true))), wtext::kBadAmount);
    gs::Params noAmount;
    noAmount.SetBool("isUpi", true);
    EXPECT_FALSE(Succeeded(client.Call("wa", noAmount)));

    // The purses are compared one by one, since an equal total could hide money moved from one to
    // the other.
    const store::Balances after = BalancesNow();
    EXPECT_EQ(after.winnings, before.winnings);
    EXPECT_EQ(after.deposit, before.deposit);
}

TEST_F(WalletTest, AWithdrawalPaysTheAmountLessFeeAndTdsAndLeavesTheRestOfTheWinnings) {
    CreditWinnings(200000);  // ₹2000 won, nothing deposited: all of it is net winnings
    TestClient client = ConnectAccount(account_);
    VerifyAndSaveUpi(client);

    // ₹1500: 2% fee (above ₹1000) = ₹30, 30% TDS = ₹450, ₹1020 paid out.
    auto paid = client.Call("wa", Withdrawal(1500, true, "req-1"));
    ASSERT_TRUE(Succeeded(paid)) << Message(paid);
    EXPECT_EQ(Message(paid),
              "Withdrawal of \u20B91500.00 successful. Fee \u20B930.00, TDS \u20B9450.00; \u20B91020.00 sent to "
              "XXXXXXXX@okbank.");
    auto record = client.WaitExtension("ud");
    ASSERT_TRUE(record);
    // In rupees: 2000 won less 1500 withdrawn. The purse loses the full amount, with fee and TDS
    // taken out of it and not added on top.
    EXPECT_DOUBLE_EQ(Record(*record)["withdrawAmount"].get<double>(), 500.0);
    EXPECT_EQ(BalancesNow().winnings, 50000);
    // The three house purses share the withdrawal between them: 45000 + 3000 + 102000 = 150000
    // paise.
    EXPECT_EQ(HouseBalance(store::Purse::Tds), 45000);
    EXPECT_EQ(HouseBalance(store::Purse::Commission), 3000);
    EXPECT_EQ(HouseBalance(store::Purse::Gateway), 102000);

    auto tds = client.Call("tdsInfo", {});
    ASSERT_TRUE(tds);
    const Json t = Record(*tds);
    EXPECT_DOUBLE_EQ(t["tdsPaid"].get<double>(), 450.0);
    EXPECT_DOUBLE_EQ(t["totalWithdraw"].get<double>(), 1500.0);
    EXPECT_DOUBLE_EQ(t["totalDeposit"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(t["tdsLiability"].get<double>(), 150.0);  // 30% of the ₹500 left
    // Zero although ₹500 of winnings remain, and ₹400 of them are withdrawn next. The field is
    // therefore not the balance of the winnings purse.
    EXPECT_DOUBLE_EQ(t["withdrawableAmount"].get<double>(), 0.0);

    // ₹400 by the lower band to the bank: 1% fee ₹4, TDS ₹120.
    ASSERT_TRUE(Succeeded(client.Call("aBank", Bank("123456789012", "SBIN0001234", "Asha Rao"))));
    // The band follows this request alone: ₹400 pays 1% although the two withdrawals together
    // exceed ₹1000. The payout is 400 - 4 - 120 = 276.
    auto second = client.Call("wa", Withdrawal(400, false, "req-2"));
    ASSERT_TRUE(Succeeded(second)) << Message(second);
    EXPECT_EQ(Message(second),
              "Withdrawal of \u20B9400.00 successful. Fee \u20B94.00, TDS \u20B9120.00; \u20B9276.00 sent to "
              "XXXXXXXX9012.");
    EXPECT_EQ(BalancesNow().winnings, 10000);
}

TEST_F(WalletTest, ARepeatedRequestIsAnsweredAgainButPaysOnce) {
    CreditWinnings(100000);
    TestClient client = ConnectAccount(account_);
    VerifyAndSaveUpi(client);
    auto first = client.Call("wa", Withdrawal(300, true, "same-request"));
    ASSERT_TRUE(Succeeded(first)) << Message(first);
    ASSERT_TRUE(client.WaitExtension("ud"));
    // The same request id brings back the first answer word for word, and the winnings stay at
    // 100000 - 30000 = 70000. A client that lost the answer can thus send the request again
    // without paying twice.
    auto again = client.Call("wa", Withdrawal(300, true, "same-request"));
    ASSERT_TRUE(Succeeded(again)) << Message(again);
    EXPECT_EQ(Message(again), Message(first));
    EXPECT_EQ(BalancesNow().winnings, 70000);

    // A new request pays again.
    ASSERT_TRUE(Succeeded(client.Call("wa", Withdrawal(300, true, "next-request"))));
    EXPECT_EQ(BalancesNow().winnings, 40000);
}

class PlayMoneyWalletTest : public WalletTest {
  protected:
    void Customize(Settings& s) override {
        // The base settings come first and one is then changed, so the fees and limits stay those
        // of the other tests.
        WalletTest::Customize(s);
        s.realMoney = false;
    }
};

TEST_F(PlayMoneyWalletTest, PlayMoneyIsNeverWithdrawn) {
    CreditWinnings(50000);
    TestClient client = ConnectAccount(account_);
    VerifyAndSaveUpi(client);
    // The account is verified, has a UPI id and holds enough winnings, so play money is the only
    // reason left to refuse.
    EXPECT_EQ(Message(client.Call("wa", Withdrawal(200, true))), wtext::kPlayMoney);
    EXPECT_EQ(BalancesNow().winnings, 50000);
}

// A fee that takes the whole amount leaves nothing to pay: refused, nothing moves.
class WholeFeeWalletTest : public WalletTest {
  protected:
    void Customize(Settings& s) override {
        WalletTest::Customize(s);
        // Only the rate up to ₹1000 is raised, so a test must stay in that band to meet it.
        s.withdrawalCommission = 100;
    }
};

TEST_F(WholeFeeWalletTest, AWithdrawalThatWouldPayNothingIsRefused) {
    CreditWinnings(50000);
    TestClient client = ConnectAccount(account_);
    VerifyAndSaveUpi(client);
    // The fee on ₹200 is ₹200, which leaves nothing to pay out even before TDS.
    EXPECT_EQ(Message(client.Call("wa", Withdrawal(200, true))), wtext::kTooSmall);
    EXPECT_EQ(BalancesNow().winnings, 50000);
}

// What the database file holds of identity and payout numbers, column by column.
std::vector<std::string> StoredNumbers(store::Store& s) {
    std::vector<std::string> values;
    // Plain SQL reads the columns as they are stored, without the store's own loading functions
    // that would turn them back into readable numbers. Blank values are filtered out, so each
    // result is a number someone saved.
    for (const char* sql : {"SELECT pan_number FROM kyc", "SELECT vpa FROM payout_methods WHERE vpa != ''",
                            "SELECT account_number FROM payout_methods WHERE account_number != ''",
                            "SELECT destination FROM withdrawals"}) {
        auto stmt = s.Db().Prepare(sql);
        // A query that can't be prepared adds nothing, and the exact count in the sealing test
        // then shows the gap.
        if (!stmt) continue;
        while (stmt->Step().ValueOr(false)) values.push_back(stmt->Text(0));
    }
    return values;
}

std::filesystem::perms ModeOf(const std::filesystem::path& path) {
    // The file type is dropped and all mode bits are kept, so a comparison with the owner's bits
    // fails if group or others have any access.
    return std::filesystem::status(path).permissions() & std::filesystem::perms::mask;
}

TEST_F(WalletTest, NumbersAreSealedAtRestAndTheFilesAreOwnerOnly) {
    CreditWinnings(200000);
    TestClient client = ConnectAccount(account_);
    VerifyAndSaveUpi(client);
    ASSERT_TRUE(Succeeded(client.Call("aBank", Bank("123456789012", "SBIN0001234", "Asha Rao"))));
    ASSERT_TRUE(client.WaitExtension("ud"));
    // Needed so that the withdrawals table has a destination to look at.
    ASSERT_TRUE(Succeeded(client.Call("wa", Withdrawal(500, true, "req-seal"))));
    const std::vector<std::string> stored = InStore(StoredNumbers);
    // One value from each query: the PAN, the UPI id, the account number and the withdrawal's
    // destination. Without this count the loop would pass on an empty list.
    ASSERT_EQ(stored.size(), 4u);
    for (const std::string& value : stored) {
        EXPECT_TRUE(value.starts_with("enc1:")) << value;
        // The prefix alone doesn't prove the text was changed, so each value is also searched for
        // the numbers in readable form.
        for (const char* plain : {"ABCPR1234F", "asha.rao@okbank", "123456789012"}) {
            EXPECT_EQ(value.find(plain), std::string::npos);
        }
    }
    using std::filesystem::perms;
    // A directory needs the execute bit to be entered, so the owner has all three bits here but
    // only read and write on the files.
    EXPECT_EQ(ModeOf(dataDir_), perms::owner_all);
    EXPECT_EQ(ModeOf(dataDir_ / "ludo.db"), perms::owner_read | perms::owner_write);
    EXPECT_EQ(ModeOf(dataDir_ / "ludo.key"), perms::owner_read | perms::owner_write);
    // The user record still shows the saved numbers to their owner.
    auto record = client.Call("ud", {});
    ASSERT_TRUE(record);
    const std::string d = record->GetUtfString("d").ValueOr("");
    EXPECT_NE(d.find("asha.rao@okbank"), std::string::npos);
    EXPECT_NE(d.find("123456789012"), std::string::npos);
}

TEST_F(WalletTest, NumbersStoredInPlainTextBeforeAreSealedAtTheNextStartAndStillRead) {
    TestClient client = ConnectAccount(account_);
    VerifyAndSaveUpi(client);
    client.Close();
    // As an older server wrote them.
    ASSERT_TRUE(InStore([id = accountId_](store::Store& s) {
        // Written directly with SQL so that nothing seals the values on the way in. The WHERE
        // clause limits the change to this account.
        auto pan = s.Db().Prepare("UPDATE kyc SET pan_number = 'ABCPR1234F' WHERE account_id = ?1");
        auto upi = s.Db().Prepare("UPDATE payout_methods SET vpa = 'asha.rao@okbank' WHERE account_id = ?1");
        return pan && upi && pan->Bind(1, id).Run() && upi->Bind(1, id).Run();
    }));
    // The sealing happens while the server starts, so the rows just written are converted only by
    // this restart.
    Restart();
    for (const std::string& value : InStore(StoredNumbers)) EXPECT_TRUE(value.starts_with("enc1:")) << value;
    TestClient again = ConnectAccount(account_);
    auto record = again.Call("ud", {});
    ASSERT_TRUE(record);
    EXPECT_NE(record->GetUtfString("d").ValueOr("").find("asha.rao@okbank"), std::string::npos);
    // Under another key the sealed numbers do not open: the server refuses to start rather than lose them.
    again.Close();
    // The running server is stopped and destroyed first, so that only the new one works on this
    // data directory with the changed key.
    server_->Stop();
    server_.reset();
    // Adds the owner's write bit and leaves the others as they are, so that the stream below can
    // replace the key.
    std::filesystem::permissions(dataDir_ / "ludo.key", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    {
        // The block ends the stream's life, which flushes and closes the file before the server
        // reads it.
        std::ofstream key(dataDir_ / "ludo.key", std::ios::trunc);
        key << std::string(64, 'a') << "\n";
    }
    Settings settings = settings_;
    auto refused = zone::LudoServer::Create(settings);
    ASSERT_FALSE(refused);
    // The reason matters as well: a start that failed for something else, such as a setting, must
    // not pass as a refusal over the key.
    EXPECT_NE(refused.Error().find("does not open"), std::string::npos) << refused.Error();
}

}  // namespace
}  // namespace server::test
