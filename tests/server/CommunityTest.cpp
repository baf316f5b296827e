// The lobby's community commands over loopback against the real server: the daily bonus collected once per
// local day with its ledger movement, the monthly rankings read from the ledger (order, ties, months), the
// referral bonus paid once per referred account, and the notices with their read state.

#include <gtest/gtest.h>

#include <cctype>

#include <nlohmann/json.hpp>

#include "server/store/Community.h"
#include "server/store/Ledger.h"
#include "server/zone/Texts.h"
#include "tests/server/ServerFixture.h"

namespace server::test {
namespace {

using Json = nlohmann::json;
// Advance counts in seconds, so Advance(kDay) moves the clock 86400 seconds on and lands on the
// same local time of the next day.
constexpr int64_t kDay = 24 * 3600;

// Reads the player's record through "ud", whose "d" field is JSON sent as text. No answer gives a
// null value and malformed text a discarded one. Reading a number out of either throws, so a
// broken answer fails the test instead of passing as 0.
Json Record(TestClient& client) {
    auto details = client.Call("ud", {});
    if (!details) return Json();
    return Json::parse(details->GetUtfString("d").ValueOr(""), nullptr, false);
}

// Each element of these arrays is a JSON object sent as text and is parsed on its own. A missing
// key and an empty array both come back as an empty vector, so a test that needs rows asserts the
// size before it indexes.
std::vector<Json> Elements(const gs::Params& answer, const char* key) {
    std::vector<Json> out;
    for (const std::string& text : answer.GetUtfStringArray(key).ValueOr(std::vector<std::string>()))
        out.push_back(Json::parse(text, nullptr, false));
    return out;
}

// The helpers take two routes to the same server: commands sent by a TestClient, as the lobby
// sends them, and direct work on the store through WithStore for what a test must set up or check
// behind the commands. Amounts read from the store are in paise, those in the command answers are
// in rupees.
class CommunityTest : public ServerFixture {
  protected:
    // Noon leaves exactly 12 * 3600 = 43200 seconds to local midnight, a figure the daily bonus
    // test counts down. Moving this start also shifts the dates and times expected of the notices.
    void SetUp() override {
        ServerFixture::SetUp();
        // 2026-01-01 00:00 UTC is 05:30 in India: the test day starts at noon local time.
        Advance(int64_t{6} * 3600 + 30 * 60);
    }

    // Winnings paid to the account from a game's pot at the server's current time.
    void PayWinnings(const SignedUp& account, int64_t paise) {
        // The id and the time are fetched before the store call, because AccountId itself goes
        // through WithStore and would otherwise nest one call in another.
        const int64_t id = AccountId(account);
        const int64_t now = Now();
        auto posted = Server().WithStore([id, paise, now](store::Store& s) {
            // The two legs cancel out: for 1000 paise the pot of account 0 goes to -1000 and the
            // player's winnings to +1000. Account 0 is the house side of the movement, so no
            // player's balance pays for it.
            store::Movement win{
                store::TxnKind::GameWin,
                id,
                "game",
                "success",
                {store::Leg{0, store::Purse::Pot, -paise}, store::Leg{id, store::Purse::Winnings, paise}}};
            return s.Money().Post(win, now).HasValue();
        });
        // A fatal assertion ends only this helper. The calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(posted);
    }

    // The lookup can fail, or succeed and find nobody, and both give 0. Since 0 is also the id of
    // the house account in the ledger, callers should pass an account that has really signed up.
    int64_t AccountId(const SignedUp& account) {
        auto found =
            Server().WithStore([name = account.username](store::Store& s) { return s.FindAccountByName(name); });
        return found && found->has_value() ? (*found)->id : 0;
    }

