// Whole games over loopback against the running server, with scripted players: a two-player classic game,
// two people and two bots at a table for four, a player who misses five turns, a drop and rejoin with
// "getInfo", a private table joined by its code, and a contest on its schedule. After each the ledger
// balances (the fixture checks it) and every player's balance moved by exactly the fee and the prize.

#include <algorithm>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>

#include "tests/gameroom/GameServerFixture.h"

namespace server::game::test {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kStart = 10000;  // paise each test account starts with

// The prize of each user name in a "winner" frame, in paise.
std::map<std::string, int64_t> Prizes(const gs::Params& winner) {
    // Stays empty when either list is missing from the frame; ExpectPaid then reports the player's
    // name as absent.
    std::map<std::string, int64_t> prizes;
    const auto names = winner.GetUtfStringArray("username").ValueOr({});
    const auto amounts = winner.GetDoubleArray("amount").ValueOr({});
    // The amounts are rupees in floating point, so they are rounded, not cut off: 0.29 * 100 is
    // slightly below 29 and a plain cast would give 28. The loop ends at the shorter list, so a
    // name without an amount gets no entry.
    for (size_t i = 0; i < names.size() && i < amounts.size(); ++i) prizes[names[i]] = std::llround(amounts[i] * 100);
    return prizes;
}

// The user name in first place.
std::string FirstPlace(const gs::Params& winner) {
    const auto names = winner.GetUtfStringArray("username").ValueOr({});
    const auto places = winner.GetIntArray("winnerCount").ValueOr({});
    for (size_t i = 0; i < names.size() && i < places.size(); ++i) {
        // On a tie this is the first of the tied players in the frame's order. With nobody in
        // first place the result is an empty string, which callers check where it matters.
        if (places[i] == 1) return names[i];
    }
    return "";
}

class GameFlowTest : public GameServerFixture {
  protected:
    // Every human's balance is its start less the fee plus its prize from the result.
    void ExpectPaid(const std::vector<ScriptedPlayer*>& people, int64_t start, int64_t feePaise) {
        // Reads the result from the first player's frames only, so the list must not be empty and
        // that player must have received "winner". A failed ASSERT leaves just this helper; the
        // calling test goes on.
        const gs::Params* winner = people.front()->Last("winner");
        ASSERT_NE(winner, nullptr);
        const auto prizes = Prizes(*winner);
        for (ScriptedPlayer* p : people) {
            // Losers have to be listed as well, with their own amount, or the lookup on the next
            // line would have nothing to find.
            ASSERT_TRUE(prizes.contains(p->Name())) << p->Name();
            // For a fee of 100 and a prize of 180, a start of 10000 becomes 10080 for the winner
            // and 9900 for the loser.
            EXPECT_EQ(Balance(p->Name()), start - feePaise + prizes.at(p->Name())) << p->Name();
        }
    }
    // Passed to Drive as the condition for moving the clock, where it must stand still so that no
    // turn runs out on a player.
    static bool Never() { return false; }
};

TEST_F(GameFlowTest, ServerReadsTheGameSectionsOfItsSettingsFile) {
    EXPECT_EQ(loadedByServer_.turnSeconds, 15);
    EXPECT_EQ(loadedByServer_.privateTables.waitSeconds, 300);
    // An ASSERT, because the next line indexes the list.
    ASSERT_EQ(loadedByServer_.contests.list.size(), 3u);
    EXPECT_EQ(loadedByServer_.contests.list[0].key, "free-roll");
}

TEST_F(GameFlowTest, TwoPlayerClassicGameIsPlayedToTheEndAndTheWinnerIsPaid) {
    auto a = NewPlayer("LD1000000001", kStart);
    auto b = NewPlayer("LD1000000002", kStart);
    const std::string room = QuickTable(*a, 1.0, 2, 1, 10.0);
    // The same request from a second player has to lead to the table that is already waiting. With
    // two different rooms each player would sit alone and the game would never start.
    ASSERT_EQ(QuickTable(*b, 1.0, 2, 1, 10.0), room);
    ASSERT_TRUE(a->Join(room));
    ASSERT_TRUE(b->Join(room));
    // Waits for both result frames, since the checks below read what each player received, not
    // only the first one.
    Drive(
        {a.get(), b.get()}, [&] { return a->Has("winner") && b->Has("winner"); }, Never);

    for (ScriptedPlayer* p : {a.get(), b.get()}) {
        EXPECT_TRUE(p->Has("Info") && p->Has("joined") && p->Has("WaitCounter")) << p->Name();
        ASSERT_TRUE(p->Has("CollectBoot"));
        EXPECT_EQ(p->Last("CollectBoot")->GetDouble("amount").ValueOr(0), 1.0);
    }
    // The first board rather than the last: it shows that the player who joined first sits in slot
    // 0.
    const gs::Params& first = a->received["Info"].front();
    EXPECT_EQ(first.GetUtfStringArray("username").ValueOr({})[0], a->Name());
    const gs::Params& winner = *a->Last("winner");
    // The result lists just the people who played, without gaps, unlike the boards, which have a
    // place for each of the four slots.
    EXPECT_EQ(winner.GetUtfStringArray("username").ValueOr({}), (std::vector<std::string>{a->Name(), b->Name()}));
    EXPECT_EQ(winner.GetUtfStringArray("winnerName").ValueOr({}),
              (std::vector<std::string>{"Nick " + a->Name(), "Nick " + b->Name()}));
    const std::string champion = FirstPlace(winner);
    ASSERT_FALSE(champion.empty());
    EXPECT_EQ(Prizes(winner).at(champion), 180) << "a pot of 2 rupees less 10 %";
    EXPECT_EQ(Balance(champion), kStart - 100 + 180);
    ExpectPaid({a.get(), b.get()}, kStart, 100);
    // The final state shows the winner's four tokens home.
    const auto tokens = a->Last("Info")->GetUtfStringArray("tokenData").ValueOr({});
    // Two players sit opposite each other, in slots 0 and 2 of the four, so the second player's
    // tokens are at index 2, not 1.
    const int slot = champion == a->Name() ? 0 : 2;
    int home = 0;
    // Each slot's entry is a JSON text of its own inside the string array and has to be parsed
    // separately.
    for (const auto& t : nlohmann::json::parse(tokens[slot])) home += t["home"].get<bool>() ? 1 : 0;
    EXPECT_EQ(home, 4);
}

class BotsFlowTest : public GameFlowTest {
  protected:
    // Takes away the bots' waiting times, so that their turns do not depend on long stretches of
    // the clock.
    void CustomizeGame(GameSettings& game) override {
        game.botRollDelayMilliseconds = 0;
        game.botMoveDelayMilliseconds = 0;
        game.botPauseMilliseconds = 0;
    }
};

TEST_F(BotsFlowTest, FourPlayerTableOfTwoPeopleAndTwoBotsPlaysToTheEnd) {
    auto a = NewPlayer("LD1000000011", kStart);
    auto b = NewPlayer("LD1000000012", kStart);
    const std::string room = QuickTable(*a, 1.0, 4, 1, 10.0);
    ASSERT_EQ(QuickTable(*b, 1.0, 4, 1, 10.0), room);
    ASSERT_TRUE(a->Join(room));
    ASSERT_TRUE(b->Join(room));
    // The clock moves while the table waits and while a bot is in turn, never in a person's turn.
    Drive(
        {a.get(), b.get()}, [&] { return a->Has("winner") && b->Has("winner"); },
        [&] { return a->InTurn().empty() || IsBotName(a->InTurn()); });

    const auto& counts = a->received["WaitCounter"];
    ASSERT_FALSE(counts.empty());
    // The count has run down to 0 and the same frame announces bots, which then take the two free
    // seats.
    EXPECT_EQ(counts.back().GetInt("Count").ValueOr(-1), 0);
    EXPECT_TRUE(counts.back().GetBool("botsActive").ValueOr(false));
    const gs::Params& winner = *a->Last("winner");
    const auto names = winner.GetUtfStringArray("username").ValueOr({});
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(std::count_if(names.begin(), names.end(), IsBotName), 2);
    // Bots rolled and their rolls reached the people.
    int botRolls = 0;
    // A bot has no connection to inspect here, so its rolls are counted in the frames that reached
    // a person.
    for (const gs::Params& d : a->received["dnu"]) botRolls += IsBotName(d.GetUtfString("u").ValueOr("")) ? 1 : 0;
    EXPECT_GT(botRolls, 0);
    // The pot of 4 rupees less 10 % goes to the first place; the house staked the bots.
    int64_t total = 0;
    // Sums over all four entries because a bot may win: 4 * 100 = 400 less 40 is 360, whoever gets
    // it. If it is a bot, both people end at 9900.
    for (const auto& [name, prize] : Prizes(winner)) total += prize;
    EXPECT_EQ(total, 360);
    ExpectPaid({a.get(), b.get()}, kStart, 100);
}

TEST_F(GameFlowTest, MissedTurnsAreCountedAndTheFifthRemovesThePlayer) {
    auto a = NewPlayer("LD1000000021", kStart);
    auto b = NewPlayer("LD1000000022", kStart);
    // This player stays in its seat but does not act on its turns, so each one has to run out.
    b->idle = true;
    const std::string room = QuickTable(*a, 1.0, 2, 1, 10.0);
    ASSERT_EQ(QuickTable(*b, 1.0, 2, 1, 10.0), room);
    ASSERT_TRUE(a->Join(room));
    ASSERT_TRUE(b->Join(room));
    // The clock moves only in the idle player's turn, so the other one can't miss any. The end is
    // awaited on the remaining player alone, as the idle one has been removed by then.
    Drive(
        {a.get(), b.get()}, [&] { return a->Has("winner"); }, [&] { return a->InTurn() == b->Name(); }, 1000ms);

    std::vector<int> counts;
    std::vector<bool> kicks;
    for (const gs::Params& m : a->received["TurnMiss"]) {
        EXPECT_EQ(m.GetUtfString("username").ValueOr(""), b->Name());
        counts.push_back(m.GetInt("missCount").ValueOr(0));
        kicks.push_back(m.GetBool("kickUser").ValueOr(false));
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5}));
    // The first four misses are only warnings; the flag comes with the fifth and not before.
    EXPECT_EQ(kicks, (std::vector<bool>{false, false, false, false, true}));
    ASSERT_TRUE(b->Has("RemoveUser"));
    EXPECT_EQ(b->Last("RemoveUser")->GetUtfString("user").ValueOr(""), b->Name());
    // After the removal the boards show the slot empty and the removed player in "kickeduser".
    const gs::Params& info = *a->Last("Info");
    // Index 2 is the idle player's slot, as two players take slots 0 and 2. It is emptied rather
    // than closed up, so the other slots keep their index.
    EXPECT_EQ(info.GetUtfStringArray("username").ValueOr({})[2], "");
    EXPECT_EQ(info.GetUtfStringArray("kickeduser").ValueOr({}), std::vector<std::string>{b->Name()});
    EXPECT_EQ(FirstPlace(*a->Last("winner")), a->Name());
    EXPECT_EQ(Balance(a->Name()), kStart - 100 + 180);
    // Being removed gives no refund: 10000 - 100 = 9900.
    EXPECT_EQ(Balance(b->Name()), kStart - 100);
}

