// The daily-bonus panel in the real lobby against the scripted peer: the calendar drawn from the user
// details, the state of each day, collecting ("cb") and the refresh ("ud") that follows it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "LobbyFixture.h"
#include "community/DailyLoginBonusManager.h"
#include "community/DailyLoginItem.h"
#include "core/ServerLink.h"
#include "lobby/LobbyManager.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "services/Toast.h"

namespace lobby_test {
namespace {

// Feeds the daily-bonus panel with user details and reads back the calendar it draws, using this
// seven-day ladder unless a test passes another. The fixture opens the panel; PushProgress then
// sends a "ud" answer and waits for the redraw, which a listener counts. A redraw replaces the day
// items, so a test must call Items again after each push. Collecting runs from a day's button to a
// "cb" request, and its answer, good or bad, makes the lobby ask for "ud" again.
constexpr const char* kWeek =
    R"({"dailylogindata":[{"day":1,"data":5},{"day":2,"data":10},{"day":3,"data":15},{"day":4,"data":20},)"
    R"({"day":5,"data":25},{"day":6,"data":30},{"day":7,"data":50}]})";

class DailyBonusTest : public LobbyTest {
  protected:
    void SetUp() override {
        LobbyTest::SetUp();
        // This is static state that would carry over from an earlier test, so it is cleared before
        // the lobby opens.
        UserStats::loginData.reset();
        LogIn();
        OpenLobby();
        Get<engine::Button>("bonusButton")->onClick.Invoke();
        engine.Step(kFrame);
    }

    DailyLoginBonusManager* manager() const { return Get<DailyLoginBonusManager>("bonusPanel"); }

    // Pushes user details with this bonus progress and ladder and waits until they are stored.
    void PushProgress(int daysCount, bool collected, long long secondsLeft, const std::string& ladder = kWeek) {
        // The marker grows with each push, so two pushes of the same progress still differ in
        // their text.
        const nlohmann::json d = {{"username", kUser},
                                  {"nickName", "Asha"},
                                  {"daysCount", daysCount},
                                  {"bonusCollected", collected},
                                  {"bonusCollectedSecondLeft", secondsLeft},
                                  {"marker", ++pushes_}};
        gs::Params answer;
        answer.SetUtfString("d", d.dump()).SetUtfString("bv", "{}").SetUtfString("dld", ladder).SetBool("shBo", false);
        Push("ud", answer);
        const int expected = pushes_;
        // Both sides are running counts: the first push waits for one redraw and the second for
        // two, so an earlier redraw does not satisfy a later push.
        ASSERT_TRUE(StepUntil([&] { return redraws_ >= expected; }));
        engine.Step(kFrame);
    }

    std::vector<DailyLoginItem*> Items() const {
        std::vector<DailyLoginItem*> items;
        engine::GameObject* parent = manager()->parent;
        // Starts at 1 because the first child is not a day item; it stays even when the ladder is
        // empty.
        for (std::size_t i = 1; i < parent->childCount(); ++i)
            items.push_back(parent->GetChild(i)->GetComponent<DailyLoginItem>());
        return items;
    }

    void TearDown() override {
        // The listener captures this fixture while the event is static and outlives it, so it has
        // to be removed before the fixture is destroyed.
        LobbyManager::playerDataUpdated.RemoveListener(redrawListener_);
        LobbyTest::TearDown();
    }

