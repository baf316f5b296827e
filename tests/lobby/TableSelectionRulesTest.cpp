// The table-list rules on their own: prizes, number texts, the table record, and which rooms of
// the group "default" count toward a list entry and toward the mode buttons.

#include <gtest/gtest.h>

#include "lobby/LobbyRecords.h"
#include "lobby/TableSelectionRules.h"
#include "util/SessionRecords.h"

namespace {

// One row of the prize table: the boot each seat pays, the number of seats, the commission in
// percent of the pot, and the text expected for the prize.
struct WinCase {
    double boot;
    int seats;
    double commission;
    const char* text;
};

class TableWinTest : public testing::TestWithParam<WinCase> {};

// The prize is boot times seats less the commission: 10 x 4 makes a pot of 40, ten percent of it
// is 4, and 36 is left. The result goes through GeneralNumberText so that one comparison covers
// the arithmetic and the form, for example 10.5 x 2 = 21, less 2.1, giving "18.9".
TEST_P(TableWinTest, ThePotLessTheCommissionInTheGeneralNumberForm) {
    const WinCase& c = GetParam();
    EXPECT_EQ(GeneralNumberText(TableWin(c.boot, c.seats, c.commission)), c.text);
}

// The rows with commission 0 keep the whole pot (25 x 4 = 100). The fractional boots check that
// the binary remainder of such products does not reach the text.
INSTANTIATE_TEST_SUITE_P(Tables, TableWinTest,
                         testing::Values(WinCase{10, 4, 10, "36"}, WinCase{5, 2, 20, "8"}, WinCase{10.5, 2, 10, "18.9"},
                                         WinCase{1, 2, 10, "1.8"}, WinCase{25, 4, 0, "100"},
                                         WinCase{0.1, 2, 0, "0.2"}));

TEST(GeneralNumberTextTest, ShortestFormWithoutTrailingZeros) {
    EXPECT_EQ(GeneralNumberText(10), "10");
    EXPECT_EQ(GeneralNumberText(10.5), "10.5");
    EXPECT_EQ(GeneralNumberText(0.1 + 0.2), "0.3");  // 15 significant digits hide the binary noise
    // Seven digits must stay written out. With the six significant digits that printf's %g uses by
    // default this would turn into 1.23457e+06.
    EXPECT_EQ(GeneralNumberText(1234567), "1234567");
    // Negative zero equals zero but prints as "-0" through the standard formatting, so its sign
    // has to be dropped.
    EXPECT_EQ(GeneralNumberText(-0.0), "0");
}

TEST(CustomTableDetailTest, ReadsTheRecordByKeyAndRefusesText) {
    CustomTableDetail table;
    // The key "other" belongs to no field and must not make the reading fail. ASSERT stops the
    // test here, because the checks below mean nothing on a record that was not filled.
    ASSERT_TRUE(CustomTableDetail::FromText(
        R"({"boot":10.5,"commission":12,"type":"classic","totalPlayer":4,"totalWinPlayer":2,"other":1})", &table));
    EXPECT_EQ(table.boot, 10.5);
    EXPECT_EQ(table.commission, 12);
    EXPECT_EQ(table.type, "classic");
    EXPECT_EQ(table.totalPlayer, 4);
    EXPECT_EQ(table.totalWinPlayer, 2);

    // The boot is preset to 3 so that a refused text which still reset or half filled the record
    // would show up.
    CustomTableDetail untouched;
    untouched.boot = 3;
    EXPECT_FALSE(CustomTableDetail::FromText("not json", &untouched));
    EXPECT_EQ(untouched.boot, 3);
    // This reads into the record that still holds boot 10.5 from the first text. The 0 expected
    // below therefore also shows that an accepted text does not leave earlier values standing.
    ASSERT_TRUE(CustomTableDetail::FromText(R"({"boot":"10"})", &table));
    EXPECT_EQ(table.boot, 0);  // a mistyped key keeps the default
}

// The four flags are positional, in the order score, quick, turbo, ninja, which differs from the
// order of precedence the buckets use. The fee is marked as present here; a room without one is
// written as a bare TableRoom in the cases below.
TableRoom Room(double fee, int seats, bool it, bool iqm, bool tm, bool nm, int users = 1) {
    TableRoom r;
    r.hasEntryFee = true;
    r.entryFee = fee;
    r.totalPlayer = seats;
    r.tournament = it;
    r.quickMode = iqm;
    r.turboMode = tm;
    r.ninjaMode = nm;
    r.userCount = users;
    return r;
}

// At most one mode flag gets set, since each is a comparison with the same mode. CLASSIC sets none
// of them, so a classic entry is recognised by the absence of flags.
EntryKind Entry(GameType mode, int seats, double boot) {
    EntryKind e;
    e.isTour = mode == GameType::SCORE;
    e.isQuickMode = mode == GameType::QUICK;
    e.isTurboMode = mode == GameType::TURBO;
    e.isNinjaMode = mode == GameType::NINJA;
    e.seats = seats;
    e.boot = boot;
    return e;
}

// A room, an entry and whether the room's players count toward that entry. The name becomes part
// of the test's name, so it must be unique within the suite and hold only letters, digits and
// underscores.
struct MatchCase {
    const char* name;
    TableRoom room;
    EntryKind entry;
    bool matches;
};

class RoomMatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(RoomMatchTest, RoomsCountTowardEntriesOfTheirFeeSeatsAndMode) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(RoomMatchesEntry(c.room, c.entry), c.matches);
}

