/*
 * Checks how session records are read from JSON text, along with small lookups for seat counts,
 * the push token and enum names. The reading is lenient about single fields, which fall back to
 * their defaults, but strict about the text as a whole, which must be a JSON object. UserDetail
 * reports a bad text through its return value, whereas the daily login table just comes back
 * empty.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "util/SessionRecords.h"

namespace {

TEST(UserDetailTest, ReadsFieldsByNameAndIgnoresUnknownOnes) {
    UserDetail d;
    ASSERT_TRUE(UserDetail::FromText(R"({"username":"u1001","nickName":"Asha","amount":125.5,"withdrawAmount":40,
        "avatar":3,"isAdminUser":true,"bonusCollectedSecondLeft":86400,"password":"secret","unknownKey":[1,2],
        "userUpiDetail":{"vpa":"asha@upi","lastest":true},"referralData":["a","b"]})",
                                     &d));
    EXPECT_EQ(d.username, "u1001");
    EXPECT_EQ(d.nickName, "Asha");
    EXPECT_DOUBLE_EQ(d.amount, 125.5);
    EXPECT_DOUBLE_EQ(d.withdrawAmount, 40);  // an integer is a valid double
    EXPECT_EQ(d.avatar, 3);
    EXPECT_TRUE(d.isAdminUser);
    EXPECT_EQ(d.bonusCollectedSecondLeft, 86400);
    EXPECT_TRUE(d.password.empty());  // never kept
    EXPECT_TRUE(d.userUpiDetail.HasUpi());
    EXPECT_TRUE(d.userUpiDetail.lastest);
    EXPECT_FALSE(d.userBankDetail.HasBank());
    EXPECT_EQ(d.referralData, (std::vector<std::string>{"a", "b"}));
}

TEST(UserDetailTest, ReplacementLeavesMissingKeysAtTheirDefaults) {
    UserDetail first;
    ASSERT_TRUE(UserDetail::FromText(R"({"username":"u1","amount":50,"nickName":"A"})", &first));
    // Starts as a copy that holds 50 and "A", so the defaults checked below can only come from the
    // read resetting what the new text leaves out.
    UserDetail second = first;
    ASSERT_TRUE(UserDetail::FromText(R"({"username":"u1"})", &second));
    EXPECT_DOUBLE_EQ(second.amount, 0);
    EXPECT_TRUE(second.nickName.empty());
}

TEST(UserDetailTest, WrongTypesAndBadTextLeaveDefaults) {
    UserDetail d;
    // A value of the wrong type is not converted: "7" does not become 7, nor 1 true. The read
    // still succeeds, because one bad field does not spoil the record.
    ASSERT_TRUE(UserDetail::FromText(R"({"avatar":"7","amount":"12","isTestUser":1,"username":5})", &d));
    EXPECT_EQ(d.avatar, 0);
    EXPECT_DOUBLE_EQ(d.amount, 0);
    EXPECT_FALSE(d.isTestUser);
    EXPECT_TRUE(d.username.empty());
    // A value that differs from the default, to tell a record left untouched from one that was
    // reset before the read failed.
    d.username = "kept";
    EXPECT_FALSE(UserDetail::FromText("not json", &d));
    // Valid JSON, but an array and not an object.
    EXPECT_FALSE(UserDetail::FromText("[1,2]", &d));
    EXPECT_EQ(d.username, "kept");
}

TEST(UserDetailTest, EmptyVpaMeansNoUpiDestination) {
    const auto u = WithdrawBankUtil::FromJson(nlohmann::json::parse(R"({"vpaHolderName":"A","beneId":"b1"})"));
    EXPECT_FALSE(u.HasUpi());
}

TEST(SessionRecordsTest, DailyLoginTable) {
    const auto t = LoadDailyLoginData::FromText(R"({"dailylogindata":[{"day":1,"data":5},{"day":2,"data":10}]})");
    ASSERT_EQ(t.dailylogindata.size(), 2u);
    EXPECT_EQ(t.dailylogindata[1].day, 2);
    EXPECT_EQ(t.dailylogindata[1].data, 10);
    EXPECT_TRUE(LoadDailyLoginData::FromText("{").dailylogindata.empty());
}

TEST(SessionRecordsTest, SeatCountsPerUse) {
    struct Case {
        TotalPlayer total;
        int join, result, local;
    };
    for (const Case c :
         {Case{TotalPlayer::TWO, 2, 2, 2}, Case{TotalPlayer::THREE, 4, 2, 3}, Case{TotalPlayer::FOUR, 4, 4, 4}}) {
        EXPECT_EQ(JoinRequestSeats(c.total), c.join);
        EXPECT_EQ(ResultScreenSeats(c.total), c.result);
        EXPECT_EQ(LocalGameSeats(c.total), c.local);
    }
}

TEST(SessionRecordsTest, PushTokenIsSetOnlyOnce) {
    // The token is static and outlives a test, so a value left from elsewhere would make "first"
    // the one that is ignored.
    UserStats::token.clear();
    UserStats::SetTokenOnce("first");
    UserStats::SetTokenOnce("second");
    EXPECT_EQ(UserStats::token, "first");
}

TEST(SessionRecordsTest, ColourNames) {
    TokenColor c = TokenColor::RED;
    EXPECT_TRUE(TokenColorFromName("YELLOW", &c));
    EXPECT_EQ(c, TokenColor::YELLOW);
    // Names match by exact case.
    EXPECT_FALSE(TokenColorFromName("yellow", &c));
    EXPECT_EQ(TokenColorName(TokenColor::GREEN), "GREEN");
    EXPECT_EQ(GameTypeName(GameType::NINJA), "NINJA");
    EXPECT_EQ(LoginTypeName(LoginType::phone), "phone");
    EXPECT_EQ(GameStats::zone, "vizuzerad");
}

}  // namespace