    int pushes_ = 0;
    int redraws_ = 0;
    // Registered during construction, before SetUp runs. It must stay declared after the counter
    // it increments, as members are initialised in declaration order.
    int redrawListener_ = LobbyManager::playerDataUpdated.AddListener([this] { ++redraws_; });
};

// One calendar situation and what it should look like. The states string is indexed by day, so it
// needs seven characters to match the ladder.
struct ProgressCase {
    int daysCount;
    bool collected;
    // Per day: 'C' the collect control, 'X' the collected mark, 'T' the not-yet-due notice, '.' plain.
    const char* states;
};

// GoogleTest finds this function through the argument's namespace and uses it to describe a
// failing case, so it has to stay beside the type.
void PrintTo(const ProgressCase& c, std::ostream* out) {
    *out << "daysCount " << c.daysCount << (c.collected ? ", collected" : ", due") << " -> " << c.states;
}

class DailyBonusStates : public DailyBonusTest, public testing::WithParamInterface<ProgressCase> {};

TEST_P(DailyBonusStates, EachDayShowsItsState) {
    const ProgressCase& c = GetParam();
    // 18720 seconds are 5 * 3600 + 12 * 60, which is the "in 5h 12m" expected below.
    PushProgress(c.daysCount, c.collected, 18720);
    const std::vector<DailyLoginItem*> items = Items();
    // Fatal, because the loop reads one state for each item and must not run past the string.
    ASSERT_EQ(items.size(), 7u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const char state = c.states[i];
        DailyLoginItem* item = items[i];
        EXPECT_EQ(item->day(), static_cast<int>(i) + 1);
        EXPECT_EQ(item->collectObject->activeSelf(), state == 'C') << "day " << i + 1;
        EXPECT_EQ(item->canCollec(), state == 'C') << "day " << i + 1;
        EXPECT_EQ(item->collectedObject->activeSelf(), state == 'X') << "day " << i + 1;
        EXPECT_EQ(item->timerText->gameObject()->activeSelf(), state == 'T') << "day " << i + 1;
        if (state == 'T') {
            EXPECT_EQ(item->timerText->text, "in 5h 12m");
        }
    }
}

// Days up to daysCount are marked as collected, and the flag decides about the day after them.
// With 3 days, day 4 shows the waiting time if today's bonus was taken and the collect control if
// not. With 7 there is no next day left.
INSTANTIATE_TEST_SUITE_P(Progress, DailyBonusStates,
                         testing::Values(ProgressCase{0, false, "C......"}, ProgressCase{3, true, "XXXT..."},
                                         ProgressCase{3, false, "XXXC..."}, ProgressCase{7, true, "XXXXXXX"}));

TEST_F(DailyBonusTest, DaysShowTheirNumberAndBonusInCoins) {
    PushProgress(0, false, 0);
    const std::vector<DailyLoginItem*> items = Items();
    ASSERT_EQ(items.size(), 7u);
    // Index 1 is day 2, whose entry in the ladder is 10.
    EXPECT_EQ(items[1]->dayText->text, "2");
    EXPECT_EQ(items[1]->bonusText->text, "10 Coins");
    EXPECT_EQ(items[1]->gameObject()->name(), "dayItem (2)");
}

TEST_F(DailyBonusTest, EveryRedrawReplacesTheItemsAndAnEmptyLadderLeavesThePanelEmpty) {
    PushProgress(1, false, 0);
    PushProgress(2, true, 60);
    // Two pushes of seven days leave seven items and not fourteen.
    EXPECT_EQ(Items().size(), 7u);
    PushProgress(2, true, 60, R"({"dailylogindata":[]})");
    EXPECT_EQ(manager()->parent->childCount(), 1u);
}

TEST_F(DailyBonusTest, ClickingADayCollectsAndTheAnswerAsksForTheDetailsAgain) {
    PushProgress(0, false, 0);
    // Lets the requests sent while opening reach the peer first, so that they are part of the
    // count taken next.
    SyncWithPeer();
    const size_t detailsBefore = CountExtensions("ud");
    Items()[0]->button->onClick.Invoke();
    SyncWithPeer();
    EXPECT_EQ(CountExtensions("cb"), 1u);
    gs::Params done;
    done.SetBool("s", true);
    Push("cb", done);
    // The answer alone changes nothing in the calendar's data; exactly one new request for the
    // details must follow it.
    ASSERT_TRUE(StepUntil([&] { return CountExtensions("ud") == detailsBefore + 1; }));
    // Any day's button asks; the server decides whether a bonus is due.
    Items()[4]->button->onClick.Invoke();
    SyncWithPeer();
    EXPECT_EQ(CountExtensions("cb"), 2u);
}

TEST_F(DailyBonusTest, ARefusalIsShownAndTheDetailsAreAskedForAgain) {
    PushProgress(1, true, 60);
    SyncWithPeer();
    const size_t detailsBefore = CountExtensions("ud");
    gs::Params refused;
    refused.SetBool("s", false).SetUtfString("m", "You have already collected today's bonus. Come back tomorrow!");
    // No click comes before this answer: the panel acts on the refusal itself, whether or not a
    // request was made here.
    Push("cb", refused);
    ASSERT_TRUE(StepUntil([&] { return CountExtensions("ud") == detailsBefore + 1; }));
    engine::GameObject* toast = Object("Toast (1)");
    ASSERT_NE(toast, nullptr);
    // The server's message is shown word for word.
    EXPECT_EQ(toast->GetComponentInChildren<engine::Text>(true)->text,
              "You have already collected today's bonus. Come back tomorrow!");
}

}  // namespace
}  // namespace lobby_test