TEST_F(GameFlowTest, DroppedPlayerRejoinsItsSeatAndGetsTheWholeStateWithGetInfo) {
    auto a = NewPlayer("LD1000000031", kStart);
    auto b = NewPlayer("LD1000000032", kStart);
    const std::string room = QuickTable(*a, 1.0, 2, 1, 10.0);
    ASSERT_EQ(QuickTable(*b, 1.0, 2, 1, 10.0), room);
    ASSERT_TRUE(a->Join(room));
    ASSERT_TRUE(b->Join(room));
    // Plays a dozen rolls first, so that there is a position worth restoring; the check for opened
    // tokens below relies on it.
    Drive(
        {a.get(), b.get()}, [&] { return a->Count("dnu") >= 12; }, Never);

    b->Client().Drop();
    // The other player is told that the connection has left the room, although the seat stays
    // taken.
    auto exit = a->Client().WaitFor([](const gs::Frame& f) { return f.op == gs::ToWire(gs::ServerOp::UserExitRoom); });
    ASSERT_TRUE(exit);
    Advance(0ms);  // the table tells the drop from a departure at its next tick
    // Counted after the tick, so that a board sent because of the drop would show up as an extra
    // frame in the pump below.
    const int infos = a->Count("Info");
    a->Pump(50ms);
    EXPECT_EQ(a->Count("Info"), infos) << "a drop changes no seat";

    ASSERT_TRUE(b->Reconnect(Port()));
    ASSERT_TRUE(b->Join(room));
    auto info = b->Client().WaitExtension("Info");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->GetBool("status").ValueOr(false));
    // Both names are in their old slots, 0 and 2: the returning player got its own seat, not a new
    // one.
    EXPECT_EQ(info->GetUtfStringArray("username").ValueOr({}),
              (std::vector<std::string>{a->Name(), "", b->Name(), ""}));
    b->Client().Extension("getInfo", gs::Params(), b->roomId);
    auto state = b->Client().WaitExtension("getInfo");
    ASSERT_TRUE(state);
    // Neither player acts and the clock is not advanced between the two frames, so the board
    // pushed on joining and the one asked for must agree.
    EXPECT_EQ(state->GetUtfStringArray("username").ValueOr({}), info->GetUtfStringArray("username").ValueOr({}));
    EXPECT_EQ(state->GetUtfStringArray("tokenData").ValueOr({}), info->GetUtfStringArray("tokenData").ValueOr({}));
    int opened = 0;
    for (const auto& json : state->GetUtfStringArray("tokenData").ValueOr({})) {
        // Empty slots need valid JSON too, since parse throws on an empty string.
        for (const auto& t : nlohmann::json::parse(json)) opened += t["isOpen"].get<bool>() ? 1 : 0;
    }
    EXPECT_GT(opened, 0) << "the state is the running game's, not a fresh one";

    // Play on from wherever the game is; the clock moves only when the returned player is in turn and
    // quiet (it may have dropped in the middle of its turn, which then runs on or out).
    Drive(
        {a.get(), b.get()}, [&] { return a->Has("winner") && b->Has("winner"); },
        [&] { return a->InTurn() == b->Name(); }, 1000ms);
    ExpectPaid({a.get(), b.get()}, kStart, 100);
}

