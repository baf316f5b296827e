// The game on one device from its scene: who sits where, who plays each seat, and a whole game
// against the computer to its result and back to the lobby.

#include <gtest/gtest.h>

#include <algorithm>

#include "game/board/PlayerProfile.h"
#include "game/board/Tokens.h"
#include "game/session/WinnerItemList.h"
#include "platform/engine/ui/Text.h"
#include "tests/local/LocalFixture.h"
#include "util/Rand.h"

namespace {

using local_test::LocalTest;

// Loads the local game scenes with chosen settings and plays them through the same buttons a
// person would use. The player count, colour and names are statics of UserStats, so each test that
// needs particular ones sets them before Load builds the scene. Seated(i) goes by turn order and
// not by the number in a seat's name, and the checks compare controller state with what is visible
// on the board. One test shortens the way to a result by setting a player's home count and calling
// the rule check directly.
struct SeatingCase {
    TotalPlayer count;
    TokenColor colour;
    std::vector<std::string> seats;  // the seat objects taking part, in turn order
};

class LocalSeatingTest : public LocalTest, public testing::WithParamInterface<SeatingCase> {};

TEST_P(LocalSeatingTest, SeatsTheChosenCountWithTheChosenColourFirst) {
    const SeatingCase& c = GetParam();
    UserStats::totalPlayer = c.count;
    UserStats::tokenColor = c.colour;
    UserStats::locaPlayerNames = {"Ravi", "Meena", "Arjun", "Kavya"};
    Rand::Seed(3);
    Load("Main");
    ASSERT_NE(controller(), nullptr);
    std::vector<std::string> seats;
    for (engine::GameObject* s : controller()->currentPlayers) seats.push_back(s->name());
    EXPECT_EQ(seats, c.seats);
    EXPECT_EQ(Seated(0)->color_, c.colour);
    for (std::size_t i = 0; i < seats.size(); ++i) {
        EXPECT_EQ(Seated(i)->nickName(), UserStats::locaPlayerNames[i]);
        EXPECT_EQ(Seated(i)->playerType, PlayerType::Player);
        EXPECT_TRUE(Seated(i)->tokens[0]->gameObject()->activeInHierarchy());
        // No turn can be missed on one device, so the panels carry no missed-turn marks.
        engine::GameObject* panel = Seated(i)->profile->gameObject();
        ASSERT_TRUE(panel->activeInHierarchy());
        for (const auto& child : panel->children())
            EXPECT_FALSE(child->name().starts_with("missObject") || child->name().starts_with("crossObject"))
                << child->name();
    }
    // Seats left out show no tokens and no dice.
    for (int s = 0; s < 4; ++s) {
        const std::string name = "Seat" + std::to_string(s);
        const bool taking = std::find(seats.begin(), seats.end(), name) != seats.end();
        EXPECT_EQ(Shown(name + "Token0"), taking) << name;
        EXPECT_EQ(Find(name)->Find("diceButton")->activeInHierarchy(), taking) << name;
    }
}

// Two players sit at Seat0 and Seat2, leaving Seat1 empty, while three fill the first three seats.
// TWO comes with two colours to show that the colour does not change which seats take part.
INSTANTIATE_TEST_SUITE_P(
    Counts, LocalSeatingTest,
    testing::Values(SeatingCase{TotalPlayer::TWO, TokenColor::RED, {"Seat0", "Seat2"}},
                    SeatingCase{TotalPlayer::TWO, TokenColor::YELLOW, {"Seat0", "Seat2"}},
                    SeatingCase{TotalPlayer::THREE, TokenColor::GREEN, {"Seat0", "Seat1", "Seat2"}},
                    SeatingCase{TotalPlayer::FOUR, TokenColor::BLUE, {"Seat0", "Seat1", "Seat2", "Seat3"}}));

class FriendsGameTest : public LocalTest {};

TEST_F(FriendsGameTest, OnlyTheSeatInTurnCanRollAndItsLabelSaysSo) {
    UserStats::totalPlayer = TotalPlayer::FOUR;
    UserStats::locaPlayerNames = {"Ravi", "Meena", "Arjun", "Kavya"};
    Rand::Seed(11);
    Load("Main");
    for (int turn = 0; turn < 3; ++turn) {
        // Read afresh in each pass, so the test does not assume which seat starts.
        const int inTurn = controller()->turnPlayerIndex;
        for (std::size_t i = 0; i < 4; ++i) {
            PlayerProfile* p = Seated(i)->profile;
            const bool mine = static_cast<int>(i) == inTurn;
            EXPECT_EQ(p->diceButton[0]->interactable, mine) << "turn " << turn << " seat " << i;
            EXPECT_EQ(p->myObjects[0]->activeSelf(), mine) << "turn " << turn << " seat " << i;
        }
        // Nobody rolls: the turn passes to the next seat after its time.
        Run(25.5);
        // The wait has to outlast one turn but not two, or the index would have moved on twice.
        // After the last seat it wraps: (3 + 1) % 4 is 0.
        EXPECT_EQ(controller()->turnPlayerIndex, (inTurn + 1) % 4);
    }
}

class ComputerGameTest : public LocalTest {};

// The seed is part of the case because it fixes the random draws, so a failing game can be played
// again.
struct WholeGameCase {
    TotalPlayer count;
    TokenColor colour;
    unsigned seed;
};

class WholeComputerGameTest : public LocalTest, public testing::WithParamInterface<WholeGameCase> {};

TEST_P(WholeComputerGameTest, ShowsTheResultAtItsFinishAndLeadsBackToTheLobby) {
    const WholeGameCase& c = GetParam();
    UserStats::totalPlayer = c.count;
    UserStats::tokenColor = c.colour;
    UserStats::locaPlayerNames.clear();  // came straight from a table: the scene names the seats
    Rand::Seed(c.seed);
    std::vector<std::pair<std::string, int>> finishes;
    const int winListener = GameController::OnPlayerWin.AddListener(
        [&finishes](const std::string& name, int place, TokenColor) { finishes.emplace_back(name, place); });
    Load("MultiplayerBot");
    const std::size_t seats = controller()->currentPlayers.size();
    ASSERT_EQ(seats, static_cast<std::size_t>(c.count) + 2);
    Player* person = Seated(0);
    EXPECT_EQ(person->playerType, PlayerType::Player);
    EXPECT_EQ(person->nickName(), "Alice");
    EXPECT_EQ(person->color_, c.colour);
    for (std::size_t i = 1; i < seats; ++i) {
        EXPECT_EQ(Seated(i)->playerType, PlayerType::COM);
        EXPECT_EQ(Seated(i)->nickName(), "Computer " + std::to_string(i));
    }

    int personRolls = 0;
    int choices = 0;
    std::vector<int> furthest(seats, 0);
    // The person rolls as soon as the dice can be tapped and taps a marked token when asked; the
    // computer seats are never touched. At most three hours of game time.
    for (int frame = 0; frame < 3 * 3600 * 30 && !Shown("winPopup"); ++frame) {
        engine.Step(1.0 / 30);
        if (person->isMyturn && Tap(person->profile->diceButton[0]->gameObject())) ++personRolls;
        // A choice between tokens: exactly the movable ones are marked.
        int marked = 0;
        for (Tokens* t : person->tokens) {
            const bool shown = t->tokenIndicator->activeInHierarchy();
            marked += shown;
            if (person->isMyturn && !person->profile->diceButton[0]->interactable && !t->home) {
                ASSERT_EQ(shown, t->canPlay && t->gameObject()->activeInHierarchy());
            }
        }
        if (marked > 1) ++choices;
        for (Tokens* t : person->tokens)
            if (person->isMyturn && t->tokenIndicator->activeInHierarchy() && Tap(t->gameObject())) break;
        for (std::size_t i = 1; i < seats; ++i) {
            for (Tokens* t : Seated(i)->tokens) furthest[i] = std::max(furthest[i], t->currentIndex());
            // A computer's dice never becomes tappable.
            ASSERT_FALSE(Seated(i)->profile->diceButton[0]->interactable) << i;
        }
    }
    GameController::OnPlayerWin.RemoveListener(winListener);
    ASSERT_TRUE(Shown("winPopup"));
    EXPECT_GT(personRolls, 5);
    EXPECT_GT(choices, 0) << "the person never had to choose between tokens";
    for (std::size_t i = 1; i < seats; ++i) EXPECT_GT(furthest[i], 0) << "computer " << i << " never moved";

    // The result comes at the first finish of a two- or three-player game and at the third of a
    // four-player game; finishing places run 1, 2, ... in order.
    const std::size_t resultAfter = c.count == TotalPlayer::FOUR ? 3 : 1;
    ASSERT_EQ(finishes.size(), resultAfter);
    EXPECT_EQ(controller()->isGameOver, resultAfter == seats - 1);
    for (std::size_t k = 0; k < finishes.size(); ++k) {
        EXPECT_EQ(finishes[k].second, static_cast<int>(k) + 1);
        Player* finisher = nullptr;
        for (std::size_t i = 0; i < seats; ++i)
            if (Seated(i)->username() == finishes[k].first) finisher = Seated(i);
        ASSERT_NE(finisher, nullptr) << finishes[k].first;
        EXPECT_EQ(finisher->totalHomeCount, 4);
        EXPECT_EQ(finisher->rank, static_cast<int>(k) + 1);
    }
    // One row per finisher, in the seats' order, each showing its own place.
    std::size_t row = 0;
    for (std::size_t i = 0; i < seats; ++i) {
        if (!Seated(i)->isWinner()) continue;
        engine::GameObject* item = Find("rowTemplate (" + std::to_string(++row) + ")");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Find("usernameText")->GetComponent<engine::Text>()->text, Seated(i)->nickName());
        EXPECT_EQ(item->GetComponent<WinnerItemList>()->winPlaceText->text, std::to_string(Seated(i)->rank));
    }
    EXPECT_EQ(row, resultAfter);
    EXPECT_EQ(Find("rowTemplate (" + std::to_string(resultAfter + 1) + ")"), nullptr);

