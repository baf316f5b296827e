// The table flow on a manual clock, with a recording host: seating and the waiting count, the start and
// its fees, rolls, moves and the hand-back, refusals, missed turns and removal, drops and departures, the
// result. Frames are checked by command, key and type, as the client reads them.

#include <algorithm>
#include <set>

#include "tests/gameroom/TableFixture.h"

namespace server::game::test {
namespace {

using ludo::rules::Mode;
using ludo::rules::Phase;

// Gives the plain tests a suite name of their own; the parameterised suites below derive from
// TableFixture themselves.
class TableTest : public TableFixture {};

TEST_F(TableTest, JoinerGetsInfoWithItsSeatAndEveryoneHearsJoined) {
    MakeTable();
    Arrive("A", 1);
    ASSERT_EQ(host.profiles.size(), 1u);
    // Arrive makes the account id from 1000 plus the user id, so user 1 has account 1001.
    EXPECT_EQ(host.profiles[0], std::make_pair(std::string("A"), int64_t{1001}));
    auto info = host.Last("Info");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->to, "A");
    // The seating has four slots even at a table for two, with an empty name for each free one.
    EXPECT_EQ(info->params.GetUtfStringArray("username").ValueOr({}), (std::vector<std::string>{"A", "", "", ""}));
    EXPECT_EQ(host.Count("joined"), 1);

    Arrive("B", 2);
    // Two players sit opposite each other; both get the new seating.
    const auto infos = host.Frames("Info");
    // One frame from A's arrival and two from B's. The check is fatal because the index size() - 2
    // below would wrap round on a shorter list.
    ASSERT_GE(infos.size(), 3u);
    for (const Sent& s : {infos[infos.size() - 2], infos.back()}) {
        EXPECT_EQ(s.params.GetUtfStringArray("username").ValueOr({}), (std::vector<std::string>{"A", "", "B", ""}));
    }
    EXPECT_EQ(host.Count("joined"), 2);
}

TEST_F(TableTest, WaitCounterCountsDownOncePerSecondWithTheTablesTerms) {
    // With four seats a single arrival leaves the table waiting, so the count can be watched.
    config.totalPlayer = 4;
    MakeTable();
    Arrive("A", 1);
    Advance(2.5);
    const auto counts = host.Frames("WaitCounter");
    // Over 2.5 seconds the count is sent on arrival and after one and two seconds; the next would
    // be due at three.
    ASSERT_EQ(counts.size(), 3u);
    std::vector<int> values;
    for (const Sent& s : counts) values.push_back(s.params.GetInt("Count").ValueOr(-1));
    EXPECT_EQ(values, (std::vector<int>{15, 14, 13}));
    const gs::Params& p = counts.back().params;
    // The configuration holds 1000 paise, while the frame carries rupees as a double.
    EXPECT_EQ(p.GetDouble("boot").ValueOr(0), 10.0);
    EXPECT_EQ(p.GetDouble("win").ValueOr(0), 36.0);  // 4 x 10 less 10 %
    EXPECT_EQ(p.GetInt("totalPlayer").ValueOr(0), 4);
    EXPECT_EQ(p.GetUtfString("gameType").ValueOr(""), "Classic");
    // The fallback is the opposite of the expected value, here and in the other checks, so a
    // missing key fails the test instead of passing unnoticed.
    EXPECT_FALSE(p.GetBool("botsActive").ValueOr(true));
}

TEST_F(TableTest, FullTableStartsAtOnceAndTakesEveryFee) {
    MakeTable();
    Arrive("A", 1);
    Arrive("B", 2);
    // The table stays in kStarting until the fee outcomes come back, which PayAll supplies further
    // down.
    EXPECT_EQ(table->phase(), TablePhase::kStarting);
    EXPECT_FALSE(host.open);
    auto last = host.Last("WaitCounter");
    ASSERT_TRUE(last);
    // A full table skips the rest of the wait, yet the clients still get a closing count of 0.
    EXPECT_EQ(last->params.GetInt("Count").ValueOr(-1), 0);
    EXPECT_TRUE(last->params.GetBool("botsActive").ValueOr(false));
    ASSERT_TRUE(host.charges);
    ASSERT_EQ(host.charges->size(), 2u);
    EXPECT_EQ((*host.charges)[0].paise, 1000);
    // Both seats are already held while the fees are still outstanding.
    EXPECT_TRUE(host.held.contains("A") && host.held.contains("B"));

    PayAll();
    EXPECT_EQ(table->phase(), TablePhase::kPlaying);
    auto boot = host.Last("CollectBoot");
    ASSERT_TRUE(boot);
    EXPECT_EQ(boot->params.GetDouble("amount").ValueOr(0), 10.0);
    auto status = host.Last("TurnStatus");
    ASSERT_TRUE(status);
    // The counter is the time left in the turn and starts at 15, while turnTimer is one second
    // longer.
    EXPECT_EQ(status->params.GetDouble("counter").ValueOr(0), 15.0);
    EXPECT_EQ(status->params.GetDouble("turnTimer").ValueOr(0), 16.0);
    EXPECT_TRUE(status->params.GetBool("diceActive").ValueOr(false));
    EXPECT_FALSE(status->params.GetBool("extraMove").ValueOr(true));
}

// One way the waiting time can end at a table for four: who is there, and whether a game is
// expected from it. The field charges is the expected number of fee charges, with 0 also standing
// for no request at all.
struct WaitEnd {
    const char* name;
    bool bots;
    int humans;
    bool starts;
    int charges;
};

class WaitEndTest : public TableFixture, public ::testing::WithParamInterface<WaitEnd> {};

TEST_P(WaitEndTest, TheEndOfTheCountStartsWithBotsOrGivesUp) {
    const WaitEnd& c = GetParam();
    config.totalPlayer = 4;
    config.botsActive = c.bots;
    MakeTable();
    // Makes one-letter names with ids from 1, so three humans are A, B and C with ids 1, 2 and 3.
    for (int i = 0; i < c.humans; ++i) Arrive(std::string(1, static_cast<char>('A' + i)), i + 1);
    // Goes one 250 ms tick beyond the end of the wait, so the last count has been handled when the
    // checks run.
    Advance(settings.waitSeconds + 0.25);
    auto last = host.Last("WaitCounter");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->params.GetInt("Count").ValueOr(-1), 0);
    // The flag in the last count follows whether the game starts, not whether bots are configured:
    // TwoWithoutBots expects true as well. The fallback is again the wrong value.
    EXPECT_EQ(last->params.GetBool("botsActive").ValueOr(!c.starts), c.starts);
    EXPECT_EQ(table->phase(), c.starts ? TablePhase::kStarting : TablePhase::kClosed);
    EXPECT_EQ(host.charges ? static_cast<int>(host.charges->size()) : 0, c.charges);
    if (c.starts && c.bots) {
        int botCharges = 0;
        // A bot's charge is recognised by account id 0; the people here have ids from 1001 up.
        for (const FeeCharge& f : *host.charges) botCharges += f.accountId == 0 ? 1 : 0;
        // The bots fill all the free seats, so one human at a table for four means 4 - 1 = 3 bot
        // charges.
        EXPECT_EQ(botCharges, 4 - c.humans) << "the house stakes the bots";
    }
    if (!c.starts) {
        ASSERT_TRUE(host.gaveUp);
        // The phase is kClosed as soon as the table gives up; the host is allowed six more seconds
        // to be told to close.
        Advance(6);
        EXPECT_TRUE(host.closed);
    }
}

