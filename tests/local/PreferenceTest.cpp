// The set-up screen of the game on one device, opened from the lobby's home page.

#include <gtest/gtest.h>

#include "game/local/LocalChoiceItems.h"
#include "game/local/PlayerLocalPreference.h"
#include "platform/engine/ui/InputField.h"
#include "tests/local/LocalFixture.h"

namespace {

using local_test::LocalTest;

class PreferenceTest : public LocalTest {
  protected:
    // The base set-up has to run before Load. The panel is checked as hidden before the tap, so
    // that finding it shown one frame later proves that the tap opened it.
    void SetUp() override {
        LocalTest::SetUp();
        Load("Lobby");
        ASSERT_FALSE(Shown("localGamePanel"));
        ASSERT_TRUE(Tap("localGameButton"));
        engine.Step(local_test::kFrame);
        ASSERT_TRUE(Shown("localGamePanel"));
    }
    // A missing item or a missing indicator child counts as not ticked. activeInHierarchy also
    // looks at the parents, so an indicator under a hidden parent reads as not ticked.
    bool Ticked(const std::string& item) {
        engine::GameObject* tick = Find(item) ? Find(item)->Find("indicator") : nullptr;
        return tick && tick->activeInHierarchy();
    }
    // Fields are numbered from 1. The object found is used without a null check, so n must name a
    // field that exists.
    engine::InputField* NameField(int n) {
        return Find("playerName (" + std::to_string(n) + ")")->GetComponent<engine::InputField>();
    }
    // A failed ASSERT here leaves only this helper and not the calling test, whose own checks
    // still run afterwards.
    void Reopen() {
        ASSERT_TRUE(Tap(Find("localGamePanel")->Find("card/closeButton")));
        engine.Step(local_test::kFrame);
        ASSERT_FALSE(Shown("localGamePanel"));
        ASSERT_TRUE(Tap("localGameButton"));
        engine.Step(local_test::kFrame);
    }
};

TEST_F(PreferenceTest, OpensOnTwoFriendsPlayingRedWhateverWasChosenBefore) {
    // The first pass checks a fresh panel. The second repeats the same checks after all three
    // choices were changed and the panel was reopened, which shows that opening resets them.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(Ticked("twoPlayerButton"));
        EXPECT_FALSE(Ticked("fourPlayerButton"));
        EXPECT_TRUE(Ticked("redTokenButton"));
        EXPECT_FALSE(Ticked("greenTokenButton"));
        EXPECT_TRUE(Ticked("friendsButton"));
        EXPECT_EQ(UserStats::totalPlayer, TotalPlayer::TWO);
        EXPECT_EQ(UserStats::tokenColor, TokenColor::RED);
        EXPECT_TRUE(UserStats::isLocal);
        // Two name fields for two friends.
        EXPECT_TRUE(Shown("playerName (2)"));
        EXPECT_FALSE(Shown("playerName (3)"));
        ASSERT_TRUE(Tap("fourPlayerButton"));
        ASSERT_TRUE(Tap("greenTokenButton"));
        ASSERT_TRUE(Tap("computerButton"));
        Reopen();
    }
}

TEST_F(PreferenceTest, ChoicesGoToTheSessionRecordAtOnceAndMoveTheirTicks) {
    ASSERT_TRUE(Tap("fourPlayerButton"));
    EXPECT_EQ(UserStats::totalPlayer, TotalPlayer::FOUR);
    EXPECT_TRUE(Ticked("fourPlayerButton"));
    EXPECT_FALSE(Ticked("twoPlayerButton"));
    EXPECT_TRUE(Shown("playerName (4)"));
    ASSERT_TRUE(Tap("yellowTokenButton"));
    EXPECT_EQ(UserStats::tokenColor, TokenColor::YELLOW);
    EXPECT_TRUE(Ticked("yellowTokenButton"));
    EXPECT_FALSE(Ticked("redTokenButton"));
    ASSERT_TRUE(Tap("computerButton"));
    EXPECT_TRUE(UserStats::isCom);
    EXPECT_TRUE(Ticked("computerButton"));
    EXPECT_FALSE(Ticked("friendsButton"));
    // Computer seats need no names.
    EXPECT_FALSE(Shown("playerName (1)"));
    EXPECT_FALSE(Shown("namesCaption"));
}