// Adds nothing to its base; it only gives the private table its own suite name.
class PrivateFlowTest : public GameFlowTest {};

TEST_F(PrivateFlowTest, PrivateTableIsJoinedByItsCodeAndPaysItsPot) {
    constexpr int64_t kRich = 100000;  // 1,000 rupees: private tables start at 500
    auto a = NewPlayer("LD1000000041", kRich);
    auto b = NewPlayer("LD1000000042", kRich);
    auto c = NewPlayer("LD1000000043", kRich);
    a->Client().Extension("JoinTable", gs::Params()
                                           .SetInt("totalPlayer", 2)
                                           .SetDouble("entryFee", 500.0)
                                           .SetBool("isPrivate", true)
                                           .SetUtfString("version", "1.0.0"));
    auto opened = a->Client().WaitExtension("JoinTable");
    ASSERT_TRUE(opened);
    ASSERT_TRUE(opened->GetBool("s").ValueOr(false)) << opened->GetUtfString("m").ValueOr("");
    const std::string room = opened->GetUtfString("n").ValueOr("");
    const std::string code = opened->GetUtfString("code").ValueOr("");
    ASSERT_EQ(code.size(), 6u);
    // The permitted characters leave out I, O, 0 and 1, which are easily confused when a code is
    // read aloud or typed.
    EXPECT_EQ(code.find_first_not_of("ABCDEFGHJKLMNPQRSTUVWXYZ23456789"), std::string::npos);
    EXPECT_EQ(room.find(code), std::string::npos) << "the room's name does not give the code away";

    c->Client().Extension("JoinPrivateTable",
                          gs::Params().SetUtfString("code", code == "ZZZZZZ" ? "YYYYYY" : "ZZZZZZ"));
    auto wrong = c->Client().WaitExtension("JoinPrivateTable");
    ASSERT_TRUE(wrong);
    // The fallback is the value that fails the check, so an answer without the field can't pass as
    // a refusal. The other checks of this kind choose their fallbacks the same way.
    EXPECT_FALSE(wrong->GetBool("s").ValueOr(true));
    EXPECT_EQ(wrong->GetUtfString("m").ValueOr(""), "No private table has this code.");

    std::string lower = code;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, and char may be signed.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // A code typed with a leading space and in lower case must still work: for "ABC234" the
    // request carries " abc234". The answer returns it in its original form.
    b->Client().Extension("JoinPrivateTable", gs::Params().SetUtfString("code", " " + lower));
    auto joined = b->Client().WaitExtension("JoinPrivateTable");
    ASSERT_TRUE(joined);
    ASSERT_TRUE(joined->GetBool("s").ValueOr(false)) << joined->GetUtfString("m").ValueOr("");
    EXPECT_EQ(joined->GetUtfString("n").ValueOr(""), room);
    EXPECT_EQ(joined->GetUtfString("code").ValueOr(""), code);

    // This player neither opened the table nor gave its code, so the room name alone must not be
    // enough.
    EXPECT_FALSE(c->Join(room)) << "a stranger who knows the name finds no seat";
    ASSERT_TRUE(a->Join(room));
    ASSERT_TRUE(b->Join(room));
    Drive(
        {a.get(), b.get()}, [&] { return a->Has("winner") && b->Has("winner"); }, Never);

    const gs::Params& info = a->received["Info"].front();
    EXPECT_TRUE(info.GetBool("isPrivate").ValueOr(false));
    EXPECT_EQ(info.GetUtfString("code").ValueOr(""), code);
    const std::string champion = FirstPlace(*a->Last("winner"));
    // 2 * 50000 = 100000 paise, less 10000, leaves 90000. The winner therefore ends at 140000 and
    // the loser at 50000.
    EXPECT_EQ(Prizes(*a->Last("winner")).at(champion), 90000) << "a pot of 1,000 rupees less 10 %";
    ExpectPaid({a.get(), b.get()}, kRich, 50000);
    // The player who was turned away twice has paid nothing.
    EXPECT_EQ(Balance(c->Name()), kRich);
}