// Without bots, two people are enough to start a table for four, but one is not. With bots every
// start has four charges, for example three people and one bot. The names become part of the test
// names, so they must be unique and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WaitEndTest,
                         ::testing::Values(WaitEnd{"OneWithBots", true, 1, true, 4},
                                           WaitEnd{"OneWithoutBots", false, 1, false, 0},
                                           WaitEnd{"TwoWithoutBots", false, 2, true, 2},
                                           WaitEnd{"ThreeWithBots", true, 3, true, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableTest, TheBotsAtATableHaveNamesOfTheirOwn) {
    // Fewer names than bots, and one of them a person's nickname already.
    settings.botNames = {"Nick A", "Robo Rani"};
    config.totalPlayer = 4;
    config.botsActive = true;
    // The names, the size and the bots have to be set before this call, which hands settings and
    // config to the table.
    MakeTable();
    Arrive("A", 1);
    Advance(settings.waitSeconds + 0.25);
    ASSERT_EQ(table->phase(), TablePhase::kStarting);
    auto info = host.Last("Info");
    ASSERT_TRUE(info);
    const auto names = info->params.GetUtfStringArray("nickName").ValueOr({});
    ASSERT_EQ(names.size(), 4u);
    // Three bots share a list in which one free name is left, so at least two of them need a name
    // that is not in it. A set of four shows that no two seats got the same one.
    const std::set<std::string> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), 4u);
    // The one match is the person, whose nickname Arrive built as "Nick " plus "A"; no bot may
    // take it.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Nick A"), 1);
}