TEST_F(PreferenceTest, AColourItemAloneAnnouncesAndOnlyTheStoringItemStores) {
    auto* shown = Find("blueTokenButton")->GetComponent<TokenSelection>();
    ASSERT_NE(shown, nullptr);
    // The static call moves the tick to blue, yet the stored colour stays at RED, the value set
    // when the panel opened.
    PlayerLocalPreference::OnTokenColorSelect(TokenColor::BLUE);
    EXPECT_TRUE(Ticked("blueTokenButton"));
    EXPECT_EQ(UserStats::tokenColor, TokenColor::RED);
    Find("blueTokenButton")->GetComponent<ColorSelectionItem>()->OnTokenColorSelect();
    EXPECT_EQ(UserStats::tokenColor, TokenColor::BLUE);
}

TEST_F(PreferenceTest, FriendsNamesAreKeptOnTheDeviceAndOfferedNextTime) {
    ASSERT_TRUE(Tap("threePlayerButton"));
    NameField(1)->SetText("Ravi");
    // Only spaces: the seat falls back to Player 2, while the stored copy keeps the three spaces
    // as typed.
    NameField(2)->SetText("   ");
    NameField(3)->SetText("Meena");
    ASSERT_TRUE(Tap("savebutton"));
    // All four entries are filled although three people play: the fourth gets Player 4, and only
    // three players are seated below.
    EXPECT_EQ(UserStats::locaPlayerNames, (std::vector<std::string>{"Ravi", "Player 2", "Meena", "Player 4"}));
    EXPECT_FALSE(UserStats::isCom);
    engine.Step(local_test::kFrame);
    ASSERT_EQ(engine.activeSceneName(), "Main");
    EXPECT_EQ(controller()->currentPlayers.size(), 3u);
    EXPECT_EQ(Seated(0)->nickName(), "Ravi");
    EXPECT_EQ(Seated(2)->nickName(), "Meena");

    Load("Lobby");
    ASSERT_TRUE(Tap("localGameButton"));
    engine.Step(local_test::kFrame);
    EXPECT_EQ(NameField(1)->text(), "Ravi");
    EXPECT_EQ(NameField(3)->text(), "Meena");
    // The stored list holds the raw text, so the names made up for seats 2 and 4 do not appear in
    // it.
    EXPECT_EQ(local_names::Stored(), (std::vector<std::string>{"Ravi", "   ", "Meena", ""}));
}

TEST_F(PreferenceTest, AgainstTheComputerThePersonPlaysUnderTheirNickname) {
    ASSERT_TRUE(Tap("computerButton"));
    NameField(1)->SetText("ignored");
    ASSERT_TRUE(Tap("savebutton"));
    engine.Step(local_test::kFrame);
    ASSERT_EQ(engine.activeSceneName(), "MultiplayerBot");
    // Text typed into a field does not reach seat 0 in a computer game, and the machine seats
    // count from 1 starting at index 1.
    EXPECT_EQ(UserStats::locaPlayerNames[0], "Alice");
    EXPECT_EQ(UserStats::locaPlayerNames[1], "Computer 1");
    // Typed names of a computer game are not kept.
    EXPECT_EQ(local_names::Stored(), std::vector<std::string>(4));
}

struct SeatNamesCase {
    std::vector<std::string> typed;
    LocalOpponents who;
    std::string own;
    std::vector<std::string> expected;
};

TEST(LocalNamesTest, SeatNamesFromWhatWasTyped) {
    // With friends, the empty second entry and the missing fourth become Player 2 and Player 4.
    // Against the computer the typed A and B are ignored, and an empty own name gives You.
    const SeatNamesCase cases[] = {
        {{}, LocalOpponents::Friends, "Alice", {"Player 1", "Player 2", "Player 3", "Player 4"}},
        {{"A", "", "C"}, LocalOpponents::Friends, "", {"A", "Player 2", "C", "Player 4"}},
        {{"A", "B"}, LocalOpponents::Computer, "Alice", {"Alice", "Computer 1", "Computer 2", "Computer 3"}},
        {{}, LocalOpponents::Computer, "", {"You", "Computer 1", "Computer 2", "Computer 3"}},
    };
    for (const SeatNamesCase& c : cases)
        EXPECT_EQ(local_names::ForSeats(c.typed, c.who, c.own), c.expected) << c.own << " " << c.typed.size();
}

}  // namespace