    // A sign-up whose form carries another player's referral code; `answer` receives the "su" answer.
    SignedUp SignUpReferred(const std::string& phone, const std::string& code, gs::Params* answer = nullptr) {
        // Code request, phone verification and the sign-up form all run on this one connection, in
        // that order. The phone is part of the device name, so every referred player comes from a
        // different device.
        TestClient client = ConnectAnonymous("device-" + phone);
        gs::Params ask = LoginKind(GetSettings());
        ask.SetUtfString("ph", phone);
        EXPECT_TRUE(client.Call("otp", ask));
        gs::Params verify = LoginKind(GetSettings());
        verify.SetUtfString("u", phone).SetUtfString("otp", LastOtp(phone));
        auto verified = client.Call("phoneVerification", verify);
        // The username is not chosen here: the server hands it out in the verification answer, and
        // the form below has to send the same one back.
        const std::string username =
            Json::parse(verified ? verified->GetUtfString("d").ValueOr("") : "", nullptr, false).value("username", "");
        gs::Params form;
        form.SetUtfString("username", username)
            .SetUtfString("nickname", "Friend")
            .SetUtfString("email", phone + "@example.com")
            .SetUtfString("referral", code)
            .SetUtfString("state", "Goa");
        auto done = client.Call("su", form);
        // A caller that passes `answer` wants to inspect the outcome itself, perhaps a refusal, so
        // success is demanded only when it is null. If no answer came at all, the caller gets
        // empty parameters.
        if (answer != nullptr) {
            *answer = done.value_or(gs::Params());
        } else {
            EXPECT_TRUE(done && done->GetBool("s").ValueOr(false));
        }
        // After a refused form the username is still the one from the verification, while the
        // token is empty unless the answer carried one.
        return SignedUp{username, done ? done->GetUtfString("tk").ValueOr("") : "", phone};
    }
    // Automatic sign-in naming a referral code, as the first-run referral panel sends it.
    void SignInWithCode(const SignedUp& account, const std::string& code) {
        // The token from the sign-up serves as the password, and the connection is a new one from
        // a device of its own.
        TestClient again = ConnectAnonymous("device-code-" + account.phone);
        gs::Params login = LoginKind(GetSettings());
        login.SetUtfString("u", account.username)
            .SetUtfString("p", account.token)
            .SetUtfString("n", "")
            .SetUtfString("e", "")
            .SetUtfString("ref", code);
        auto answer = again.Call("l", login);
        // The sign-in has to succeed even when the code is refused: a bad code must not lock the
        // player out. Tests of refused codes therefore look at balances and notices, not at this
        // answer.
        ASSERT_TRUE(answer && answer->GetBool("s").ValueOr(false));
    }
    // Returns the deposit purse in paise straight from the ledger, so it needs no open session and
    // compares exactly with settings such as referralBonusPaise. A failed read falls back to
    // default balances.
    int64_t DepositOf(const SignedUp& account) {
        return Server().WithStore([id = AccountId(account)](store::Store& s) {
            return s.Money().BalancesOf(id).ValueOr({}).deposit;
        });
    }
    // Returns at most ten messages. The tests take front() as the latest one, even when several
    // notices were written without the clock moving in between.
    std::vector<std::string> NoticesOf(const SignedUp& account) {
        auto notices = Server().WithStore(
            [id = AccountId(account)](store::Store& s) { return store::NoticesOf(s.Db(), id, 10); });
        std::vector<std::string> texts;
        for (const auto& n : notices.ValueOr({})) texts.push_back(n.message);
        return texts;
    }
};

TEST_F(CommunityTest, TheDaysBonusIsCreditedOnceAndTheNextDayBringsTheNextDay) {
    const SignedUp player = SignUp("9123410001");
    TestClient client = ConnectAccount(player);
    // Taken before anything is collected, so the later checks hold whatever balance a new account
    // starts with.
    const double start = Record(client)["amount"].get<double>();
    const auto& ladder = GetSettings().dailyBonus;
    // The test reads ladder[0] and ladder[1], so the settings must hold at least two days.
    ASSERT_GE(ladder.size(), 2u);

    auto first = client.Call("cb", {});
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->GetBool("s").ValueOr(false));
    EXPECT_EQ(first->GetInt("day").ValueOr(0), 1);
    auto again = client.Call("cb", {});
    ASSERT_TRUE(again);
    // The fallback is the opposite of the expected value: if the field were missing, ValueOr would
    // give true and the check would fail. The tests here use this pattern throughout.
    EXPECT_FALSE(again->GetBool("s").ValueOr(true));
    EXPECT_EQ(again->GetUtfString("m").ValueOr(""), "You have already collected today's bonus. Come back tomorrow!");