// Fee, seats and all the mode flags have to agree. A room with both the score and the turbo flag
// matches neither entry, because each entry carries just one of them. The last case asks for seats
// 0 and boot 0, so that a room with no fee is not mistaken for one whose fee is zero.
INSTANTIATE_TEST_SUITE_P(
    Rooms, RoomMatchTest,
    testing::Values(
        MatchCase{"Classic", Room(10, 2, false, false, false, false), Entry(GameType::CLASSIC, 2, 10), true},
        MatchCase{"ClassicFour", Room(10, 4, false, false, false, false), Entry(GameType::CLASSIC, 4, 10), true},
        MatchCase{"OtherSeats", Room(10, 4, false, false, false, false), Entry(GameType::CLASSIC, 2, 10), false},
        MatchCase{"FeeIsComparedExactly", Room(10, 2, false, false, false, false), Entry(GameType::CLASSIC, 2, 10.5),
                  false},
        MatchCase{"OtherFee", Room(10.5, 2, false, false, false, false), Entry(GameType::CLASSIC, 2, 10), false},
        MatchCase{"Score", Room(10, 2, true, false, false, false), Entry(GameType::SCORE, 2, 10), true},
        MatchCase{"Quick", Room(10, 2, false, true, false, false), Entry(GameType::QUICK, 2, 10), true},
        MatchCase{"Turbo", Room(10, 2, false, false, true, false), Entry(GameType::TURBO, 2, 10), true},
        MatchCase{"Ninja", Room(10, 2, false, false, false, true), Entry(GameType::NINJA, 2, 10), true},
        MatchCase{"ScoreRoomIsNoClassicTable", Room(10, 2, true, false, false, false), Entry(GameType::CLASSIC, 2, 10),
                  false},
        MatchCase{"ClassicRoomIsNoQuickTable", Room(10, 2, false, false, false, false), Entry(GameType::QUICK, 2, 10),
                  false},
        MatchCase{"TwoFlagsMatchNoScoreEntry", Room(10, 2, true, false, true, false), Entry(GameType::SCORE, 2, 10),
                  false},
        MatchCase{"TwoFlagsMatchNoTurboEntry", Room(10, 2, true, false, true, false), Entry(GameType::TURBO, 2, 10),
                  false},
        MatchCase{"NoFeeNoMatch", TableRoom{}, Entry(GameType::CLASSIC, 0, 0), false}),
    [](const auto& info) { return std::string(info.param.name); });