// One refused request and the message expected for it. The name becomes part of the test's name,
// so it has to be unique and made of letters, digits or underscores.
struct PrivateAsk {
    const char* name;
    int seats;
    double fee;
    const char* version;
    const char* message;
};

// Uses WithParamInterface because the base is already a test fixture; TestWithParam would bring in
// a second Test base.
class PrivateRequestTest : public GameFlowTest, public ::testing::WithParamInterface<PrivateAsk> {};

TEST_P(PrivateRequestTest, IsRefusedWithTheReason) {
    const PrivateAsk& c = GetParam();
    auto a = NewPlayer("LD1000000061", kStart);
    a->Client().Extension("JoinTable", gs::Params()
                                           .SetInt("totalPlayer", c.seats)
                                           .SetDouble("entryFee", c.fee)
                                           .SetBool("isPrivate", true)
                                           .SetUtfString("version", c.version));
    auto answer = a->Client().WaitExtension("JoinTable");
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->GetBool("s").ValueOr(true));
    EXPECT_EQ(answer->GetUtfString("m").ValueOr(""), c.message);
    // A refusal must not carry a room name, or the client could try to join a table it has no seat
    // at.
    EXPECT_FALSE(answer->Contains("n"));
    EXPECT_EQ(Balance(a->Name()), kStart);
}