    Json d = Record(client);
    // The refused second attempt must leave no trace, so the balance has grown by exactly one
    // bonus.
    EXPECT_DOUBLE_EQ(d["amount"].get<double>(), start + ladder[0].bonus);
    EXPECT_EQ(d["daysCount"], 1);
    EXPECT_EQ(d["bonusCollected"], true);
    EXPECT_EQ(d["bonusCollectedSecondLeft"], 12 * 3600);  // until local midnight

    // Still the same local day just before midnight; the next day the second bonus is due.
    Advance(12 * 3600 - 1);
    // The clock stands at 23:59:59 local time, the last second of the day on which the bonus was
    // taken.
    EXPECT_FALSE(client.Call("cb", {})->GetBool("s").ValueOr(true));
    // This second brings local midnight, which is 18:30 UTC on the same UTC date. A server that
    // counted UTC days would still refuse the bonus here.
    Advance(1);
    // The record has to show the bonus as due before the player collects it, so the change of day
    // is worked out when the record is read and does not wait for the next "cb".
    d = Record(client);
    EXPECT_EQ(d["bonusCollected"], false);
    auto second = client.Call("cb", {});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetInt("day").ValueOr(0), 2);
    d = Record(client);
    EXPECT_DOUBLE_EQ(d["amount"].get<double>(), start + ladder[0].bonus + ladder[1].bonus);
    EXPECT_EQ(d["daysCount"], 2);
}

TEST_F(CommunityTest, AfterTheLastDayTheLadderStartsAgainAtDayOne) {
    const SignedUp player = SignUp("9123410002");
    TestClient client = ConnectAccount(player);
    const int days = static_cast<int>(GetSettings().dailyBonus.size());
    // One collection per local day with no day left out, so the day number must climb by one each
    // time up to the length of the ladder.
    for (int day = 1; day <= days; ++day) {
        auto collected = client.Call("cb", {});
        ASSERT_TRUE(collected && collected->GetBool("s").ValueOr(false)) << "day " << day;
        EXPECT_EQ(collected->GetInt("day").ValueOr(0), day);
        // Advancing after the collection means the loop ends on the day after the last bonus. The
        // record read next therefore already shows the new round.
        Advance(kDay);
    }
    EXPECT_EQ(Record(client)["daysCount"], 0);  // the finished ladder shows day 1 due again
    auto restart = client.Call("cb", {});
    ASSERT_TRUE(restart);
    EXPECT_EQ(restart->GetInt("day").ValueOr(0), 1);
    EXPECT_EQ(Record(client)["daysCount"], 1);
}

