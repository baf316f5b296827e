// The board against a scripted server on loopback: what the board sends as user variables and
// extension requests, and how it repeats the moves that other users' variables announce.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "game/board/GameController.h"
#include "platform/device/Analytics.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "tests/board/BoardFixture.h"
#include "tests/support/TestPeer.h"
#include "util/Settings.h"

namespace {

using board_test::BoardTest;
using board_test::kFrame;
namespace geo = ludo::board;

constexpr int32_t kRoomId = 7;
constexpr int32_t kBobId = 2001;

// Each test starts logged in to the scripted peer and joined to a room with bob, the local player
// in seat 0 and bob in seat 2. Tests push server messages through the peer, step the engine, and
// then judge the board by the frames the peer recorded.
class BoardNetTest : public BoardTest {
  protected:
    void SetUp() override {
        BoardTest::SetUp();
        savedSettings_ = app::Settings::Current();
        app::Settings settings = savedSettings_;
        // The settings are shared by the whole process, so they are pointed at the peer before
        // Login and put back in TearDown.
        settings.serverHost = "127.0.0.1";
        settings.serverPort = peer.Port();
        app::Settings::SetCurrent(settings);

        bool loggedIn = false;
        ServerLink::Login(kLocal, "token", GameStats::zone, [&] { loggedIn = true; }, {});
        // The login is answered while the engine is stepped, so the room join is pushed only after
        // the callback has run.
        ASSERT_TRUE(StepUntil([&] { return loggedIn; }));
        gs::Params join;
        join.SetParams("room", gs::test::MakeRoom(kRoomId, "table", "default", {}, 2))
            .SetParamsArray("users", {gs::test::MakeUser(gs::test::TestPeer::UserIdOf(0), kLocal),
                                      gs::test::MakeUser(kBobId, "bob")});
        peer.Push(0, gs::ServerOp::RoomJoin, join);
        ASSERT_TRUE(StepUntil([] { return ServerLink::currentRoom() != nullptr; }));
        SeatPlayer(0, kLocal);
        SeatPlayer(2, "bob");
    }

    void TearDown() override {
        BoardTest::TearDown();
        app::Settings::SetCurrent(savedSettings_);
    }

    // The predicate is tested after each frame, so at least one frame runs whatever the limit. The
    // limit is wall-clock time, while engine time moves on by kFrame per pass, so board timers
    // advance during the wait too. A timeout gives false, which is why the callers assert on the
    // result.
    bool StepUntil(const std::function<bool()>& pred, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            engine.Step(kFrame);
            if (pred()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            ServerLink::WaitForNetwork(std::chrono::milliseconds(20));
        }
    }

    // A change of a user's variables, as the server announces it to this client.
    void PushVars(int32_t uid, const std::string& name, gs::Params vars) {
        gs::Params update;
        update.SetInt("uid", uid).SetUtfString("un", name).SetParams("vars", std::move(vars));
        peer.Push(0, gs::ServerOp::UserVarsUpdate, update);
    }

    // Gives the local user the variables the server sets before a move, and waits for them.
    void GiveLocalVars(gs::Params vars) {
        // The key is copied before `vars` is moved away. `vars` must hold at least one variable,
        // and its first key must be new to the local user, or the wait below is over before this
        // update has arrived.
        const std::string probe = vars.begin()->key;
        PushVars(gs::test::TestPeer::UserIdOf(0), kLocal, std::move(vars));
        ASSERT_TRUE(StepUntil([&] { return ServerLink::user() && ServerLink::user()->Variables().Contains(probe); }));
    }

    // Everything sent before has reached the peer once a marker sent now has.
    void Sync() {
        // The running number makes each marker different, so one from an earlier call cannot
        // satisfy this wait. A failed ASSERT here leaves only this helper; the calling test goes
        // on.
        const std::string marker = "sync" + std::to_string(++syncs_);
        ServerLink::SendExtensionRequestOnZone(marker, gs::Params());
        ASSERT_TRUE(peer.WaitFor([&](const gs::test::ReceivedFrame& f) { return Command(f) == marker; }));
    }

    // Frames that are not extension requests give an empty string, which equals none of the
    // command names the tests compare with.
    static std::string Command(const gs::test::ReceivedFrame& f) {
        if (f.op != gs::ToWire(gs::ClientOp::Extension)) return {};
        return f.params.GetUtfString("c").ValueOr(std::string());
    }