// The account holds 100 rupees and each case asks for 500 or more, so none is affordable. The
// first four messages thus also show that seats, fee and version are judged before the balance.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateRequestTest,
    ::testing::Values(
        PrivateAsk{"FourSeats", 4, 500, "1.0.0", "Invalid request."},
        PrivateAsk{"FeeOffTheSteps", 2, 600, "1.0.0", "This entry fee is not available for private tables."},
        PrivateAsk{"FeeAboveTheTop", 2, 10500, "1.0.0", "This entry fee is not available for private tables."},
        PrivateAsk{"OldClient", 2, 500, "0.9", "A newer version of the game is available. Please update to continue."},
        PrivateAsk{"NotEnoughMoney", 2, 500, "1.0.0", "You don't have enough balance to join this table."}),
    [](const auto& info) { return std::string(info.param.name); });

class ContestFlowTest : public GameFlowTest {
  protected:
    // Shortens the game to 120 seconds, the same amount by which the test later advances the clock
    // to end it. The two values have to change together.
    void CustomizeGame(GameSettings& game) override { game.contests.gameSeconds = 120; }
};

TEST_F(ContestFlowTest, ContestFromTheScheduleStartsOnTimeAndPaysItsPrize) {
    auto a = NewPlayer("LD1000000051", kStart);
    auto b = NewPlayer("LD1000000052", kStart);
    a->Client().Extension("gco", gs::Params());
    auto list = a->Client().WaitExtension("gco");
    ASSERT_TRUE(list);
    std::string key;
    for (const std::string& text : list->GetUtfStringArray("d").ValueOr({})) {
        const auto d = nlohmann::json::parse(text);
        // With the search pinned to position 0, rfind is a test for a prefix; the rest of the key
        // is left open and taken from the server's list.
        if (d["key"].get<std::string>().rfind("cup-10-", 0) != 0) continue;
        key = d["key"];
        EXPECT_EQ(d["startTimeRemaining"], 900) << "every 15 minutes from midnight";
        EXPECT_EQ(d["totalTime"], 900);
        EXPECT_EQ(d["entryFee"], 10);
        EXPECT_EQ(d["winAmount"], nlohmann::json::array({18.0}));
    }
    ASSERT_FALSE(key.empty());
    std::string room;
    for (ScriptedPlayer* p : {a.get(), b.get()}) {
        p->Client().Extension("jco", gs::Params().SetUtfString("n", key));
        auto answer = p->Client().WaitExtension("jco");
        ASSERT_TRUE(answer);
        ASSERT_TRUE(answer->GetBool("status").ValueOr(false)) << answer->GetUtfString("m").ValueOr("");
        // The first answer sets the room and the second player's answer is compared with it.
        if (room.empty()) room = answer->GetUtfString("gamename").ValueOr("");
        EXPECT_EQ(answer->GetUtfString("gamename").ValueOr(""), room) << "two players share one table";
    }
    a->Client().Extension("gco", gs::Params());
    auto again = a->Client().WaitExtension("gco");
    ASSERT_TRUE(again);
    bool listed = false;
    for (const std::string& text : again->GetUtfStringArray("d").ValueOr({})) {
        const auto d = nlohmann::json::parse(text);
        // Compares the whole array, so both names must be there in the order of joining and nobody
        // else. If the contest has vanished from the list, the flag stays false and the check
        // below fails.
        if (d["key"] == key) listed = d["joinedPlayers"] == nlohmann::json::array({a->Name(), b->Name()});
    }
    EXPECT_TRUE(listed);

    ASSERT_TRUE(a->Join(room));
    ASSERT_TRUE(b->Join(room));
    // The table waits for the contest's start, then both play until a dozen rolls are done.
    Drive(
        {a.get(), b.get()}, [&] { return a->Count("dnu") >= 12; }, [&] { return a->InTurn().empty(); }, 60000ms);
    std::vector<int> counts;
    for (const gs::Params& w : a->received["WaitCounter"]) counts.push_back(w.GetInt("Count").ValueOr(-1));
    // Guards the front and back calls below, and a single count could not show a countdown.
    ASSERT_GE(counts.size(), 2u);
    EXPECT_LE(counts.front(), 900);
    EXPECT_EQ(counts.back(), 0);
    // Read from the back the counts must not fall: 840, 780, 0 becomes 0, 780, 840. Equal
    // neighbours are allowed, so a repeated frame does no harm.
    EXPECT_TRUE(std::is_sorted(counts.rbegin(), counts.rend())) << "the count falls to the start";
    ASSERT_TRUE(a->Has("cjoi"));
    EXPECT_TRUE(a->Last("cjoi")->GetBool("s").ValueOr(false));
    EXPECT_TRUE(a->Last("Info")->GetBool("isTournament").ValueOr(false));
    // The game's clock runs out.
    Advance(120000ms);
    Drive(
        {a.get(), b.get()}, [&] { return a->Has("winner") && b->Has("winner"); }, Never);
    ASSERT_TRUE(a->Has("TournamentTimer"));
    EXPECT_EQ(a->Last("TournamentTimer")->GetInt("time").ValueOr(-1), 0);
    int64_t total = 0;
    // Adds up all prizes because time, not a finished board, ends this game and a tie is possible.
    // A sole winner ends at 10000 - 1000 + 1800 = 10800; two who share get 900 each and end at
    // 9900.
    for (const auto& [name, prize] : Prizes(*a->Last("winner"))) total += prize;
    EXPECT_EQ(total, 1800) << "the first place's 18 rupees (shared on a tie)";
    ExpectPaid({a.get(), b.get()}, kStart, 1000);
}

