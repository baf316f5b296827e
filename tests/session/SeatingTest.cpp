// The seating: server slots onto the on-screen seats, the colour rotation, refreshes, departures and
// the waiting-room cards.

#include "SessionFixture.h"
#include "game/session/PlayerWaitItemList.h"

namespace session_test {
namespace {

// Plays scripted "Info" states into a live board and reads back what each seat shows. Every case
// enters the table first and then pushes its states; a push returns once the client has received
// that command, so the expectations can follow directly. Slots are the server's order and seats
// the screen's order, and the signed-in user is the anchor between them. The parameterised
// fixtures vary who is looking and which slots are filled, while several plain cases push a second
// state to see what a change keeps and what it replaces.
class SeatingTest : public SessionTest {};

struct ViewCase {
    const char* local;
    const char* other;
};

// The constructor runs before SetUp, so both names are in place when the peer answers the join.
// With {"bob", "alice"} the link signs in as bob and alice becomes the roommate.
class SeatViewTest : public SessionTest, public testing::WithParamInterface<ViewCase> {
  protected:
    SeatViewTest() {
        loginName = GetParam().local;
        roommates = {GetParam().other};
    }
};

// Slots [alice, empty, bob, empty]: each player sits in seat 0 on their own screen, the other across.
TEST_P(SeatViewTest, EachPlayerSeesThemselvesInSeatZeroAndTheOtherAcross) {
    // SetUp writes "alice" here whatever loginName says, so the viewer's own name has to go in
    // before the scene opens.
    UserStats::userDetail->username = GetParam().local;
    EnterTable();
    Push("Info", Info({{"alice"}, {}, {"bob"}, {}}));
    // For bob, slot 2 becomes seat 0 and slot 0 lands on (0 - 2 + 4) % 4 = 2; for alice nothing
    // shifts.
    EXPECT_EQ(Seat(0)->username(), GetParam().local);
    EXPECT_EQ(Seat(2)->username(), GetParam().other);
    EXPECT_TRUE(Seat(1)->username().empty());
    EXPECT_TRUE(Seat(3)->username().empty());
    EXPECT_TRUE(Seat(0)->gameObject()->activeInHierarchy());
    EXPECT_TRUE(Seat(2)->gameObject()->activeInHierarchy());
    EXPECT_EQ(Seat(2)->profile->usernameText->text, std::string("Nick ") + GetParam().other);
    EXPECT_EQ(Seat(2)->profile->amountText->text, "10.00");
}

INSTANTIATE_TEST_SUITE_P(Viewers, SeatViewTest, testing::Values(ViewCase{"alice", "bob"}, ViewCase{"bob", "alice"}));

// Both lists need four entries, because the test reads indexes 0 to 3. With the local user in slot
// 0, slot and seat numbers are the same and nothing has to be shifted.
struct RotationCase {
    std::vector<std::string> slots;    // slot 0 is the local user
    std::vector<TokenColor> expected;  // the colour of each slot's player, seat by seat
};

class ColourRotationTest : public SessionTest, public testing::WithParamInterface<RotationCase> {};

// The colour table runs RED, BLUE, GREEN, YELLOW; the local player chose GREEN. Empty slots use up a
// seat and a colour too.
TEST_P(ColourRotationTest, PlayersAfterTheLocalOneTurnOnThroughTheColours) {
    // Replaces the RED from SetUp before the scene and the first state can use it.
    UserStats::tokenColor = TokenColor::GREEN;
    EnterTable();
    std::vector<Slot> slots;
    for (const std::string& name : GetParam().slots) slots.push_back({name});
    Push("Info", Info(slots));
    for (int s = 0; s < 4; ++s) {
        // The expected entry of an empty slot is not compared; it only shows which colour the gap
        // uses up.
        if (GetParam().slots[static_cast<std::size_t>(s)].empty()) continue;
        SCOPED_TRACE("seat " + std::to_string(s));
        Player_Multiplayer* seat = Seat(s);
        EXPECT_EQ(seat->username(), GetParam().slots[static_cast<std::size_t>(s)]);
        const TokenColor colour = GetParam().expected[static_cast<std::size_t>(s)];
        EXPECT_EQ(seat->color_, colour);
        const std::string word = colour == TokenColor::RED     ? "red"
                                 : colour == TokenColor::BLUE  ? "blue"
                                 : colour == TokenColor::GREEN ? "green"
                                                               : "yellow";
        EXPECT_EQ(seat->tokens[0]->defaultTokenImage->sprite, "token_" + word);
    }
}

// GREEN is index 2 of the table, so seat 1 takes index 3 (YELLOW), seat 2 wraps to (2 + 2) % 4 = 0
// (RED) and seat 3 gets BLUE. The second case empties slot 1 and still expects RED for carl;
// closing the gap would give him YELLOW.
INSTANTIATE_TEST_SUITE_P(
    Slots, ColourRotationTest,
    testing::Values(RotationCase{{"alice", "bob", "carl", "dina"},
                                 {TokenColor::GREEN, TokenColor::YELLOW, TokenColor::RED, TokenColor::BLUE}},
                    RotationCase{{"alice", "", "carl", "dina"},
                                 {TokenColor::GREEN, TokenColor::YELLOW, TokenColor::RED, TokenColor::BLUE}}));

TEST_F(SeatingTest, ALaterStateKeepsSeatsAndColoursAndRefreshesTheRest) {
    EnterTable();
    Push("Info", Info({{kLocal}, {}, {"bob"}, {}}));
    const TokenColor bobColour = Seat(2)->color_;
    // By position: two misses, an amount of 42.5, avatar 1 and 7 points. The token has id 1 and
    // place 3, which is why tokens[1] is read below.
    Slot bob{"bob", "[" + TokenJson(1, 3, 30) + "]", 2, 42.5, 1, 7};
    Push("Info", Info({{kLocal}, {}, bob, {}}));
    EXPECT_EQ(Seat(2)->username(), "bob");
    EXPECT_EQ(Seat(2)->color_, bobColour);
    EXPECT_EQ(Seat(2)->profile->amountText->text, "42.50");
    EXPECT_EQ(Seat(2)->tournamentPoints(), 7);
    EXPECT_EQ(Seat(2)->tokens[1]->currentIndex(), 3);
    int marks = 0;
    // The state carries a missCount of 2 and three active marks are expected, so this number is
    // not the miss count itself.
    for (engine::GameObject* mark : Seat(2)->missObject) marks += mark->activeSelf() ? 1 : 0;
    EXPECT_EQ(marks, 3);
}

TEST_F(SeatingTest, APlayerMissingFromANewStateGetsTheLeftMarker) {
    EnterTable();
    Push("Info", Info({{kLocal}, {}, {"bob", "[" + TokenJson(0, 4, 31) + "]"}, {}}));
    Player_Multiplayer* bob = Seat(2);
    ASSERT_EQ(bob->username(), "bob");
    // Without this, the later check for hidden tokens would also pass if they had never been
    // shown.
    ASSERT_TRUE(bob->tokens[0]->gameObject()->activeSelf());
    Push("Info", Info({{kLocal}, {}, {}, {}}));
    EXPECT_TRUE(bob->leaveObject->activeSelf());
    EXPECT_TRUE(bob->username().empty());
    EXPECT_FALSE(bob->gameObject()->activeSelf());
    for (Tokens* token : bob->tokens) EXPECT_FALSE(token->gameObject()->activeSelf());
    EXPECT_FALSE(Seat(1)->leaveObject->activeSelf());  // an empty seat gets no marker
}

TEST_F(SeatingTest, AStateWithoutTheLocalUserOnlyUpdatesThePrivateTableBadge) {
    EnterTable();
    gs::Params p = Info({{"zed"}, {}, {"yan"}, {}});
    // Info has already filled in a false flag and an empty code, so both are set again before the
    // push.
    p.SetBool("isPrivate", true).SetUtfString("code", "123456");
    Push("Info", p);
    EXPECT_TRUE(Find("privateTableObject")->activeSelf());
    EXPECT_EQ(TextOf("privateTableCodeText")->text, "Code: 123456");
    for (int s = 0; s < 4; ++s) EXPECT_TRUE(Seat(s)->username().empty());
}

TEST_F(SeatingTest, TheWaitingCardsFillInArrivalOrderAndSendTheirCoinsWhenPlayersArrive) {
    EnterTable();
    // Alice arrives alone and bob one state later. He holds slot 2 yet is expected on card 1, so
    // cards do not follow slot numbers.
    Push("Info", Info({{kLocal}, {}, {}, {}}));
    Push("Info", Info({{kLocal}, {}, {"bob"}, {}}));
    InfoData* info = InfoData::instance();
    // An ASSERT, because the cards are indexed right after it.
    ASSERT_EQ(info->waitPlayers.size(), 4u);
    EXPECT_EQ(info->waitPlayers[0]->username(), "Nick alice");
    EXPECT_EQ(info->waitPlayers[1]->username(), "Nick bob");
    EXPECT_TRUE(info->waitPlayers[1]->fill());
    EXPECT_TRUE(info->waitPlayers[1]->stopObject->activeSelf());
    EXPECT_FALSE(info->waitPlayers[2]->fill());
    Push("joined");
    Run(3);
    // Three coins for each of the two cards with a player.
    EXPECT_EQ(audio.Count("match"), 6);
    const engine::Vec3 pot = Find("midPos")->position();
    // Index 2 is the last of the card's three coins.
    const engine::Vec3 coin = info->waitPlayers[0]->coins[2]->position();
    EXPECT_NEAR(coin.x, pot.x, 0.5);
    EXPECT_NEAR(coin.y, pot.y, 0.5);
}

}  // namespace
}  // namespace session_test