TEST_F(CommunityTest, RankingsOrderByAmountThenByWhoGotThereFirst) {
    // Bala signs up before Chitra but reaches the shared total after her. Ordering ties by account
    // would put Bala first, so the expected result shows that time decides.
    const SignedUp asha = SignUp("9123410011"), bala = SignUp("9123410012"), chitra = SignUp("9123410013"),
                   dev = SignUp("9123410014");
    // January (last month): only Dev. February: Asha 50, Chitra 30 (reached first), Bala 30 (reached later).
    PayWinnings(dev, 1000);
    // From noon on 1 January this leads to noon on 1 February, which turns Dev's winnings into
    // last month's.
    Advance(31 * kDay);
    PayWinnings(asha, 2000);
    PayWinnings(chitra, 3000);
    Advance(60);
    PayWinnings(bala, 1000);
    Advance(60);
    // Bala's 1000 and 2000 paise add up to Chitra's 3000, but only two minutes after she had them.
    // Asha's 2000 and 3000 make 5000, the highest total, so the late moment of her second win does
    // not matter.
    PayWinnings(bala, 2000);
    PayWinnings(asha, 3000);

    // Session tokens last thirty days: a player who signed up this month looks.
    const SignedUp viewer = SignUp("9123410015");
    TestClient client = ConnectAccount(viewer);
    auto board = client.Call("lb", {});
    ASSERT_TRUE(board);
    const std::vector<Json> current = Elements(*board, "currentMonth");
    // Three rows: Dev won only in January and the viewer has won nothing, so neither appears in
    // the current month.
    ASSERT_EQ(current.size(), 3u);
    // The names end in the last four digits of the phones: 0011 is Asha, 0013 Chitra and 0012
    // Bala.
    EXPECT_EQ(current[0]["nickName"], "Player 0011");
    EXPECT_EQ(current[1]["nickName"], "Player 0013");
    EXPECT_EQ(current[2]["nickName"], "Player 0012");
    EXPECT_DOUBLE_EQ(current[0]["currentMonthWinning"].get<double>(), 50.0);
    EXPECT_DOUBLE_EQ(current[1]["currentMonthWinning"].get<double>(), 30.0);
    EXPECT_DOUBLE_EQ(current[2]["currentMonthWinning"].get<double>(), 30.0);
    EXPECT_EQ(current[0]["username"], asha.username);
    const std::vector<Json> last = Elements(*board, "lastMonth");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0]["username"], dev.username);
    EXPECT_DOUBLE_EQ(last[0]["lastMonthWinning"].get<double>(), 10.0);
    // A row carries the figures of both months, whichever list it stands in. Dev's row has 10
    // rupees for January and an explicit 0 for February.
    EXPECT_DOUBLE_EQ(last[0]["currentMonthWinning"].get<double>(), 0.0);
    // Nobody was referred in this test, and game winnings must not feed the referral lists.
    EXPECT_TRUE(Elements(*board, "referralMonth").empty());
    EXPECT_TRUE(Elements(*board, "referrallast").empty());
}

TEST_F(CommunityTest, TestAndAdminAccountsAreLeftOutOfTheRankings) {
    const SignedUp player = SignUp("9123410041"), tester = SignUp("9123410042"), admin = SignUp("9123410043");
    // The loop holds pointers to the two accounts, so comparing addresses tells which flag to set.
    for (const SignedUp* internal : {&tester, &admin}) {
        const char* column = internal == &tester ? "is_test" : "is_admin";
        const bool marked = Server().WithStore([name = internal->username, column](store::Store& s) {
            // A column name cannot be bound as an SQL parameter, so it is joined in from one of
            // the two literals above. The username is bound as a value.
            auto update = s.Db().Prepare(std::string("UPDATE accounts SET ") + column + " = 1 WHERE username = ?1");
            return update && update->Bind(1, name).Run().HasValue();
        });
        ASSERT_TRUE(marked);
    }
    // Both internal accounts win far more than the player. If either were counted it would stand
    // above the 500 paise row and the list would be longer than one.
    PayWinnings(player, 500);
    PayWinnings(tester, 9000);
    PayWinnings(admin, 8000);
    TestClient client = ConnectAccount(player);
    auto board = client.Call("lb", {});
    ASSERT_TRUE(board);
    const std::vector<Json> current = Elements(*board, "currentMonth");
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0]["username"], player.username);
}