    // The variable updates the board sent that carry `key`, in order.
    std::vector<gs::Params> VarsWith(const std::string& key) const {
        // The search covers the frames recorded since the start of the test, not since the last
        // Sync. Counts are therefore totals, and an update with several keys is found under each
        // of them.
        std::vector<gs::Params> out;
        for (const auto& f : peer.Frames()) {
            if (f.op != gs::ToWire(gs::ClientOp::SetUserVars)) continue;
            auto vars = f.params.GetParams("vars");
            if (vars && vars.Value().Contains(key)) out.push_back(vars.Value());
        }
        return out;
    }

    int Pings() const {
        int n = 0;
        for (const auto& f : peer.Frames()) n += Command(f) == "ping";
        return n;
    }

    // One frame is stepped per tap, so two calls in a row are two taps on separate frames rather
    // than two in the same one.
    void Tap(engine::GameObject* object) {
        engine.input().QueueTap(object->WorldRect().Center());
        engine.Step(kFrame);
    }

    gs::test::TestPeer peer;

  private:
    app::Settings savedSettings_;
    int syncs_ = 0;
};

TEST_F(BoardNetTest, TappingTheDiceTwiceAsksForOneRoll) {
    Seat(0)->isMyturn = true;
    Panel(0)->OnDiceShow();
    Panel(0)->SetDiceButtonsInteractable(true);
    // The indicator and the button are switched on first, so the checks that they are off at the
    // end can pass only if the tap changed them.
    Panel(0)->turnindicator[0]->SetActive(true);
    engine::GameObject* dice = Panel(0)->diceButton[0]->gameObject();
    Tap(dice);
    Tap(dice);
    Sync();
    const auto asked = VarsWith("dd");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].GetUtfString("dd").ValueOr(std::string()), kLocal);
    EXPECT_FALSE(Panel(0)->diceButton[0]->interactable);
    EXPECT_FALSE(Panel(0)->turnindicator[0]->activeSelf());
    EXPECT_EQ(LogCount("My Dice  turn user :"), 1);
    EXPECT_EQ(LogCount("DiceNumber -- >Requested "), 1);
}

TEST_F(BoardNetTest, TheAdminDiceAsksTheServerOnlyOnTheOwnTurn) {
    // This first request comes before the seat is in turn and must leave no frame; using 6 here
    // and 5 below shows which of the two got through.
    ServerPanel(0)->GetTestDiceNumber(6);
    Seat(0)->isMyturn = true;
    ServerPanel(0)->GetTestDiceNumber(5);
    Sync();
    std::vector<int> asked;
    for (const auto& f : peer.Frames())
        if (Command(f) == "dnu") asked.push_back(f.params.GetParams("p").Value().GetInt("n").ValueOr(0));
    EXPECT_EQ(asked, std::vector<int>{5});
}

TEST_F(BoardNetTest, ARollWithoutAMoveHandsTheTurnBackOnceFromTheRoller) {
    // The id has no meaning of its own; it must come back unchanged in the update that hands the
    // turn over.
    LoadPlayerTurn::turnId = 77;
    Roll(0, 2, {}, false);
    Roll(2, 5, {}, false);  // another player's roll: that client hands it back, not this one
    Run(0.4);
    Sync();
    const auto handed = VarsWith("turnOver");
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].Keys(), (std::vector<std::string>{"turnId", "turnOver", "turnOverPlayer"}));
    EXPECT_EQ(handed[0].GetInt("turnId").ValueOr(0), 77);
    EXPECT_TRUE(handed[0].GetBool("turnOver").ValueOr(false));
    EXPECT_EQ(handed[0].GetUtfString("turnOverPlayer").ValueOr(std::string()), kLocal);
}

TEST_F(BoardNetTest, NoTurnIsHandedBackWhilePaused) {
    // The roll and the wait are the same as for the local roll in the test above, so the pause
    // alone accounts for the missing update.
    GameRoomState::isPause = true;
    Roll(0, 2, {}, false);
    Run(0.4);
    Sync();
    EXPECT_TRUE(VarsWith("turnOver").empty());
}

