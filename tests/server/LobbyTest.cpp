// The lobby's data over loopback: the user record of "ud" with every field the client reads, the "atd" push
// that follows it (and again when the published tables change), the transaction history, the keep-alive.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/server/ServerFixture.h"

namespace server::test {
namespace {

using gs::ServerOp;
using Json = nlohmann::json;

// Signs a player in and checks what the lobby sends: the "ud" answer, the "atd" push after it, the
// transaction history and the silent keep-alive. Much of the data is JSON packed into string
// fields of a frame, so the tests unpack the string first and then check names, types and values.
// The checks on types are strict because whole and fractional numbers are told apart. The tests
// share one signed-up account but connect their own clients, since the order in which frames
// arrive is part of what is tested.
enum class Kind { String, Int, Double, Bool, Array, Object };

// The two number kinds do not overlap: the parser reads 100 as an integer and 100.0 as a float. A
// money field sent without its decimal point therefore fails as Double.
bool Is(const Json& value, Kind kind) {
    switch (kind) {
        case Kind::String:
            return value.is_string();
        case Kind::Int:
            return value.is_number_integer();
        case Kind::Double:
            return value.is_number_float();
        case Kind::Bool:
            return value.is_boolean();
        case Kind::Array:
            return value.is_array();
        case Kind::Object:
            return value.is_object();
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when a
    // new kind is not handled above.
    return false;
}

Json Parse(const gs::Params& p, const char* key) {
    // A missing key becomes empty text, which parses to a discarded value instead of throwing; the
    // callers' type checks then fail.
    return Json::parse(p.GetUtfString(key).ValueOr(""), nullptr, false);
}

class LobbyTest : public ServerFixture {
  protected:
    void SetUp() override {
        ServerFixture::SetUp();
        account_ = SignUp("9123400001", "lobby@example.com");
    }
    SignedUp account_;
};

TEST_F(LobbyTest, UserRecordCarriesEveryFieldOfTheClientsRecordWithItsType) {
    TestClient client = ConnectAccount(account_);
    auto details = client.Call("ud", {});
    ASSERT_TRUE(details);
    const Json d = Parse(*details, "d");
    ASSERT_TRUE(d.is_object());
    // The list is a minimum: further fields are allowed, and "economy" and "economyNote" are
    // checked separately below.
    const std::vector<std::pair<const char*, Kind>> fields = {
        {"username", Kind::String},
        {"password", Kind::String},
        {"nickName", Kind::String},
        {"email", Kind::String},
        {"number", Kind::String},
        {"deviceType", Kind::String},
        {"deviceId", Kind::String},
        {"avatar", Kind::Int},
        {"lastLoginTime", Kind::String},
        {"signUpDateTime", Kind::String},
        {"bonusCollectTime", Kind::String},
        {"bonusDiff", Kind::Int},
        {"currentDay", Kind::Int},
        {"amount", Kind::Double},
        {"withdrawAmount", Kind::Double},
        {"signUpType", Kind::String},
        {"activeStatus", Kind::Bool},
        {"referralCode", Kind::String},
        {"totalGames", Kind::Int},
        {"gameWon", Kind::Int},
        {"referralBonus", Kind::Double},
        {"winnings", Kind::Double},
        {"fee", Kind::Double},
        {"classicGameWin", Kind::Int},
        {"pointGameWin", Kind::Int},
        {"playerBankDetail", Kind::Object},
        {"playerUpiDetail", Kind::Object},
        {"userUpiDetail", Kind::Object},
        {"userBankDetail", Kind::Object},
        {"referralData", Kind::Array},
        {"referralTransaction", Kind::Array},
        {"gamesTransaction", Kind::Array},
        {"depositTransaction", Kind::Array},
        {"withdrawTransaction", Kind::Array},
        {"isTestUser", Kind::Bool},
        {"isAdminUser", Kind::Bool},
        {"daysCount", Kind::Int},
        {"bonusCollected", Kind::Bool},
        {"bonusCollectedSecondLeft", Kind::Int},
        {"isPanCardVerified", Kind::Bool},
        {"panCardNumber", Kind::String},
        {"panName", Kind::String},
        {"panData", Kind::String},
        {"isAdharCardVerified", Kind::Bool},
    };
    for (const auto& [name, kind] : fields) {
        // Must stop the test, not just note the failure: reading an absent key of a const JSON
        // object is undefined behaviour.
        ASSERT_TRUE(d.contains(name)) << name;
        EXPECT_TRUE(Is(d[name], kind)) << name << " is " << d[name].dump();
    }
    EXPECT_EQ(d["username"], account_.username);
    EXPECT_EQ(d["password"], "") << "the record never carries a password";
    EXPECT_EQ(d["number"], "9123400001");
    EXPECT_EQ(d["email"], "lobby@example.com");
    EXPECT_EQ(d["deviceId"], "device-1");
    EXPECT_EQ(d["deviceType"], "android");
    // India is five and a half hours ahead of UTC, so 05:30 here means the manual clock stands at
    // midnight UTC.
    EXPECT_EQ(d["signUpDateTime"], "2026-01-01 05:30:00") << "the manual clock, in India's time";
    EXPECT_DOUBLE_EQ(d["amount"].get<double>(), 100.0);
    EXPECT_DOUBLE_EQ(d["withdrawAmount"].get<double>(), 0.0);
    EXPECT_EQ(d["referralCode"].get<std::string>().size(), 8u);
    // The detail objects carry their keys before the player has entered anything, with empty or
    // false values.
    EXPECT_EQ(d["userUpiDetail"]["vpa"], "");
    EXPECT_EQ(d["userBankDetail"]["lastest"], false);
    EXPECT_EQ(d["economy"], "play");
    EXPECT_TRUE(d["economyNote"].get<std::string>().starts_with("Play money"));

    const Json bundle = Parse(*details, "bv");
    EXPECT_TRUE(bundle["ludo"].is_number_integer());
    EXPECT_TRUE(bundle["teenPattiVersion"].is_number_integer());
    const Json ladder = Parse(*details, "dld");
    ASSERT_TRUE(ladder["dailylogindata"].is_array());
    // One entry for each configured bonus. Days count from 1, so index 0 holds day 1.
    ASSERT_EQ(ladder["dailylogindata"].size(), GetSettings().dailyBonus.size());
    EXPECT_EQ(ladder["dailylogindata"][0]["day"], 1);
    EXPECT_TRUE(ladder["dailylogindata"][0]["data"].is_number_integer());
    // The fallback is true, so a missing flag fails as well.
    EXPECT_FALSE(details->GetBool("shBo").ValueOr(true));
}

TEST_F(LobbyTest, TablesFollowTheUserRecordInTheClientsFormat) {
    TestClient client = ConnectAccount(account_);
    // Sent with Extension instead of Call so that the answers can be read as plain frames in their
    // order of arrival, which proves that "atd" comes second.
    client.Extension("ud", {});
    auto first = client.WaitFor(ServerOp::ExtensionResponse);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->params.GetUtfString("c").ValueOr(""), "ud");
    auto second = client.WaitFor(ServerOp::ExtensionResponse);
    ASSERT_TRUE(second);
    ASSERT_EQ(second->params.GetUtfString("c").ValueOr(""), "atd");
    // The fallback 0 differs from the expected -1, so an absent field is noticed.
    EXPECT_EQ(second->params.GetInt("r").ValueOr(0), -1);
    // The payload is nested inside the frame. If it were missing, the empty set used instead would
    // fail at the first list.
    const gs::Params atd = second->params.GetParams("p").ValueOr(gs::Params());

    // Pairs the short key of each list with the type name that its tables must carry.
    const std::vector<std::pair<const char*, const char*>> lists = {
        {"cl", "classic"}, {"sc", "score"}, {"qi", "quick"}, {"t", "turbo"}, {"ni", "ninja"}};
    for (const auto& [key, type] : lists) {
        auto list = atd.GetUtfStringArray(key);
        ASSERT_TRUE(list) << key;
        EXPECT_FALSE(list->empty()) << key;
        for (const std::string& text : *list) {
            // Each list element is the JSON text of a single table.
            Json table = Json::parse(text, nullptr, false);
            // Whole amounts must keep their decimal point too: 50.0 passes, 50 does not.
            EXPECT_TRUE(table["boot"].is_number_float()) << text;
            EXPECT_TRUE(table["commission"].is_number_float()) << text;
            EXPECT_EQ(table["type"], type) << text;
            EXPECT_TRUE(table["totalPlayer"] == 2 || table["totalPlayer"] == 4) << text;
            EXPECT_TRUE(table["totalWinPlayer"].is_number_integer()) << text;
        }
    }
    const Json link = Parse(atd, "link");
    for (const char* name : {"youtubeLink", "whatsAppLink", "gameRuleLink", "privacyPolicyLink",
                             "termsAndConditionLink", "contactUsLink"}) {
        EXPECT_TRUE(link[name].is_string()) << name;
    }
    EXPECT_EQ(link["termsAndConditionLink"], GetSettings().termsAndConditionLink);
    const Json limit = Parse(atd, "limit");
    // The limits are whole numbers, while the two commission values after them must be floats.
    for (const char* name : {"minDeposit", "maxDeposit", "minWithdraw", "maxWithdraw"}) {
        EXPECT_TRUE(limit[name].is_number_integer()) << name;
    }
    EXPECT_TRUE(limit["withdrawalCommission"].is_number_float());
    EXPECT_TRUE(limit["withdrawalCommissionAbove"].is_number_float());
    EXPECT_EQ(Parse(atd, "content")["whatsappContent"], GetSettings().whatsappContent);
}

TEST_F(LobbyTest, ChangedTablesArePushedAgainToLobbyUsersOnly) {
    TestClient lobby = ConnectAccount(account_);
    ASSERT_TRUE(lobby.Call("ud", {}));
    // Takes the push that belongs to "ud", so the next "atd" this client sees can only come from
    // Publish.
    ASSERT_TRUE(lobby.WaitExtension("atd"));
    SignedUp other = SignUp("9123400002");
    TestClient signingIn = ConnectAccount(other);  // has not asked for "ud"

    Settings changed = GetSettings();
    // Appended at the end, which is why classic->back() below is the new table; 50.0 and 12.5
    // return as its boot and commission.
    changed.tables[static_cast<int>(TableMode::Classic)].push_back(TableSetting{50.0, 12.5, 2, 1});
    Server().Publish(changed);
    auto pushed = lobby.WaitExtension("atd");
    ASSERT_TRUE(pushed);
    auto classic = pushed->GetUtfStringArray("cl");
    ASSERT_TRUE(classic);
    Json added = Json::parse(classic->back());
    EXPECT_DOUBLE_EQ(added["boot"].get<double>(), 50.0);
    EXPECT_DOUBLE_EQ(added["commission"].get<double>(), 12.5);
    // Syncing first gives a wrongly sent push time to arrive, so the check after it need not wait
    // at all.
    ASSERT_TRUE(signingIn.Sync());
    EXPECT_FALSE(signingIn.WaitExtension("atd", std::chrono::milliseconds(0)));

    // Publishing the same tables again pushes nothing.
    Server().Publish(changed);
    // The settings are the ones already published, so only a server that compares old with new
    // stays silent here.
    ASSERT_TRUE(lobby.Sync());
    EXPECT_FALSE(lobby.WaitExtension("atd", std::chrono::milliseconds(0)));
}

TEST_F(LobbyTest, HistoryListsTheStartingPlayMoneyAsADeposit) {
    TestClient client = ConnectAccount(account_);
    gs::Params ask;
    ask.SetUtfString("u", account_.username);
    auto history = client.Call("getUserTransaction", ask);
    ASSERT_TRUE(history);
    // The three lists must be present though empty: absence stops the test, and a stray entry
    // fails it.
    for (const char* key : {"r", "g", "w"}) {
        auto list = history->GetUtfStringArray(key);
        ASSERT_TRUE(list) << key;
        EXPECT_TRUE(list->empty()) << key;
    }
    auto deposits = history->GetUtfStringArray("d");
    ASSERT_TRUE(deposits);
    // Exactly one row, for money the player never paid in: the sign-up credit is listed among the
    // deposits.
    ASSERT_EQ(deposits->size(), 1u);
    Json row = Json::parse(deposits->front());
    EXPECT_TRUE(row["order_id"].is_string());
    EXPECT_DOUBLE_EQ(row["amount"].get<double>(), 100.0);
    EXPECT_TRUE(row["transaction_id"].is_string());
    // Date and time are separate fields here, but give the same moment as the record's
    // "signUpDateTime".
    EXPECT_EQ(row["date"], "2026-01-01");
    EXPECT_EQ(row["time"], "05:30:00");
    EXPECT_EQ(row["debited"], false);
    EXPECT_EQ(row["type"], "Sign-up bonus");
    EXPECT_EQ(row["status"], "success");
}

TEST_F(LobbyTest, KeepAliveHasNoAnswer) {
    TestClient client = ConnectAccount(account_);
    client.Extension("p", {});
    gs::Params ping;
    ping.SetLong("t", 42);
    // The ping serves as a marker. It is sent after "p", so with frames handled in order its Pong
    // shows that "p" has been dealt with, and an answer to it would already be here.
    client.Send(gs::ClientOp::Ping, ping);
    ASSERT_TRUE(client.WaitFor(ServerOp::Pong));
    EXPECT_FALSE(client.WaitExtension("p", std::chrono::milliseconds(0)));
    EXPECT_FALSE(client.Received(ServerOp::Error, std::chrono::milliseconds(0)));
}

class RealMoneyLobbyTest : public LobbyTest {
  protected:
    // The sign-up in SetUp is the same as before, so the changed balance comes from this setting
    // alone.
    void Customize(Settings& settings) override { settings.realMoney = true; }
};

TEST_F(RealMoneyLobbyTest, RealMoneyGivesNoStartingBalanceAndSaysSo) {
    TestClient client = ConnectAccount(account_);
    auto details = client.Call("ud", {});
    ASSERT_TRUE(details);
    const Json d = Parse(*details, "d");
    // The same sign-up gives 100.0 with play money.
    EXPECT_DOUBLE_EQ(d["amount"].get<double>(), 0.0);
    EXPECT_EQ(d["economy"], "real");
}

}  // namespace
}  // namespace server::test