TEST_F(CommunityTest, AReferralPaysTheReferrerOnceWithANoticeAndRanksThem) {
    const SignedUp host = SignUp("9123410021");
    TestClient client = ConnectAccount(host);
    // Read before the friend signs up, so that the difference to the later record is the referral
    // bonus alone.
    const Json before = Record(client);
    const std::string code = before["referralCode"];
    ASSERT_FALSE(code.empty());
    const SignedUp friendAccount = SignUpReferred("9123410022", code);
    ASSERT_FALSE(friendAccount.username.empty());

    // The friend names the code again at a later automatic sign-in: nothing more is paid.
    {
        TestClient again = ConnectAnonymous("device-again");
        gs::Params login = LoginKind(GetSettings());
        login.SetUtfString("u", friendAccount.username)
            .SetUtfString("p", friendAccount.token)
            .SetUtfString("n", "")
            .SetUtfString("e", "")
            .SetUtfString("ref", code);
        auto answer = again.Call("l", login);
        ASSERT_TRUE(answer);
    }
    // The setting is in paise and the record in rupees, so 1000 paise become 10.0.
    const double bonus = static_cast<double>(GetSettings().referralBonusPaise) / 100.0;
    const Json after = Record(client);
    // The friend named the code twice, at sign-up and at sign-in. Paying for both would show twice
    // the bonus here.
    EXPECT_DOUBLE_EQ(after["amount"].get<double>(), before["amount"].get<double>() + bonus);
    EXPECT_DOUBLE_EQ(after["referralBonus"].get<double>(), bonus);

    auto board = client.Call("lb", {});
    ASSERT_TRUE(board);
    const std::vector<Json> referrals = Elements(*board, "referralMonth");
    // The host enters the referral ranking through the bonus alone, without having won a game.
    ASSERT_EQ(referrals.size(), 1u);
    EXPECT_EQ(referrals[0]["username"], host.username);
    EXPECT_DOUBLE_EQ(referrals[0]["referralBonus"].get<double>(), bonus);

    auto notices = client.Call("gam", {});
    ASSERT_TRUE(notices);
    const std::vector<Json> personal = Elements(*notices, "um");
    // One notice for two uses of the code: the repeated one must not write another message to the
    // referrer.
    ASSERT_EQ(personal.size(), 1u);
    // The amount is spelled out here, unlike the checks above that follow the settings. Changing
    // the default referral bonus from 1000 paise means changing this text too.
    EXPECT_EQ(personal[0]["message"],
              "A friend signed up with your referral code: \u20B910.00 added to your "
              "deposit balance.");
}

TEST_F(CommunityTest, NoticesListPersonalAndOperatorMessagesAndRememberThatTheyWereRead) {
    const SignedUp player = SignUp("9123410031");
    TestClient client = ConnectAccount(player);
    auto empty = client.Call("gam", {});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(Elements(*empty, "um").empty());
    // The fallback of -1 keeps a missing count from passing as "nothing unread".
    EXPECT_EQ(empty->GetInt("nu").ValueOr(-1), 0);
    const std::vector<Json> operatorMessages = Elements(*empty, "am");
    ASSERT_EQ(operatorMessages.size(), GetSettings().operatorNotices.size());
    ASSERT_FALSE(operatorMessages.empty());
    EXPECT_EQ(operatorMessages[0]["message"], GetSettings().operatorNotices[0].message);
    EXPECT_EQ(operatorMessages[0]["date"], GetSettings().operatorNotices[0].date);

    // Two bonuses a day apart give two personal notices with different dates, which makes their
    // order visible.
    ASSERT_TRUE(client.Call("cb", {}));
    Advance(kDay);
    ASSERT_TRUE(client.Call("cb", {}));
    auto first = client.Call("gam", {});
    ASSERT_TRUE(first);
    const std::vector<Json> personal = Elements(*first, "um");
    ASSERT_EQ(personal.size(), 2u);
    // Newest first, with the local date and time of India.
    EXPECT_EQ(personal[0]["message"], "Daily bonus collected: day 2, \u20B910.00 added to your deposit balance.");
    EXPECT_EQ(personal[0]["date"], "2026-01-02");
    // The clock reads 06:30 UTC on 2 January, and adding 5:30 gives noon. A notice stamped in UTC
    // would show 06:30:00.
    EXPECT_EQ(personal[0]["time"], "12:00:00");
    // The list shows each notice as it stood before this call. Fetching it is what marks the
    // notices as read, so the next call reports 0 unread and read = true.
    EXPECT_EQ(personal[0]["read"], false);
    EXPECT_EQ(first->GetInt("nu").ValueOr(-1), 2);

    auto second = client.Call("gam", {});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetInt("nu").ValueOr(-1), 0);
    EXPECT_EQ(Elements(*second, "um")[0]["read"], true);
}

