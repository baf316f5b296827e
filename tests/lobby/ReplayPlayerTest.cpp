// The replay scene on a record made here from committed dice: the seats and tokens after each step,
// pause and step, the speeds, the result at the end, and the dice check (verified, and a warning
// that names the roll when one face of the record is changed). With LUDO_SCREENSHOT_DIR set the end
// of the replay is saved there as replay.png.

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "LobbyFixture.h"
#include "app/DriverQuery.h"
#include "game/board/Player.h"
#include "game/board/PlayerProfile.h"
#include "game/replay/ReplayPlayer.h"
#include "platform/engine/render/Screenshot.h"
#include "platform/engine/ui/Text.h"
#include "scenes/ReplayScene.h"
#include "server/game/rules/CommittedDice.h"
#include "tests/support/ScreenChecks.h"
#include "util/SessionRecords.h"

namespace lobby_test {
namespace {

// A short two-player game: slot 0 walks a token three squares, slot 2 captures it, slot 0 finishes first.
std::string Record(bool changeARoll) {
    ludo::rules::CommittedDice::Secret secret{};
    // A fixed pattern in place of a random secret, so each run draws the same faces. The cast
    // keeps the low eight bits, so the product wraps around once it passes 255.
    for (std::size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<uint8_t>(i * 7);
    ludo::rules::CommittedDice dice(secret);
    // The flags mark seats 0 and 2, the same slots the loop below rolls for. The seats are fixed
    // before the first face is drawn.
    dice.Fix({true, false, true, false}, {"00112233445566778899aabbccddeeff", "", "", ""});
    nlohmann::json events = nlohmann::json::array();
    // Six rolls alternate between slots 0 and 2, and each roll of slot 0 is followed by a move: 6
    // + 3 events. Capture, finish and over bring the record to 12 steps, and the capture has index
    // 9. The squares come from n and not from the face, so the expected positions do not depend on
    // the dice.
    for (int n = 0; n < 6; ++n) {
        const int slot = n % 2 == 0 ? 0 : 2;
        // One face is drawn for each roll, in the order of "n", so the events and the rolls in the
        // proof line up.
        const int face = dice.NextFace();
        events.push_back({{"e", "roll"}, {"s", slot}, {"f", face}, {"n", n}});
        if (slot == 0) events.push_back({{"e", "move"}, {"s", 0}, {"t", 0}, {"from", n}, {"to", n + 1}});
    }
    events.push_back({{"e", "capture"}, {"s", 0}, {"t", 0}, {"from", 3}, {"to", 0}, {"by", 2}});
    events.push_back({{"e", "finish"}, {"s", 0}, {"place", 1}});
    events.push_back({{"e", "over"}});
    // The proof is taken after the last draw, so that it holds all six rolls.
    auto proof = nlohmann::json::parse(ludo::dice_proof::ProofToJson(dice.Proof("G9")));
    // Changes the fifth roll in the proof only; the event keeps its face. The result is always
    // another valid face: 3 becomes 4, and 6 becomes 1.
    if (changeARoll) proof["rolls"][4] = proof["rolls"][4].get<int>() % 6 + 1;
    // "places" and "prizesPaise" are indexed by slot, with 0 for the seats nobody took. Slot 0 is
    // first with 180 paise, which the result line shows as 1.80 rupees.
    nlohmann::json record{{"v", 1},
                          {"gameId", "G9"},
                          {"mode", "classic"},
                          {"totalPlayer", 2},
                          {"seats",
                           {{{"slot", 0}, {"name", "LD1"}, {"nick", "Asha"}, {"avatar", 1}, {"bot", false}},
                            {{"slot", 2}, {"name", "LD2"}, {"nick", "Ravi"}, {"avatar", 2}, {"bot", false}}}},
                          {"events", events},
                          {"result", {{"places", {1, 0, 2, 0}}, {"prizesPaise", {180, 0, 0, 0}}}},
                          {"dice", proof}};
    return record.dump();
}

// A four-player game: every slot rolls twice, slot 1 walks a token out, then every seat finishes.
std::string FourPlayerRecord() {
    ludo::rules::CommittedDice::Secret secret{};
    for (std::size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<uint8_t>(i * 11 + 3);
    ludo::rules::CommittedDice dice(secret);
    dice.Fix({true, true, true, true}, {"", "", "", ""});
    nlohmann::json events = nlohmann::json::array();
    // Each slot rolls at n and n + 4. Slot 1 therefore moves its token 2 at n = 1 and n = 5. With
    // four finishes and the end, the record has 8 + 2 + 4 + 1 = 15 steps.
    for (int n = 0; n < 8; ++n) {
        const int slot = n % 4;
        events.push_back({{"e", "roll"}, {"s", slot}, {"f", dice.NextFace()}, {"n", n}});
        if (slot == 1) events.push_back({{"e", "move"}, {"s", 1}, {"t", 2}, {"from", n}, {"to", n + 1}});
    }
    // Places 1 to 4 go to slots 3, 0, 1 and 2. The "places" array of the result, read by slot,
    // must say the same: 2, 3, 4, 1.
    for (int place = 1; place <= 4; ++place)
        events.push_back({{"e", "finish"}, {"s", (place + 2) % 4}, {"place", place}});
    events.push_back({{"e", "over"}});
    nlohmann::json seats = nlohmann::json::array();
    // One nick is much longer than the others, which puts the width of the seat panels to the test
    // in the overlap check.
    const char* nicks[] = {"Asha", "Ravi Kumar Sharma", "Meena", "Robo Raja"};
    for (int slot = 0; slot < 4; ++slot)
        seats.push_back({{"slot", slot},
                         {"name", "LD" + std::to_string(slot + 1)},
                         {"nick", nicks[slot]},
                         {"avatar", slot},
                         {"bot", slot == 3}});
    nlohmann::json record{{"v", 1},
                          {"gameId", "G12"},
                          {"mode", "classic"},
                          {"totalPlayer", 4},
                          {"seats", seats},
                          {"events", events},
                          {"result", {{"places", {2, 3, 4, 1}}, {"prizesPaise", {0, 0, 0, 360}}}},
                          {"dice", nlohmann::json::parse(ludo::dice_proof::ProofToJson(dice.Proof("G12")))}};
    return record.dump();
}

class ReplayPlayerTest : public LobbyTest {
  protected:
    void SetUp() override {
        LobbyTest::SetUp();
        engine.RegisterScene(scenes::kReplayScene, scenes::BuildReplayScene);
        // With no game id left over from elsewhere, the scene starts empty and each test loads its
        // own record.
        GameStats::replayGameId.clear();
        engine.LoadScene(scenes::kReplayScene);
        // The scene needs a frame after loading before its objects are looked up.
        engine.Step(kFrame);
        replay_ = Get<ReplayPlayer>("ReplayPlayer");
        ASSERT_NE(replay_, nullptr);
    }
    ReplayPlayer* replay_ = nullptr;
};

TEST_F(ReplayPlayerTest, PlaysTheRecordToItsResultWithPauseStepAndSpeeds) {
    EXPECT_EQ(TextOf("statusText"), "No game to replay");
    ASSERT_TRUE(replay_->Load(Record(false)));
    EXPECT_EQ(TextOf("diceCheckText"), "Dice verified");
    EXPECT_TRUE(Object("diceCheckTick")->activeSelf());
    EXPECT_EQ(TextOf("stepText"), "0 / 12");

    // While paused, the replay advances only through Step, so the exact counts below do not depend
    // on time.
    replay_->SetPaused(true);
    replay_->Step();
    EXPECT_EQ(replay_->shownSteps(), 1u);
    EXPECT_NE(TextOf("statusText").find("Asha rolled"), std::string::npos) << TextOf("statusText");
    replay_->Step();
    // The first two events are the roll and the move from 0 to 1, so token 0 of seat 0 stands on
    // square 1.
    EXPECT_EQ(replay_->record()->StateAfter(2).tokens[0][0], 1);
    engine.Step(5);  // paused: nothing moves
    EXPECT_EQ(replay_->shownSteps(), 2u);

    replay_->SetSpeed(4);
    replay_->SetPaused(false);
    // At most 40 frames of 0.25 s, ten seconds in all, so a replay that hangs fails the next check
    // and does not loop forever.
    for (int i = 0; i < 40 && replay_->shownSteps() < 12; ++i) engine.Step(0.25);
    EXPECT_EQ(replay_->shownSteps(), 12u);
    EXPECT_EQ(TextOf("resultText"), "1. Asha \u20B91.80   2. Ravi");
    EXPECT_TRUE(replay_->paused()) << "the end stops the replay";
    EXPECT_EQ(replay_->playButtonText->text, "Play");
    EXPECT_EQ(replay_->record()->StateAfter(12).tokens[0][0], 0) << "captured back to the yard";
    EXPECT_EQ(replay_->record()->StepText(9), "Ravi captured a token of Asha");
    // Every token of both seats is on the board, the captured one back in its yard.
    for (const char* token : {"Seat0Token0", "Seat0Token3", "Seat2Token0", "Seat2Token3"})
        EXPECT_TRUE(Object(token)->activeInHierarchy()) << token;
    EXPECT_FALSE(Object("Seat1Token0")->activeInHierarchy()) << "no player in that seat";
    // Only the seat that rolled last (Ravi) shows a dice, with the face it rolled.
    std::vector<std::string> showingDice;
    // Seats without a player, profile or dice are passed over. The sixth and last roll belongs to
    // slot 2, so its username LD2, not its nick, is the only one left.
    for (Player* p : replay_->boardSeats)
        if (p && p->profile && p->profile->dice_ && p->profile->dice_->activeInHierarchy())
            showingDice.push_back(p->username());
    EXPECT_EQ(showingDice, std::vector<std::string>{"LD2"});
    // "Play" at the end plays it again from the start.
    replay_->SetPaused(false);
    EXPECT_EQ(replay_->shownSteps(), 0u);
    EXPECT_EQ(TextOf("stepText"), "0 / 12");
    EXPECT_EQ(TextOf("resultText"), "");
    if (const char* dir = std::getenv("LUDO_SCREENSHOT_DIR")) {
        std::string error;
        EXPECT_TRUE(engine::WriteScreenshot(engine, std::string(dir) + "/replay.png", &error)) << error;
    }
}

// Two seats or four, at the start and at the end: the replay's texts and controls keep clear of the
// seat panels and the board.
TEST_F(ReplayPlayerTest, NothingOverlapsWithTwoOrFourSeats) {
    // The label names the case in failure messages and also becomes part of the screenshot's file
    // name, so the two pictures do not overwrite each other.
    for (const auto& [what, record] :
         {std::pair{"two seats", Record(false)}, std::pair{"four seats", FourPlayerRecord()}}) {
        SCOPED_TRACE(what);
        engine.LoadScene(scenes::kReplayScene);
        engine.Step(kFrame);
        // The scene has just been loaded again, so the pointer taken in SetUp belongs to the old
        // one and has to be looked up anew.
        replay_ = Get<ReplayPlayer>("ReplayPlayer");
        ASSERT_NE(replay_, nullptr);
        ASSERT_TRUE(replay_->Load(record));
        // The start comes first because the second pass plays on from the same loaded record.
        for (const bool atTheEnd : {false, true}) {
            if (atTheEnd) {
                replay_->SetSpeed(4);
                // The step count comes from the record, since the two differ: 12 and 15. Eighty
                // frames of 0.25 s allow 20 seconds at most.
                for (int i = 0; i < 80 && replay_->shownSteps() < replay_->record()->steps().size(); ++i)
                    engine.Step(0.25);
                EXPECT_EQ(replay_->shownSteps(), replay_->record()->steps().size());
            }
            engine.Step(0.6);
            drivertest::Json objects = drivertest::Json::array();
            for (auto* o : app::driver::ObjectsInDrawingOrder(engine))
                objects.push_back(drivertest::Json::parse(app::driver::DescribeObject(*o).dump()));
            // Comparing with an empty list, and not just asking for emptiness, makes a failure
            // print the overlaps that were found.
            EXPECT_EQ(screenchecks::Overlaps(objects), std::vector<std::string>{}) << (atTheEnd ? "end" : "start");
        }
        if (const char* dir = std::getenv("LUDO_SCREENSHOT_DIR")) {
            std::string error;
            EXPECT_TRUE(engine::WriteScreenshot(engine, std::string(dir) + "/replay-" + what + ".png", &error))
                << error;
        }
    }
}

TEST_F(ReplayPlayerTest, TheBackKeyLeavesForTheLobby) {
    ASSERT_TRUE(replay_->Load(Record(false)));
    // The key is only queued here; it takes effect while the following frames run, and the change
    // of scene needs them too.
    engine.input().QueueKey(engine::KeyCode::Escape);
    engine.Step(kFrame);
    engine.Step(kFrame);
    EXPECT_EQ(engine.activeSceneName(), "Lobby");
}

TEST_F(ReplayPlayerTest, AChangedRollIsNamedAndARecordOfALaterVersionIsRefused) {
    ASSERT_TRUE(replay_->Load(Record(true)));
    EXPECT_TRUE(Object("diceCheckWarning")->activeSelf());
    // A search anchored at position 0 tests for a prefix. The message counts rolls from one, so
    // index 4 of the proof is roll 5. The rest of the text depends on the faces and is left out.
    EXPECT_EQ(TextOf("diceCheckText").rfind("Dice NOT verified: roll 5 showed", 0), 0u) << TextOf("diceCheckText");

    // The records above carry version 1. This one is well-formed JSON, so the refusal comes with a
    // message of its own about the version.
    EXPECT_FALSE(replay_->Load(R"({"v": 2, "seats": [{"slot": 0}]})"));
    EXPECT_EQ(TextOf("statusText"), "This replay needs a newer version of the app.");
    // Text that cannot be parsed makes Load return false; no exception may reach the caller.
    EXPECT_FALSE(replay_->Load("not json"));
}

}  // namespace
}  // namespace lobby_test