// A room and the mode total its players are added to. The name has to be unique here too, as it
// names the test.
struct BucketCase {
    const char* name;
    TableRoom room;
    ModeBucket bucket;
};

class BucketTest : public testing::TestWithParam<BucketCase> {};

// Unlike the match with an entry, a room with two flags is not dropped here: the earlier flag in
// the order wins, so turbo with ninja counts as Turbo, and ninja with quick as Ninja.
TEST_P(BucketTest, TheFirstFlagInTheOrderScoreTurboNinjaQuickChoosesTheModeTotal) {
    EXPECT_EQ(BucketOf(GetParam().room), GetParam().bucket);
}

// The seats matter differently by mode. A classic room with three seats falls into the four-player
// total, while score and quick rooms with four seats go to no total at all.
INSTANTIATE_TEST_SUITE_P(
    Rooms, BucketTest,
    testing::Values(BucketCase{"ClassicTwo", Room(1, 2, false, false, false, false), ModeBucket::ClassicTwo},
                    BucketCase{"ClassicFour", Room(1, 4, false, false, false, false), ModeBucket::ClassicFour},
                    BucketCase{"ClassicThree", Room(1, 3, false, false, false, false), ModeBucket::ClassicFour},
                    BucketCase{"Score", Room(1, 2, true, false, false, false), ModeBucket::Point},
                    BucketCase{"ScoreAndTurbo", Room(1, 2, true, false, true, false), ModeBucket::Point},
                    BucketCase{"TurboAndNinja", Room(1, 2, false, false, true, true), ModeBucket::Turbo},
                    BucketCase{"NinjaAndQuick", Room(1, 2, false, true, false, true), ModeBucket::Ninja},
                    BucketCase{"Quick", Room(1, 2, false, true, false, false), ModeBucket::Quick},
                    BucketCase{"QuickFour", Room(1, 4, false, true, false, false), ModeBucket::None},
                    BucketCase{"ScoreFour", Room(1, 4, true, false, false, false), ModeBucket::None}),
    [](const auto& info) { return std::string(info.param.name); });

// A number under a link's key leaves that link empty without spoiling its neighbours, and a text
// that is no JSON yields a record with empty links instead of an error.
TEST(LobbyRecordsTest, LinksLimitsAndContentReadByKey) {
    const LoadLink link = LoadLink::FromText(R"({"whatsAppLink":"https://wa.me/1","gameRuleLink":7})");
    EXPECT_EQ(link.whatsAppLink, "https://wa.me/1");
    EXPECT_EQ(link.gameRuleLink, "");
    EXPECT_EQ(LoadLink::FromText("oops").youtubeLink, "");

    // The two raw strings are adjacent literals that the compiler joins, so the reader gets one
    // JSON object; the comma between the halves sits at the end of the first.
    const LoadLimitData limit =
        LoadLimitData::FromText(R"({"minDeposit":10,"maxDeposit":500,"minWithdraw":100,"maxWithdraw":900,)"
                                R"("withdrawalCommission":1,"withdrawalCommissionAbove":2.5})");
    EXPECT_EQ(limit.minDeposit, 10);
    EXPECT_EQ(limit.maxDeposit, 500);
    EXPECT_EQ(limit.minWithdraw, 100);
    EXPECT_EQ(limit.maxWithdraw, 900);
    EXPECT_EQ(limit.withdrawalCommission, 1);
    EXPECT_EQ(limit.withdrawalCommissionAbove, 2.5);

    // "[]" is valid JSON but not an object. It must be refused like broken text, and the content
    // read earlier must survive the refusal.
    LoadContent content;
    content.whatsappContent = "old";
    EXPECT_FALSE(LoadContent::FromText("[]", &content));
    EXPECT_EQ(content.whatsappContent, "old");
    ASSERT_TRUE(LoadContent::FromText(R"({"whatsappContent":"new"})", &content));
    EXPECT_EQ(content.whatsappContent, "new");
}

}  // namespace