// A plain TEST, since reading the settings text needs no server.
TEST(CommunitySettingsTest, OperatorNoticesReferralBonusAndRankingSizeAreRead) {
    auto settings = ParseSettings(R"(
[referral]
bonus_paise = 2500
[leaderboard]
size = 7
[notices]
operator = [ { date = "2026-02-01", time = "09:00:00", message = "Cup on Sunday" } ]
)");
    ASSERT_TRUE(settings) << settings.Error();
    EXPECT_EQ(settings->referralBonusPaise, 2500);
    EXPECT_EQ(settings->leaderboardSize, 7);
    ASSERT_EQ(settings->operatorNotices.size(), 1u);
    EXPECT_EQ(settings->operatorNotices[0].message, "Cup on Sunday");
    EXPECT_EQ(settings->operatorNotices[0].time, "09:00:00");

    // The error names the full path with the index of the entry, here 0 for the first notice, so
    // an operator can find the faulty one in a longer list.
    auto noText = ParseSettings("[notices]\noperator = [ { date = \"2026-02-01\" } ]\n");
    ASSERT_FALSE(noText);
    EXPECT_EQ(noText.Error(), "notices.operator[0].message: is required");
    // Zero lies just under the lower bound of 1, so this case covers the small end of the range.
    auto tooLong = ParseSettings("[leaderboard]\nsize = 0\n");
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.Error(), "leaderboard.size: must be between 1 and 500");
}

TEST_F(CommunityTest, AnonymousSessionsCannotUseTheCommunityCommands) {
    TestClient guest = ConnectAnonymous("device-guest");
    for (const char* cmd : {"lb", "cb", "gam"}) {
        auto answer = guest.Call(cmd, {});
        // An anonymous session gets an answer that says no, not silence, so a client waiting for
        // the reply is not left hanging.
        ASSERT_TRUE(answer) << cmd;
        EXPECT_FALSE(answer->GetBool("s").ValueOr(true)) << cmd;
    }
}

TEST_F(CommunityTest, ACodeInAnotherCaseWithBlanksIsTakenAndTheNewPlayerGetsTheJoiningBonus) {
    const SignedUp host = SignUp("9123410041");
    TestClient client = ConnectAccount(host);
    const std::string code = Record(client)["referralCode"];
    const int64_t hostBefore = DepositOf(host);
    // A code ABCD1234 would be typed as " abcd 1234 ", with blanks in front, in the middle and at
    // the end. The split needs a code of at least four characters, as substr(4) throws on a
    // shorter one.
    std::string typed = " " + code.substr(0, 4) + " " + code.substr(4) + " ";
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold.
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const SignedUp joiner = SignUpReferred("9123410042", typed);
    EXPECT_EQ(DepositOf(host), hostBefore + GetSettings().referralBonusPaise);
    // A new account starts with startingBalancePaise, and the joining bonus comes on top in the
    // same deposit purse.
    EXPECT_EQ(DepositOf(joiner), GetSettings().startingBalancePaise + GetSettings().joinerBonusPaise);
    ASSERT_FALSE(NoticesOf(joiner).empty());
    EXPECT_EQ(NoticesOf(joiner).front(), zone::JoinerNoticeText(GetSettings().joinerBonusPaise));
    // The joining bonus is the promotions budget's, not issued play money.
    auto promotions = Server().WithStore([](store::Store& s) { return s.Money().BalanceOf(0, store::Purse::Promotions); });
    // The house purse goes negative by exactly what was given away. The referrer's bonus is not
    // charged to it, otherwise the figure would be lower still.
    EXPECT_EQ(promotions.ValueOr(0), -GetSettings().joinerBonusPaise);
    // Named again at a sign-in: nothing more for either.
    SignInWithCode(joiner, code);
    EXPECT_EQ(DepositOf(joiner), GetSettings().startingBalancePaise + GetSettings().joinerBonusPaise);
    EXPECT_EQ(DepositOf(host), hostBefore + GetSettings().referralBonusPaise);
}