    if (controller()->isGameOver) {
        // No turn starts once the game is over.
        std::vector<bool> inTurn;
        for (std::size_t i = 0; i < seats; ++i) inTurn.push_back(Seated(i)->isMyturn);
        Run(30);
        for (std::size_t i = 0; i < seats; ++i) EXPECT_EQ(Seated(i)->isMyturn, inTurn[i]);
    }
    ASSERT_TRUE(Tap("menuButton"));
    engine.Step(local_test::kFrame);
    engine.Step(local_test::kFrame);
    EXPECT_EQ(engine.activeSceneName(), "Lobby");
}

INSTANTIATE_TEST_SUITE_P(Games, WholeComputerGameTest,
                         testing::Values(WholeGameCase{TotalPlayer::TWO, TokenColor::BLUE, 20240601},
                                         WholeGameCase{TotalPlayer::TWO, TokenColor::RED, 7},
                                         WholeGameCase{TotalPlayer::THREE, TokenColor::GREEN, 99},
                                         WholeGameCase{TotalPlayer::FOUR, TokenColor::YELLOW, 12345}));

// Tries both answers in one game: after "Stay" the scene must be unchanged and the exit button
// must ask again before "Leave" ends it.
TEST_F(ComputerGameTest, LeavingMidGameAsksFirstAndThenReturnsToTheLobby) {
    Load("MultiplayerBot");
    ASSERT_TRUE(Tap("exitButton"));
    engine.Step(local_test::kFrame);
    ASSERT_TRUE(Shown("Popup"));
    ASSERT_TRUE(TapLabel("Stay"));
    engine.Step(local_test::kFrame);
    EXPECT_EQ(engine.activeSceneName(), "MultiplayerBot");
    ASSERT_TRUE(Tap("exitButton"));
    engine.Step(local_test::kFrame);
    ASSERT_TRUE(TapLabel("Leave"));
    engine.Step(local_test::kFrame);
    engine.Step(local_test::kFrame);
    EXPECT_EQ(engine.activeSceneName(), "Lobby");
}

}  // namespace

