// The leaderboard screen in the real lobby against the scripted peer: the request each time it opens, the
// podium and the lists of the four rankings, their empty notices and amounts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "LobbyFixture.h"
#include "community/Leaderboard.h"
#include "community/LeaderboardItem.h"
#include "core/ServerLink.h"
#include "platform/engine/render/Screenshot.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Text.h"
#include "services/LoadingIndicator.h"
#include "ui/panels/Panel.h"

namespace lobby_test {
namespace {

// Builds ranking entries as JSON, answers the leaderboard's "lb" request with them and checks the
// podium, the lists and the notices. Each player carries four amounts, one for each ranking, and
// the same entry can be sent in several of them. OpenAndAnswer opens the screen, confirms a single
// new request, pushes the answer and returns after the rows have settled. An answer brings this
// month's referral ranking into view, so tests of another ranking press its tab afterwards. The
// first three players go to a podium shared by the tabs, and the rest become rows.
std::string Player(const std::string& nick, double current, double last = 0, double referral = 0,
                   double lastReferral = 0, int avatar = 1) {
    return nlohmann::json{
        {"username", "LD" + nick},  {"nickName", nick},          {"currentMonthWinning", current},
        {"lastMonthWinning", last}, {"referralBonus", referral}, {"lastMonthReferralBonus", lastReferral},
        {"avatar", avatar}}
        .dump();
}

class LeaderboardTest : public LobbyTest {
  protected:
    void SetUp() override {
        LobbyTest::SetUp();
        // These lists are static and outlive a test. Without clearing them, players from an
        // earlier test could show up in a ranking that the next answer leaves out.
        for (auto* list : {&LoadLeaderboardData::currentMonthPlayers, &LoadLeaderboardData::lastMonthPlayers,
                           &LoadLeaderboardData::referralPlayers, &LoadLeaderboardData::referralPlayersLastMonth})
            list->clear();
        LogIn();
        OpenLobby();
    }

    Leaderboard* board() const { return Get<Leaderboard>("leaderboardPanel"); }
    void Press(const std::string& name) { Get<engine::Button>(name)->onClick.Invoke(); }

    // Opens the screen, waits until its request arrived, answers and runs the frame that settles the rows.
    void OpenAndAnswer(const gs::Params& answer, const char* tabBeforeTheAnswer = nullptr) {
        // Counted before the press, so the check below works for a second opening as well as for
        // the first.
        const size_t before = CountExtensions("lb");
        Press("leaderboardButton");
        // Choosing a tab at this point puts it ahead of the answer, which lets a test see whether
        // the answer overrides the choice.
        if (tabBeforeTheAnswer) Press(tabBeforeTheAnswer);
        SyncWithPeer();
        ASSERT_EQ(CountExtensions("lb"), before + 1);
        answered_ = false;
        // Added before the push, so the answer can't slip past unseen. The flag is combined with
        // |=, so another command arriving later doesn't reset it.
        const int id = ServerLink::ExtensionResponseReceived.AddListener(
            [this](const std::string& cmd, const gs::Params&, const gs::RoomPtr&) { answered_ |= cmd == "lb"; });
        Push("lb", answer);
        const bool arrived = StepUntil([this] { return answered_; });
        // Removed before the assertion, because a failed ASSERT returns at once and would leave a
        // listener holding a pointer to a finished test.
        ServerLink::ExtensionResponseReceived.RemoveListener(id);
        ASSERT_TRUE(arrived);
        engine.Step(kFrame);
    }

    // Child 0 is the template the rows are copied from, so it is not counted, and the first row is
    // GetChild(1). A list without its template would wrap round to a huge number.
    static size_t Rows(engine::GameObject* list) { return list->childCount() - 1; }
    static LeaderboardItem* Item(engine::GameObject* object) { return object->GetComponent<LeaderboardItem>(); }
    static std::string Text(engine::GameObject* object, const char* name) {
        engine::GameObject* child = object->Find(name);
        auto* text = child ? child->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "<none>";
    }