TEST_F(CommunityTest, AnUnknownCodeIsRefusedAtSignUpWithAMessage) {
    gs::Params answer;
    // Passing `answer` tells the helper that a refusal is acceptable. An unknown code stops the
    // sign-up itself, while at a sign-in it only leads to a notice.
    SignUpReferred("9123410051", "NOSUCHCODE", &answer);
    EXPECT_FALSE(answer.GetBool("s").ValueOr(true));
    EXPECT_EQ(answer.GetUtfString("m").ValueOr(""), zone::text::kReferralUnknown);
}

TEST_F(CommunityTest, AMutualReferralAnOwnCodeAndALateCodeAreRefusedAndExplained) {
    const SignedUp first = SignUp("9123410061");
    TestClient firstClient = ConnectAccount(first);
    const std::string firstCode = Record(firstClient)["referralCode"];
    // Closed so that the player has no session open when SignInWithCode signs the same account in
    // again.
    firstClient.Close();
    const SignedUp second = SignUpReferred("9123410062", firstCode);
    TestClient secondClient = ConnectAccount(second);
    const std::string secondCode = Record(secondClient)["referralCode"];
    secondClient.Close();
    // Taken after the second player's sign-up, so the bonuses that this rightful referral paid are
    // already included.
    const int64_t firstBefore = DepositOf(first), secondBefore = DepositOf(second);

    // Back to one's own referrer: the first player names the second's code.
    SignInWithCode(first, secondCode);
    EXPECT_EQ(DepositOf(first), firstBefore);
    EXPECT_EQ(DepositOf(second), secondBefore);
    // The first player already has a notice about the bonus for the second, so the refusal must
    // come before it in the list.
    EXPECT_EQ(NoticesOf(first).front(), zone::ReferralRefusedText(store::ReferralOutcome::Mutual));

    const SignedUp third = SignUp("9123410063");
    // The first three characters of a real code: blanks are forgiven, but the rest has to match as
    // a whole and not merely as a beginning.
    SignInWithCode(third, " " + secondCode.substr(0, 3));  // no such code
    EXPECT_EQ(NoticesOf(third).front(), zone::ReferralRefusedText(store::ReferralOutcome::Unknown));
    // An empty code must pass as an ordinary sign-in, which the helper asserts itself.
    SignInWithCode(third, "");
    TestClient thirdClient = ConnectAccount(third);
    const std::string thirdCode = Record(thirdClient)["referralCode"];
    thirdClient.Close();
    SignInWithCode(third, thirdCode);
    EXPECT_EQ(NoticesOf(third).front(), zone::ReferralRefusedText(store::ReferralOutcome::Own));

    // An account past the window takes no code.
    Advance(int64_t{GetSettings().referralWindowDays} * 24 * 3600);
    // The clock has moved by exactly the window since the third player signed up, so an account
    // whose age equals the window is already too late. The sign-up token must still be valid at
    // that age for the sign-in to work.
    const int64_t thirdBefore = DepositOf(third);
    // The second player's code is valid and belongs to someone else, which leaves the elapsed time
    // as the only reason to refuse it.
    SignInWithCode(third, secondCode);
    EXPECT_EQ(DepositOf(third), thirdBefore);
    EXPECT_EQ(DepositOf(second), secondBefore);
    EXPECT_EQ(NoticesOf(third).front(), zone::ReferralRefusedText(store::ReferralOutcome::TooLate));
}

}  // namespace
}  // namespace server::test