class LonelyContestTest : public GameFlowTest {
  protected:
    // With bots switched off nobody can fill the second seat, so a single player is left without
    // an opponent.
    void CustomizeGame(GameSettings& game) override { game.contests.botsActive = false; }
};

TEST_F(LonelyContestTest, ContestWithoutOpponentsTellsThePlayerAndTakesNothing) {
    auto a = NewPlayer("LD1000000071", kStart);
    a->Client().Extension("gco", gs::Params());
    auto list = a->Client().WaitExtension("gco");
    ASSERT_TRUE(list);
    std::string key;
    for (const std::string& text : list->GetUtfStringArray("d").ValueOr({})) {
        const auto d = nlohmann::json::parse(text);
        if (d["key"].get<std::string>().rfind("cup-10-", 0) == 0) key = d["key"];
    }
    a->Client().Extension("jco", gs::Params().SetUtfString("n", key));
    auto answer = a->Client().WaitExtension("jco");
    ASSERT_TRUE(answer && answer->GetBool("status").ValueOr(false));
    ASSERT_TRUE(a->Join(answer->GetUtfString("gamename").ValueOr("")));
    // The clock may always move here: a game never starts, so there is no turn that could run out.
    Drive(
        {a.get()}, [&] { return a->Has("cjoi"); }, [] { return true; }, 60000ms);
    // The same frame that confirms the start in the contest above carries false here and tells the
    // player that nothing will be played.
    EXPECT_FALSE(a->Last("cjoi")->GetBool("s").ValueOr(true));
    const gs::Params* last = a->Last("WaitCounter");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetInt("Count").ValueOr(-1), 0);
    EXPECT_FALSE(last->GetBool("botsActive").ValueOr(true)) << "the client leaves the room";
    // The fee is collected at the start of a game, which never came, so the balance is untouched
    // and needs no refund.
    EXPECT_FALSE(a->Has("CollectBoot"));
    EXPECT_EQ(Balance(a->Name()), kStart);
}

TEST_F(GameFlowTest, ContestJoinIsRefusedForAnUnknownKey) {
    auto a = NewPlayer("LD1000000081", kStart);
    // Has the prefix of a real cup but is not a key the server handed out, so a matching beginning
    // must not be enough to join.
    a->Client().Extension("jco", gs::Params().SetUtfString("n", "cup-10-1"));
    auto answer = a->Client().WaitExtension("jco");
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->GetBool("status").ValueOr(true));
    EXPECT_EQ(answer->GetUtfString("m").ValueOr(""), "This contest is not open for joining.");
}

}  // namespace
}  // namespace server::game::test