namespace {

TEST_F(FriendsGameTest, AThreePlayerGameShowsItsResultAtTheFirstFinish) {
    UserStats::totalPlayer = TotalPlayer::THREE;
    UserStats::locaPlayerNames = {"Ravi", "Meena", "Arjun", "Kavya"};
    Load("Main");
    // A finish as the rules see it: the mover's fourth token has come home.
    Seated(2)->totalHomeCount = 4;
    GameController::CheckPlayerOnSamePoint(Seated(2), -5, true);
    Run(1);
    ASSERT_TRUE(Shown("winPopup"));
    EXPECT_FALSE(controller()->isGameOver);
    EXPECT_EQ(Find("rowTemplate (1)")->Find("usernameText")->GetComponent<engine::Text>()->text, "Arjun");
    EXPECT_EQ(Find("rowTemplate (2)"), nullptr);
    // A later finish adds no rows to the result already shown.
    Seated(1)->totalHomeCount = 4;
    GameController::CheckPlayerOnSamePoint(Seated(1), -5, true);
    Run(1);
    EXPECT_TRUE(controller()->isGameOver);
    EXPECT_EQ(Find("rowTemplate (2)"), nullptr);
}

TEST_F(FriendsGameTest, AFourPlayerGameShowsItsResultAtTheThirdFinishWithRowsInSeatOrder) {
    UserStats::totalPlayer = TotalPlayer::FOUR;
    UserStats::locaPlayerNames = {"Ravi", "Meena", "Arjun", "Kavya"};
    Load("Main");
    // Seats 3, 1 and 2 finish in that order.
    for (int seat : {3, 1}) {
        Seated(seat)->totalHomeCount = 4;
        GameController::CheckPlayerOnSamePoint(Seated(seat), -5, true);
        Run(1);
        EXPECT_FALSE(Shown("winPopup")) << seat;
    }
    Seated(2)->totalHomeCount = 4;
    GameController::CheckPlayerOnSamePoint(Seated(2), -5, true);
    Run(1);
    ASSERT_TRUE(Shown("winPopup"));
    const std::vector<std::pair<std::string, std::string>> rows = {{"Meena", "2"}, {"Arjun", "3"}, {"Kavya", "1"}};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        engine::GameObject* row = Find("rowTemplate (" + std::to_string(k + 1) + ")");
        ASSERT_NE(row, nullptr) << k;
        EXPECT_EQ(row->Find("usernameText")->GetComponent<engine::Text>()->text, rows[k].first);
        EXPECT_EQ(row->GetComponent<WinnerItemList>()->winPlaceText->text, rows[k].second);
    }
}

}  // namespace