    bool answered_ = false;
};

TEST_F(LeaderboardTest, ThisMonthPutsTheTopThreeOnThePodiumInTheServersOrderAndListsTheRest) {
    gs::Params answer;
    // Two players tie on 900: the server's order decides, and each keeps its own place.
    answer.SetUtfStringArray("currentMonth", {Player("Asha", 1500), Player("Bala", 900), Player("Chitra", 900),
                                              Player("Dev", 400), Player("Esha", 99.5)});
    OpenAndAnswer(answer);
    // The answer has switched the view to the referral ranking, so the podium has to be brought
    // back to this month before it is read.
    Press("currentMonthTab");

    Leaderboard* b = board();
    const struct {
        engine::GameObject* place;
        const char* nick;
        const char* amount;
        const char* rank;
    } podium[] = {{b->firstObject, "Asha", "1500.00", "1"},
                  {b->secondObject, "Bala", "900.00", "2"},
                  {b->thirdObject, "Chitra", "900.00", "3"}};
    for (const auto& p : podium) {
        EXPECT_TRUE(p.place->activeSelf()) << p.nick;
        EXPECT_EQ(Text(p.place, "nicknameText"), p.nick);
        // The user name was sent as "LDAsha", yet this text too must show the nickname.
        EXPECT_EQ(Text(p.place, "usernameText"), p.nick);
        EXPECT_EQ(Text(p.place, "amountText"), p.amount);
        EXPECT_EQ(Text(p.place, "rankBadge/rankText"), p.rank);
    }
    EXPECT_EQ(Item(b->firstObject)->avatar(), 1);

    // Five players less three on the podium leave two rows, and their ranks go on from 4.
    ASSERT_EQ(Rows(b->currentMonthParent), 2u);
    engine::GameObject* fourth = b->currentMonthParent->GetChild(1);
    EXPECT_EQ(fourth->name(), "currentMonthTemplate (1)");
    EXPECT_EQ(Text(fourth, "nicknameText"), "Dev");
    EXPECT_EQ(Text(fourth, "rankText"), "4");
    EXPECT_EQ(Text(fourth, "amountText"), "400.00");
    // Amounts are padded to two decimals: 99.5 becomes "99.50".
    EXPECT_EQ(Text(b->currentMonthParent->GetChild(2), "amountText"), "99.50");
    EXPECT_FALSE(b->currentMonthNoRecord->activeSelf());
}

TEST_F(LeaderboardTest, ALongRankingScrollsByDragAndWheelWithinItsClippedView) {
    gs::Params answer;
    std::vector<std::string> players;
    // Amounts fall from 2400 to 100 in steps of 100. Of the 24 players three stand on the podium,
    // leaving the 21 rows checked below.
    for (int i = 0; i < 24; ++i) players.push_back(Player("P" + std::to_string(i + 1), 2400 - 100 * i));
    answer.SetUtfStringArray("currentMonth", players);
    OpenAndAnswer(answer);
    Press("currentMonthTab");
    engine.Step(kFrame);
    Leaderboard* b = board();
    ASSERT_EQ(Rows(b->currentMonthParent), 21u);
    auto* scroll = Object("currentMonthParentView")->GetComponent<engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    // Makes sure the content is taller than the view; otherwise the scrolling steps would have
    // nothing to prove.
    ASSERT_GT(scroll->maxOffset().y, 0);
    const engine::Rect view = Object("currentMonthParentView")->WorldRect();
    engine::GameObject* last = b->currentMonthParent->GetChild(21);
    // The y axis points up, so a row whose top edge is under the view's bottom edge is entirely
    // out of sight.
    EXPECT_LT(last->WorldRect().y + last->WorldRect().h, view.y);  // below the view at first
    // A row outside the clipped view must not receive touches either, although its rectangle still
    // exists there.
    EXPECT_EQ(engine.HitTest(last->WorldRect().Center()) == last, false);

    // The lobby's own request is not answered here: its busy veil goes as the answer would take it.
    LoadingIndicator::StaticInstance()->AutoRemoveLoader();
    engine.Step(kFrame);
    // A finger drags the list up by 300 units.
    const engine::Vec2 from = view.Center();
    // The drag is fed in as ten moves of 30 units with a frame after each, so the scroll view sees
    // a continuous movement and not one jump.
    engine.input().QueuePointerDown(from);
    engine.Step(kFrame);
    for (int i = 1; i <= 10; ++i) {
        engine.input().QueuePointerMove({from.x, from.y + 30.f * static_cast<float>(i)});
        engine.Step(kFrame);
    }
    engine.input().QueuePointerUp({from.x, from.y + 300});
    engine.Step(kFrame);
    // A lower bound, so the list may have travelled further than the finger.
    EXPECT_GE(scroll->offset().y, 300);
    // The wheel takes it to the end: the last row is in view.
    for (int i = 0; i < 40; ++i) engine.input().QueueScroll(from, 60);
    engine.Step(kFrame);
    engine.Step(kFrame);
    EXPECT_EQ(scroll->offset().y, scroll->maxOffset().y);
    const engine::Rect shown = last->WorldRect();
    // Half a unit of tolerance absorbs floating-point rounding in the layout.
    EXPECT_GE(shown.y, view.y - 0.5f);
    EXPECT_LE(shown.y + shown.h, view.y + view.h + 0.5f);
    // Half-way back up, for the picture of a scrolled list.
    scroll->SetOffset({0, scroll->maxOffset().y / 2});
    engine.Step(kFrame);
    // The picture is written just when the variable names a folder; an ordinary run skips it and
    // needs no writable place.
    if (const char* dir = std::getenv("LUDO_SCREENSHOT_DIR")) {
        std::string error;
        EXPECT_TRUE(engine::WriteScreenshot(engine, std::string(dir) + "/leaderboard_scrolled.png", &error)) << error;
    }
}

TEST_F(LeaderboardTest, TwoWinnersStandOnThePodiumOnlyAndAMissingReferralRankingShowsItsNotice) {
    gs::Params answer;
    answer.SetUtfStringArray("currentMonth", {Player("Asha", 1500), Player("Bala", 900)});
    OpenAndAnswer(answer);
    Leaderboard* b = board();
    // The answer shows this month's referral ranking, which is absent: an empty podium and its notice.
    EXPECT_TRUE(b->referralMonthNoRecord->activeSelf());
    EXPECT_TRUE(b->referralMonthParent->activeInHierarchy());
    for (engine::GameObject* place : {b->firstObject, b->secondObject, b->thirdObject})
        EXPECT_FALSE(place->activeSelf());
    // The notice goes by the ranking and not by its rows: with two players the list below the
    // podium is empty, yet no notice may appear.
    EXPECT_FALSE(b->currentMonthNoRecord->activeSelf());
    EXPECT_TRUE(b->lastMonthNoRecord->activeSelf());

    Press("currentMonthTab");
    EXPECT_TRUE(b->firstObject->activeSelf());
    EXPECT_TRUE(b->secondObject->activeSelf());
    // The third place is hidden, not left standing with an earlier player's details.
    EXPECT_FALSE(b->thirdObject->activeSelf());
    EXPECT_EQ(Rows(b->currentMonthParent), 0u);
    // The list stays active even with no rows, while the referral list gives way to it.
    EXPECT_TRUE(b->currentMonthParent->activeInHierarchy());
    EXPECT_FALSE(b->referralMonthParent->activeInHierarchy());
}

TEST_F(LeaderboardTest, AnAnswerBringsThisMonthsReferralRankingIntoViewWhateverTabWasChosen) {
    gs::Params answer;
    answer.SetUtfStringArray("currentMonth", {Player("Asha", 1500)})
        .SetUtfStringArray("referralMonth", {Player("Bala", 0, 0, 20)});
    OpenAndAnswer(answer, "currentMonthTab");
    Leaderboard* b = board();
    EXPECT_TRUE(b->referralMonthParent->activeInHierarchy());
    EXPECT_FALSE(b->currentMonthParent->activeInHierarchy());
    EXPECT_EQ(Text(b->firstObject, "nicknameText"), "Bala");
    EXPECT_EQ(Text(b->firstObject, "amountText"), "20.00");
}

TEST_F(LeaderboardTest, TheMorePagesBannerOpensTheLeaderboard) {
    Get<engine::Button>("leaderboardBanner")->onClick.Invoke();
    engine.Step(kFrame);
    EXPECT_TRUE(Visible("leaderboardPanel"));
    SyncWithPeer();
    // This path must ask for the rankings as the lobby's button does, and ask once.
    EXPECT_EQ(CountExtensions("lb"), 1u);
}

TEST_F(LeaderboardTest, EachRankingShowsItsOwnValue) {
    gs::Params answer;
    // The same four players serve all rankings, with a different number in each field, so a value
    // read from the wrong field shows at once. Chitra has the highest amounts but is sent third:
    // the given order is kept and Asha stays first.
    const std::vector<std::string> players = {Player("Asha", 1, 2, 3, 4), Player("Bala", 10, 20, 30, 40),
                                              Player("Chitra", 100, 200, 300, 400), Player("Dev", 5, 6, 7, 8)};
    answer.SetUtfStringArray("currentMonth", players)
        .SetUtfStringArray("lastMonth", players)
        .SetUtfStringArray("referralMonth", players)
        .SetUtfStringArray("referrallast", players);
    OpenAndAnswer(answer);
    Leaderboard* b = board();
    const struct {
        const char* tab;
        engine::GameObject* list;
        const char* first;
        const char* fourth;
    } cases[] = {{"referralTab", b->referralMonthParent, "3.00", "7.00"},
                 {"currentMonthTab", b->currentMonthParent, "1.00", "5.00"},
                 {"lastMonthTab", b->lastMonthParent, "2.00", "6.00"},
                 {"referralLastMonthTab", b->referralMonthParent, "4.00", "8.00"}};
    for (const auto& c : cases) {
        Press(c.tab);
        engine.Step(kFrame);
        EXPECT_EQ(Text(b->firstObject, "amountText"), c.first) << c.tab;
        ASSERT_EQ(Rows(c.list), 1u) << c.tab;
        EXPECT_EQ(Text(c.list->GetChild(1), "amountText"), c.fourth) << c.tab;
        EXPECT_TRUE(c.list->activeInHierarchy()) << c.tab;
    }
}

TEST_F(LeaderboardTest, OpeningTheScreenAgainAsksAgainAndShowsEachListOnce) {
    gs::Params answer;
    const std::vector<std::string> five = {Player("Asha", 5), Player("Bala", 4), Player("Chitra", 3), Player("Dev", 2),
                                           Player("Esha", 1)};
    answer.SetUtfStringArray("currentMonth", five).SetUtfStringArray("referralMonth", five);
    OpenAndAnswer(answer);
    // The screen is closed between the two rounds so that the button opens it anew, which is what
    // triggers the second request.
    Get<Panel>("leaderboardPanel")->Deactivate(false);
    engine.Step(kFrame);
    OpenAndAnswer(answer);
    EXPECT_EQ(CountExtensions("lb"), 2u);
    // Five players leave two rows below the podium. Four would mean that the second answer was
    // appended to the rows of the first.
    EXPECT_EQ(Rows(board()->currentMonthParent), 2u);
    EXPECT_EQ(Rows(board()->referralMonthParent), 2u);
}

}  // namespace
}  // namespace lobby_test