// The third argument is the index at which the list is entered, and the last one holds names
// already taken.
TEST(BotNamesTest, FourBotsGetFourNamesFromAShorterList) {
    const std::vector<std::string> names = {"Robo Raja", "Robo Rani", "Robo Veer"};
    // Starting at index 2 gives "Robo Veer", then wraps round to indexes 0 and 1. The fourth bot
    // is back at index 2, where the used name gets the suffix 2.
    const auto four = DistinctBotNames(names, 4, 2, {});
    EXPECT_EQ(four, (std::vector<std::string>{"Robo Veer", "Robo Raja", "Robo Rani", "Robo Veer 2"}));
    // Starting at index 0, "Robo Raja" is taken and skipped, so the next two names are used
    // without a suffix.
    const auto beside = DistinctBotNames(names, 2, 0, {"Robo Raja"});
    EXPECT_EQ(beside, (std::vector<std::string>{"Robo Rani", "Robo Veer"}));
}

TEST_F(TableTest, RollSetsMoveCountsAndTurnIdBeforeDnu) {
    const std::string first = StartTwo();
    Roll(first, 6);
    // The variables come first, so a client that taps its only token at once finds them.
    int varsAt = -1, dnuAt = -1;
    // Keeps the last position of each kind, so the check compares the latest variables of this
    // player with the latest "dnu". The host writes both into one log, which is what makes their
    // order visible.
    for (int i = 0; i < static_cast<int>(host.log.size()); ++i) {
        if (host.log[i].cmd == "<vars>" && host.log[i].to == first) varsAt = i;
        if (host.log[i].cmd == "dnu") dnuAt = i;
    }
    ASSERT_GE(varsAt, 0);
    ASSERT_GT(dnuAt, varsAt);
    const gs::Params& dnu = host.log[dnuAt].params;
    EXPECT_EQ(dnu.GetUtfString("u").ValueOr(""), first);
    EXPECT_EQ(dnu.GetInt("dn").ValueOr(0), 6);
    // All tokens are still in the yard, and a 6 lets any of the four come out.
    EXPECT_EQ(dnu.GetIntArray("pt").ValueOr({}), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(dnu.GetBool("cp").ValueOr(false));
    const gs::Params& vars = host.vars[first];
    // The move counts are stored under the token numbers. Leaving the yard counts as one step,
    // although the face was 6.
    for (const char* token : {"0", "1", "2", "3"}) EXPECT_EQ(vars.GetInt(token).ValueOr(-1), 1) << "opening moves 1";
    // The client sends this number back in its hand-back, so it has to match the game's own turn
    // number.
    EXPECT_EQ(vars.GetInt("turnId").ValueOr(0), table->game()->turnNumber());
}

TEST_F(TableTest, MoveThenTurnOverStartsTheNextTurn) {
    const std::string first = StartTwo();
    Roll(first, 6);
    Move(first, 2);
    // Place 0 is the yard, and a token that comes out stands on place 1.
    EXPECT_EQ(table->game()->tokenPlace(SlotOf(first), 2), 1);
    const int statuses = host.Count("TurnStatus");
    TurnOver(first);
    // The move alone starts no turn; the hand-back adds exactly one status.
    ASSERT_EQ(host.Count("TurnStatus"), statuses + 1);
    EXPECT_EQ(InTurn(), first) << "a 6 gives another roll";
    EXPECT_TRUE(host.Last("TurnStatus")->params.GetBool("extraMove").ValueOr(false));
    // Token 2 is out now, so a 3 can be played, and as it gives no further roll the turn then
    // passes to the other player.
    Roll(first, 3);
    Move(first, 2);
    TurnOver(first);
    EXPECT_EQ(InTurn(), Other(first));
    EXPECT_FALSE(host.Last("TurnStatus")->params.GetBool("extraMove").ValueOr(true));
}

TEST_F(TableTest, WithoutTurnOverTheNextTurnStartsAfterTheTimeOut) {
    const std::string first = StartTwo();
    Roll(first, 2);  // nothing can move
    EXPECT_FALSE(host.Last("dnu")->params.GetBool("cp").ValueOr(true));
    EXPECT_EQ(InTurn(), first);
    // Stops half a second short of the limit to show that the turn is still held; the next half
    // second reaches it exactly.
    Advance(settings.turnOverTimeoutSeconds - 0.5);
    EXPECT_EQ(InTurn(), first);
    Advance(0.5);
    EXPECT_EQ(InTurn(), Other(first));
}

TEST_F(TableTest, TurnStatusTicksEverySecondWithCounterFallingAndTheDiceOffAfterTheRoll) {
    const std::string first = StartTwo();
    // The status sent at the start of the turn is already in the log, so the ticks are counted
    // from here.
    const int before = host.Count("TurnStatus");
    Advance(3);
    auto statuses = host.Frames("TurnStatus");
    ASSERT_EQ(static_cast<int>(statuses.size()), before + 3);
    // Three seconds off the initial 15 leave 12.
    EXPECT_EQ(statuses.back().params.GetDouble("counter").ValueOr(0), 12.0);
    // A 6 leaves the turn waiting for a move, so the status keeps ticking for the same player, now
    // with the dice off.
    Roll(first, 6);
    Advance(1);
    EXPECT_FALSE(host.Last("TurnStatus")->params.GetBool("diceActive").ValueOr(true));
}

// One request that the table must turn down, made through the fixture's public helpers so that a
// plain lambda can act as either player.
struct Refused {
    const char* name;
    // Acts on a fresh game; `first` is the player in turn, `second` the other one.
    std::function<void(TableFixture&, const std::string& first, const std::string& second)> act;
    bool resync;  // a refused move sends the true state to everyone
};

class RefusedRequestTest : public TableFixture, public ::testing::WithParamInterface<Refused> {};

// Notes the state after a valid roll, makes the bad request and checks that turn, phase, tokens
// and frame counts are as before. A new "Info" is the one permitted effect, and just for the cases
// marked resync.
TEST_P(RefusedRequestTest, IsLoggedAndNotApplied) {
    const std::string first = StartTwo();
    const std::string second = Other(first);
    const int firstSlot = SlotOf(first);
    // A roll of 6 that waits for a move, so that both phases can be probed.
    Roll(first, 6);
    // Taken after the roll, so that its own "dnu" and anything else it sent are not counted as
    // effects of the refused request.
    const int turnNumber = table->game()->turnNumber();
    const int dnus = host.Count("dnu");
    const int infos = host.Count("Info");
    const int statuses = host.Count("TurnStatus");
    GetParam().act(*this, first, second);
    EXPECT_EQ(table->game()->turnSlot(), firstSlot);
    EXPECT_EQ(table->game()->phase(), Phase::kMove);
    EXPECT_EQ(table->game()->turnNumber(), turnNumber);
    // The 6 has been rolled but not played, so all four tokens must still be in the yard.
    for (int t = 0; t < 4; ++t) EXPECT_EQ(table->game()->tokenPlace(firstSlot, t), 0);
    EXPECT_EQ(host.Count("dnu"), dnus);
    EXPECT_EQ(host.Count("TurnStatus"), statuses);
    // Compares two booleans, so an "Info" that is sent without need fails just like one that is
    // missing.
    EXPECT_EQ(host.Count("Info") > infos, GetParam().resync);
}

// The cases that name both a token and a user expect a resync, since the sender's board may
// already show the move. Refused rolls, hand-backs and requests expect none.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRequestTest,
    ::testing::Values(
        Refused{"SecondRoll", [](TableFixture& f, const std::string& a, const std::string&) { f.Roll(a, 6); }, false},
        Refused{"RollOutOfTurn", [](TableFixture& f, const std::string&, const std::string& b) { f.Roll(b, 6); },
                false},
        Refused{"DdNamingSomeoneElse",
                [](TableFixture& f, const std::string& a, const std::string& b) {
                    // A player may roll in their own name only, even when it is their turn.
                    f.SetVars(a, gs::Params().SetUtfString("dd", b));
                },
                false},
        Refused{"TokenOutOfRange", [](TableFixture& f, const std::string& a, const std::string&) { f.Move(a, 7); },
                true},
        Refused{"MoveOutOfTurn", [](TableFixture& f, const std::string&, const std::string& b) { f.Move(b, 0); }, true},
        Refused{"MoveForAnotherPlayer",
                [](TableFixture& f, const std::string& a, const std::string& b) {
                    // The user named is in turn, but the sender is not; the sender decides.
                    f.SetVars(b, gs::Params().SetInt("Token", 0).SetUtfString("user", a));
                },
                true},
        Refused{"TokenAsText",
                [](TableFixture& f, const std::string& a, const std::string&) {
                    // Token 0 would be playable here, so the refusal comes from the type alone:
                    // the number has to be an integer.
                    f.SetVars(a, gs::Params().SetUtfString("Token", "0").SetUtfString("user", a));
                },
                true},
        Refused{"TokenWithoutUser",
                [](TableFixture& f, const std::string& a, const std::string&) {
                    // A token with no user is not treated as a move at all, so unlike a bad token
                    // it brings no resync.
                    f.SetVars(a, gs::Params().SetInt("Token", 0));
                },
                false},
        Refused{"TurnOverBeforeTheMove",
                [](TableFixture& f, const std::string& a, const std::string&) { f.TurnOver(a); }, false},
        Refused{"UnknownCommand",
                [](TableFixture& f, const std::string& a, const std::string&) {
                    f.table->OnRequest(a, "Cheat", gs::Params(), f.now);
                },
                false},
        Refused{"AdminDiceWhenNotAllowed",
                [](TableFixture& f, const std::string& a,
                   const std::string&) { f.table->OnRequest(a, "dnu", gs::Params().SetInt("n", 6), f.now); },
                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableTest, AdminMayChooseTheFaceWhereTheSettingsAllowIt) {
    settings.adminDice = true;
    MakeTable();
    // The joins are written out because Arrive gives everyone a profile with the last field false,
    // and A needs it true to count as an admin.
    host.loggedIn = {1, 2};
    table->OnJoin(1, "A", 1001, now);
    table->OnProfile("A", Profile{"Admin", 0, true}, now);
    table->OnJoin(2, "B", 1002, now);
    table->OnProfile("B", Profile{"Player", 0, false}, now);
    PayAll();
    if (InTurn() == "A") {
        Roll("A", 2);
        TurnOver("A");
    }
    ASSERT_EQ(InTurn(), "B");
    table->OnRequest("B", "dnu", gs::Params().SetInt("n", 6), now);
    EXPECT_EQ(host.Count("dnu"), 0) << "not an admin";
    Roll("B", 3);
    TurnOver("B");
    // A is in turn now, because B's 3 could move nothing and the hand-back passed the turn on.
    table->OnRequest("A", "dnu", gs::Params().SetInt("n", 6), now);
    auto dnu = host.Last("dnu");
    ASSERT_TRUE(dnu);
    EXPECT_EQ(dnu->params.GetUtfString("u").ValueOr(""), "A");
    // No face is queued at this point and QueuedFaces would give 1, so the 6 can only come from
    // the request.
    EXPECT_EQ(dnu->params.GetInt("dn").ValueOr(0), 6);
}

TEST_F(TableTest, NotPlayableTokenIsRefusedAndTheBoardsAreResynchronised) {
    const std::string first = StartTwo();
    Roll(first, 6);
    Move(first, 0);
    TurnOver(first);
    Roll(first, 4);  // only token 0 is out
    ASSERT_EQ(host.Last("dnu")->params.GetIntArray("pt").ValueOr({}), (std::vector<int32_t>{0}));
    const int infos = host.Count("Info");
    Move(first, 1);
    // Token 1 stays in the yard, and the roll of 4 still waits for a valid move.
    EXPECT_EQ(table->game()->tokenPlace(SlotOf(first), 1), 0);
    EXPECT_EQ(table->game()->phase(), Phase::kMove);
    // One full state goes to each of the two players, not just to the one who was refused.
    EXPECT_EQ(host.Count("Info"), infos + 2);
}

TEST_F(TableTest, SecondTurnOverAndStaleTurnIdAreRefused) {
    const std::string first = StartTwo();
    Roll(first, 3);  // no move: the turn passes after the hand-back
    TurnOver(first);
    const std::string second = Other(first);
    ASSERT_EQ(InTurn(), second);
    const int statuses = host.Count("TurnStatus");
    // The turn already belongs to the other player, so this must not end it or start another.
    TurnOver(first);  // a second one
    EXPECT_EQ(host.Count("TurnStatus"), statuses);

    Roll(second, 6);
    Move(second, 0);
    // Read before the hand-backs, because SetVars also stores the wrong id in the host's
    // variables, and a later read would return that one.
    const int turnId = host.vars[second].GetInt("turnId").ValueOr(0);
    // Sends an id of the caller's choice, which TurnOver can't do as it takes the stored one.
    auto handBack = [&](int id) {
        SetVars(second,
                gs::Params().SetInt("turnId", id).SetBool("turnOver", true).SetUtfString("turnOverPlayer", second));
    };
    // A hand-back after a move must carry the roll's turn id.
    handBack(turnId + 1);
    EXPECT_EQ(host.Count("TurnStatus"), statuses);
    handBack(turnId);
    // The 6 gives the same player another roll, so the count of statuses is checked and not the
    // name.
    EXPECT_EQ(host.Count("TurnStatus"), statuses + 1);
}

TEST_F(TableTest, CaptureStartsTheCapturersNextRollAtOnce) {
    const std::string x = StartTwo();
    const std::string y = Other(x);
    // Plays token 0 whenever the roll allows a move; a roll that can move nothing is just handed
    // back by pass.
    auto play = [&](const std::string& who, int face) {
        Roll(who, face);
        if (host.Last("dnu")->params.GetBool("cp").ValueOr(false)) Move(who, 0);
    };
    auto pass = [&](const std::string& who) { TurnOver(who); };
    // x walks its token to tokenPlace 22; y opens and steps onto the square 6 ahead of it.
    for (const auto& [who, face] :
         std::vector<std::pair<std::string, int>>{{x, 6}, {x, 5}, {y, 3}, {x, 6}, {x, 6}, {x, 4}, {y, 6}, {y, 1}}) {
        // x comes out on 1, then goes to 6 with the 5; y's 3 moves nothing. Then x goes 12, 18 and
        // 22, and y comes out on 1 and steps to 2. Each 6 keeps the turn, which is why the same
        // player can appear several times in a row.
        play(who, face);
        pass(who);
    }
    // These checks of the position are fatal, since the capture below means nothing if the walk
    // ended elsewhere.
    ASSERT_EQ(table->game()->tokenPlace(SlotOf(x), 0), 22);
    ASSERT_EQ(table->game()->tokenPlace(SlotOf(y), 0), 2);
    ASSERT_EQ(InTurn(), x);
    const int statuses = host.Count("TurnStatus");
    // x goes from 22 to 28. Each player counts places from their own start, and 28 for x is the
    // same square as 2 for y, 26 places apart because the two sit opposite each other.
    play(x, 6);
    EXPECT_EQ(table->game()->tokenPlace(SlotOf(y), 0), 0) << "captured to the yard";
    ASSERT_EQ(host.Count("TurnStatus"), statuses + 1) << "no hand-back awaited after a capture";
    EXPECT_EQ(InTurn(), x);
    EXPECT_TRUE(host.Last("TurnStatus")->params.GetBool("extraMove").ValueOr(false));
}

TEST_F(TableTest, MissedTurnsCountUpAndTheFifthRemovesThePlayer) {
    const std::string first = StartTwo();
    const std::string second = Other(first);
    // `second` acts every turn; `first` never does.
    for (int miss = 1; miss <= settings.missLimit; ++miss) {
        ASSERT_EQ(InTurn(), first);
        // Lets one whole turn run out without any action by the player.
        Advance(settings.turnSeconds);
        auto tm = host.Last("TurnMiss");
        ASSERT_TRUE(tm);
        EXPECT_EQ(tm->params.GetUtfString("username").ValueOr(""), first);
        EXPECT_EQ(tm->params.GetInt("missCount").ValueOr(0), miss);
        // Just the miss that reaches the limit announces the removal.
        EXPECT_EQ(tm->params.GetBool("kickUser").ValueOr(false), miss == settings.missLimit);
        // After the last miss the game is over, so there is no turn left for the other player to
        // take.
        if (miss < settings.missLimit) {
            EXPECT_EQ(InTurn(), second);
            // A 2 moves nothing from the yard, but rolling and handing back counts as acting, so
            // this player collects no misses.
            Roll(second, 2);
            TurnOver(second);
        }
    }
    auto removal = host.Last("RemoveUser");
    ASSERT_TRUE(removal);
    EXPECT_EQ(removal->params.GetUtfString("user").ValueOr(""), first);
    EXPECT_EQ(removal->params.GetUtfString("message").ValueOr(""),
              "You have been removed from the game for missing 5 turns.");
    // Two players: the other one wins.
    EXPECT_EQ(table->phase(), TablePhase::kOver);
    ASSERT_TRUE(host.payout);
    // The prizes are matched by name, so the test depends neither on their order nor on who
    // started.
    for (const PrizePayment& p : host.payout->prizes) {
        EXPECT_EQ(p.place, p.name == second ? 1 : 2);
        EXPECT_EQ(p.paise, p.name == second ? 1800 : 0);
    }
    // Two fees of 1000 paise make 2000; 10 % of that is 200 for the house, which leaves the 1800
    // paid to the winner.
    EXPECT_EQ(host.payout->housePaise, 200);
}

TEST_F(TableTest, ResultIsSentAfterThePayoutWithPlacesPrizesAndAvatars) {
    const std::string first = StartTwo();
    const std::string second = Other(first);
    // `second` leaves the room on purpose (still logged in): it forfeits.
    table->OnLeave(IdOf(second), second, now);
    // A single tick is enough for the forfeit to end a game of two.
    Advance(0.25);
    ASSERT_EQ(table->phase(), TablePhase::kOver);
    EXPECT_EQ(host.Count("winner"), 0) << "the result waits for the money";
    table->OnPaidOut(true, now);
    auto winner = host.Last("winner");
    ASSERT_TRUE(winner);
    const gs::Params& w = winner->params;
    const std::vector<std::string> names{"A", "B"};  // in slot order
    // The result lists just the two players, without the empty slots that "Info" shows.
    EXPECT_EQ(w.GetUtfStringArray("username").ValueOr({}), names);
    EXPECT_EQ(w.GetUtfStringArray("winnerName").ValueOr({}),
              (std::vector<std::string>{"Nick " + names[0], "Nick " + names[1]}));
    EXPECT_EQ(w.GetInt("totalPlayer").ValueOr(0), 2);
    std::vector<int32_t> places, avatars;
    std::vector<double> amounts;
    // The expected lists are built by name because either player may have started. The prize is in
    // rupees, so 1800 paise become 18.0, and the avatars are the user id modulo 8 from Arrive.
    for (const std::string& n : names) {
        places.push_back(n == first ? 1 : 2);
        amounts.push_back(n == first ? 18.0 : 0.0);
        avatars.push_back(n == "A" ? 1 : 2);
    }
    EXPECT_EQ(w.GetIntArray("winnerCount").ValueOr({}), places);
    EXPECT_EQ(w.GetDoubleArray("amount").ValueOr({}), amounts);
    EXPECT_EQ(w.GetIntArray("avatar").ValueOr({}), avatars);
    // Just the presence of the array and its type are checked here, not the colours.
    EXPECT_TRUE(w.GetIntArray("colorIndex").HasValue());
    // The table stays open for this long after the result, and then asks the host to close it.
    Advance(settings.resultSeconds);
    EXPECT_TRUE(host.closed);
}

TEST_F(TableTest, DroppedPlayerKeepsTheSeatAndGetsTheWholeStateWhenBack) {
    const std::string first = StartTwo();
    const int32_t id = IdOf(first);
    host.loggedIn.erase(id);  // the connection is gone
    // The login state tells a drop from a departure: this user is no longer logged in and keeps
    // the seat, while one who leaves still logged in forfeits it.
    table->OnLeave(id, first, now);
    Advance(0.5);
    EXPECT_EQ(table->phase(), TablePhase::kPlaying);
    EXPECT_TRUE(host.held.contains(first));
    EXPECT_EQ(table->SlotOf(first) >= 0, true);

    // The reconnect routine logs in again (a new user id) and joins the room.
    host.loggedIn.insert(50);
    // The user id is new, but the name and the account id are those of the seated player, so the
    // old seat is given back.
    table->OnJoin(50, first, 1000 + id, now);
    auto info = host.Last("Info");
    ASSERT_TRUE(info);
    // The latest state goes to the returning player, who needs it to rebuild the board.
    EXPECT_EQ(info->to, first);
    const auto names = info->params.GetUtfStringArray("username").ValueOr({});
    EXPECT_EQ(names[table->SlotOf(first)], first);
    Roll(first, 6);
    EXPECT_TRUE(host.Last("dnu")->params.GetBool("cp").ValueOr(false)) << "the seat plays on";
    table->OnRequest(first, "getInfo", gs::Params(), now);
    auto answer = host.Last("getInfo");
    ASSERT_TRUE(answer);
    // Asking for the state must show the same seating as the one sent on the return.
    EXPECT_EQ(answer->params.GetUtfStringArray("username").ValueOr({}), names);
}

TEST_F(TableTest, StrangerCannotTakeASeatOnceTheGameRuns) {
    StartTwo();
    table->OnJoin(9, "C", 1009, now);
    auto info = host.Last("Info");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->to, "C");
    // The stranger still gets an "Info", but with a false status and a message giving the reason,
    // and is then removed from the room.
    EXPECT_FALSE(info->params.GetBool("status").ValueOr(true));
    EXPECT_FALSE(info->params.GetUtfString("message").ValueOr("").empty());
    EXPECT_EQ(host.removed, std::vector<std::string>{"C"});
}

TEST_F(TableTest, UnpaidFeeBootsThePlayerAndAGameOfOneFailsWithRefunds) {
    MakeTable();
    Arrive("A", 1);
    Arrive("B", 2);
    ASSERT_TRUE(host.charges);
    // Each outcome gives the name, the account, whether it was paid, and the shares from deposit
    // and winnings. A's 600 and 400 make up the full 1000, and B paid nothing.
    table->OnFeesCollected({{"A", 1001, true, 600, 400}, {"B", 1002, false, 0, 0}}, now);
    auto boot = host.Last("BootPlayer");
    ASSERT_TRUE(boot);
    EXPECT_EQ(boot->to, "B");
    EXPECT_EQ(boot->params.GetUtfString("message").ValueOr(""), "You don't have enough balance to join this table.");
    EXPECT_EQ(host.Count("GameFail"), 1);
    ASSERT_EQ(host.refunds.size(), 1u);
    // B was charged nothing and gets no refund. A's fee goes back in the same two shares in which
    // it was taken.
    ASSERT_EQ(host.refunds[0].fees.size(), 1u);
    EXPECT_EQ(host.refunds[0].fees[0].fromDeposit, 600);
    EXPECT_EQ(host.refunds[0].fees[0].fromWinnings, 400);
    EXPECT_EQ(table->phase(), TablePhase::kClosed);
}

TEST_F(TableTest, ScoreGamePushesItsClockAndEndsWhenItRunsOut) {
    config.mode = Mode::kScore;
    // Mode and length have to be set before StartTwo, which makes the table.
    config.gameSeconds = 40;
    const std::string first = StartTwo();
    const std::string second = Other(first);
    Roll(first, 5);
    // In this mode a 5 can be played at once, without a 6 to bring the token out first.
    Move(first, 1);
    TurnOver(first);
    Advance(2);
    auto timer = host.Last("TournamentTimer");
    ASSERT_TRUE(timer);
    // Two of the 40 seconds have passed.
    EXPECT_EQ(timer->params.GetInt("time").ValueOr(0), 38);
    const auto info = host.Last("Info");
    ASSERT_TRUE(info);
    const auto points = info->params.GetIntArray("TournamentPoints").ValueOr({});
    EXPECT_EQ(points[SlotOf(first)], 5) << "points reach the boards with the next turn";
    // Both sit idle; the clock ends the game before the misses do.
    Advance(38);
    EXPECT_EQ(host.Last("TournamentTimer")->params.GetInt("time").ValueOr(-1), 0);
    EXPECT_EQ(table->phase(), TablePhase::kOver);
    ASSERT_TRUE(host.payout);
    // The 5 points against none decide the places when the time is up.
    for (const PrizePayment& p : host.payout->prizes) EXPECT_EQ(p.place, p.name == first ? 1 : 2);
}

TEST_F(TableTest, BotRollsAndMovesOnItsOwnAndTheBoardsGetItsMoves) {
    config.botsActive = true;
    MakeTable();
    Arrive("A", 1);
    // One person sits at a table for two, so the end of the wait gives the other seat to a bot.
    Advance(settings.waitSeconds + 0.25);
    PayAll();
    ASSERT_EQ(table->phase(), TablePhase::kPlaying);
    // If the person starts, a roll that moves nothing passes the turn, so the bot is in turn
    // either way.
    if (InTurn() == "A") {
        Roll("A", 2);
        TurnOver("A");
    }
    const std::string bot = InTurn();
    ASSERT_TRUE(table->IsBot(SlotOf(bot)));
    const int infos = host.Count("Info");
    // The bot's 6 brings a token out, and the 3 is ready for the extra roll the 6 earns. The
    // assignment also drops any face left in the queue.
    dice.faces = {6, 3};
    // The roll and the move have separate delays, so the clock advances in two stages and the roll
    // is checked first.
    Advance(settings.botRollDelayMilliseconds / 1000.0);
    auto dnu = host.Last("dnu");
    ASSERT_TRUE(dnu);
    EXPECT_EQ(dnu->params.GetUtfString("u").ValueOr(""), bot);
    Advance(settings.botMoveDelayMilliseconds / 1000.0);
    // The bot may pick any token. The sum of the places is 1 when exactly one has come out and the
    // other three are in the yard.
    EXPECT_EQ(table->game()->tokenPlace(SlotOf(bot), 0) + table->game()->tokenPlace(SlotOf(bot), 1) +
                  table->game()->tokenPlace(SlotOf(bot), 2) + table->game()->tokenPlace(SlotOf(bot), 3),
              1);
    EXPECT_GT(host.Count("Info"), infos) << "a bot's move reaches the boards as a full state";
}

}  // namespace
}  // namespace server::game::test