TEST_F(BoardNetTest, TheOnlyPlayableTokenMovesWithoutATap) {
    // A variable named by a token's number holds the steps that token may take: token 1 starts at
    // index 0 and takes 3, so it ends at index 3. The turn id sent along is picked up by the
    // board, as checked below.
    GiveLocalVars(gs::Params().SetInt("1", 3).SetInt("turnId", 42));
    LoadPlayerTurn::turnCounter = 17;
    Roll(0, 3, {1});
    Run(0.35);
    EXPECT_EQ(LoadPlayerTurn::turnId, 42);
    // The index already has its final value here, while the square's list is checked only after a
    // further 0.7 seconds, when the walk is over. Indices count from 1 and wayPoints from 0, so
    // index 3 is wayPoints[2].
    EXPECT_EQ(Token(0, 1)->currentIndex(), 3);
    EXPECT_FALSE(Token(0, 1)->tokenIndicator->activeSelf());
    Run(0.7);
    EXPECT_EQ(Seat(0)->wayPoints[2]->tokens, std::vector<Tokens*>{Token(0, 1)});
    Sync();
    // One move causes two separate updates: the choice, with Token and user, and the report of the
    // new index, with count, userToken and TokenValue.
    const auto chosen = VarsWith("Token");
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].Keys(), (std::vector<std::string>{"Token", "user"}));
    EXPECT_EQ(chosen[0].GetInt("Token").ValueOr(-1), 1);
    EXPECT_EQ(chosen[0].GetUtfString("user").ValueOr(std::string()), kLocal);
    const auto reported = VarsWith("count");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].Keys(), (std::vector<std::string>{"count", "userToken", "TokenValue"}));
    EXPECT_EQ(reported[0].GetInt("count").ValueOr(-1), 3);
    EXPECT_EQ(reported[0].GetUtfString("userToken").ValueOr(std::string()), kLocal);
    EXPECT_EQ(reported[0].GetInt("TokenValue").ValueOr(-1), 1);
    bool moveEvent = false;
    // The name and value are compared first, so the field is looked up only in events of the
    // expected kind.
    for (const auto& e : device::Analytics::ReadEvents())
        if (e.name == "Token Move" && e.value == 1 && e.fields.at("turn Counter").number() == 17) moveEvent = true;
    EXPECT_TRUE(moveEvent);
}

TEST_F(BoardNetTest, ATapOnATokenThatIsNotPlayableDoesNothing) {
    PlaceToken(0, 0, 2);
    PlaceToken(0, 1, 8);
    PlaceToken(0, 2, 20);
    // Tokens 0 and 2 may each take 4 steps and token 1 has no entry. Choosing token 2 must bring
    // it from 20 to 24 and leave token 0 at 2.
    GiveLocalVars(gs::Params().SetInt("0", 4).SetInt("2", 4));
    Roll(0, 4, {0, 2});
    Run(0.35);
    // The tap falls on a token of the seat that the roll did not name. The choice must stay open
    // afterwards, so token 2 keeps its indicator and can still be tapped below.
    Tap(Token(0, 1)->gameObject());
    Run(0.5);
    Sync();
    EXPECT_TRUE(VarsWith("Token").empty());
    EXPECT_EQ(Token(0, 1)->currentIndex(), 8);
    EXPECT_TRUE(Token(0, 2)->tokenIndicator->activeSelf());

    Tap(Token(0, 2)->gameObject());
    Run(1);
    Sync();
    const auto chosen = VarsWith("Token");
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].GetInt("Token").ValueOr(-1), 2);
    EXPECT_EQ(Token(0, 2)->currentIndex(), 24);
    EXPECT_EQ(Token(0, 0)->currentIndex(), 2);
    // The choice is made: no token of the seat is offered any more.
    for (int v = 0; v < 4; ++v) EXPECT_FALSE(Token(0, v)->tokenIndicator->activeSelf()) << v;
    EXPECT_FALSE(Token(0, 0)->tokenButton->interactable);
}

TEST_F(BoardNetTest, AnotherUsersChoiceMovesTheSameTokenHereAndIsReported) {
    PlaceToken(2, 2, 5);
    // The steps and the choice travel in one update: token 2 goes from 5 to 5 + 4 = 9, which is
    // wayPoints[8].
    PushVars(kBobId, "bob", gs::Params().SetInt("2", 4).SetUtfString("user", "bob").SetInt("Token", 2));
    ASSERT_TRUE(StepUntil([&] { return Token(2, 2)->currentIndex() == 9; }));
    Run(1);
    EXPECT_EQ(Seat(2)->wayPoints[8]->tokens, std::vector<Tokens*>{Token(2, 2)});
    Sync();
    const auto reported = VarsWith("count");
    // This client reports the new index even though bob moved; userToken names the owner of the
    // token, not the sender.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].GetInt("count").ValueOr(-1), 9);
    EXPECT_EQ(reported[0].GetUtfString("userToken").ValueOr(std::string()), "bob");
    EXPECT_EQ(reported[0].GetInt("TokenValue").ValueOr(-1), 2);
}

TEST_F(BoardNetTest, ChangesThatAreNotAnotherPlayersChoiceMoveNothing) {
    PlaceToken(2, 1, 5);
    // Only the count changed.
    PushVars(kBobId, "bob", gs::Params().SetInt("1", 2));
    // A choice naming the local user.
    PushVars(kBobId, "bob", gs::Params().SetInt("1", 3).SetUtfString("user", kLocal).SetInt("Token", 1));
    // No move is expected, so the board offers no change to wait for; the listener shows instead
    // that an update was dispatched.
    bool arrived = false;
    ServerLink::OtherUserVariableUpdate.AddListener([&](const gs::UserPtr&, const auto&) { arrived = true; });
    // A choice that arrives while the app is in the background.
    ASSERT_TRUE(StepUntil([&] { return arrived; }));
    GameRoomState::isPause = true;
    arrived = false;
    PushVars(kBobId, "bob", gs::Params().SetInt("1", 4).SetUtfString("user", "bob").SetInt("Token", 1));
    ASSERT_TRUE(StepUntil([&] { return arrived; }));
    Run(1);
    EXPECT_EQ(Token(2, 1)->currentIndex(), 5);
    Sync();
    EXPECT_TRUE(VarsWith("count").empty());
}

TEST_F(BoardNetTest, ACaptureOfTheLocalPlayersTokenPublishesCountZero) {
    // The session's capture check, reduced to what it asks of the board.
    BoardHooks::onOtherAtSamePoint = [this](Player* mover, int place, bool) {
        for (int s = 0; s < 4; ++s) {
            Player* owner = Seat(s);
            // The mover's own tokens are passed over, so only tokens of other seats can be sent
            // back.
            if (owner == mover) continue;
            for (Tokens* t : owner->tokens) {
                if (!t->isOpen() || t->isSafe || t->currentWaypointNum() != place) continue;
                t->ResetPosition();
                // Only the owner's client publishes the loss. Here the captured token is the local
                // player's, so this call is the source of the count of zero checked below.
                if (owner->IsLocalUser()) {
                    t->SetCurrentIndex(0);
                    owner->UpdateTokenValue(t->tokenValue, 0, owner->username());
                }
                t->RemoveTokeFromWaypoints();
                t->ResetToken();
            }
        }
    };
    PlaceToken(0, 0, 10);
    const int place = Token(0, 0)->currentWaypointNum();
    // The same square has a different index on each seat's path, so the local token's square is
    // translated to bob's path. Bob's token starts 3 short of it and is given 3 steps, so it lands
    // exactly there.
    const int bobPlace = geo::TokenPlaceOnPath(2, place);
    PlaceToken(2, 1, bobPlace - 3);
    PushVars(kBobId, "bob", gs::Params().SetInt("1", 3).SetUtfString("user", "bob").SetInt("Token", 1));
    ASSERT_TRUE(StepUntil([&] { return Token(2, 1)->currentIndex() == bobPlace; }));
    Run(1);
    Sync();
    const auto reported = VarsWith("count");
    // Bob's move is reported first and the captured token second; the order matters because the
    // checks below go by position.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].GetUtfString("userToken").ValueOr(std::string()), "bob");
    EXPECT_EQ(reported[1].GetInt("count").ValueOr(-1), 0);
    EXPECT_EQ(reported[1].GetUtfString("userToken").ValueOr(std::string()), kLocal);
    EXPECT_EQ(reported[1].GetInt("TokenValue").ValueOr(-1), 0);
    EXPECT_EQ(Token(0, 0)->gameObject()->parent(), Seat(0)->tokensParent);
    EXPECT_EQ(Square(place)->tokens, std::vector<Tokens*>{Token(2, 1)});
}

TEST_F(BoardNetTest, PingsFollowTheConnectionAsItWasWhenTheControllerStarted) {
    // The controller woke before the link connected: its loop ended at once.
    Run(5);
    Sync();
    EXPECT_EQ(Pings(), 0);
    // Switching the controller off and on starts the loop again, now with the link up, and the
    // first ping goes out at once.
    board.controller->SetEnabled(false);
    board.controller->SetEnabled(true);
    Sync();
    EXPECT_EQ(Pings(), 1);
    // Still one ping after 3.9 seconds and a second by 4.1 puts the interval at about 4 seconds.
    Run(3.9);
    Sync();
    EXPECT_EQ(Pings(), 1);
    Run(0.2);
    Sync();
    EXPECT_EQ(Pings(), 2);
    // After the link goes down the loop ends.
    ServerLink::Disconnect();
    ASSERT_TRUE(StepUntil([] { return !ServerLink::connected(); }));
    // The wait is longer than one interval, so a sleeping loop has woken, found the link down and
    // ended without another ping.
    Run(4.1);
    EXPECT_EQ(engine.scheduler().RunningCount(board.controller), 0u);
    EXPECT_EQ(Pings(), 2);
}

}  // namespace
