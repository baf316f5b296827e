// Fair play on a real table over loopback. The committed dice: the commitment before the game, the seeds
// of a player who sent one, of a player who did not (an old client) and of bots, every roll numbered, and
// the revealed seed with which `ludo-verify` accepts the game's record and refuses changed ones. The
// replay: the stored record, listed and sent to the players only, played through the rules engine again
// ends in the recorded result. Self-exclusion through the zone's commands.

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "common/ludo/DiceProof.h"
#include "server/game/rules/Game.h"
#include "tests/gameroom/GameServerFixture.h"

namespace server::game::test {
namespace {

using namespace std::chrono_literals;
using ludo::dice_proof::GameProof;

constexpr int64_t kStart = 10000;
constexpr const char* kSeedOfA = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
constexpr const char* kSeedOfB = "a0b1c2d3e4f5061728394a5b6c7d8e9f";

class FairPlayTest : public GameServerFixture {
  protected:
    FairPlayTest() { committedDice_ = true; }
    void CustomizeGame(GameSettings& game) override {
        game.botRollDelayMilliseconds = 0;
        game.botMoveDelayMilliseconds = 0;
        game.botPauseMilliseconds = 0;
    }

    // Runs ludo-verify on the record; its exit status and what it printed.
    int RunVerifier(const GameProof& proof, std::string* out) {
        const std::string file = (dataDir_ / "GAME.json").string();
        std::ofstream(file) << ludo::dice_proof::ProofToJson(proof);
        FILE* pipe = ::popen((std::string(LUDO_VERIFY_PATH) + " '" + file + "' 2>&1").c_str(), "r");
        if (!pipe) return -1;
        char buffer[512];
        out->clear();
        while (std::fgets(buffer, sizeof buffer, pipe)) *out += buffer;
        const int status = ::pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The record of the game from the "winner" frame.
GameProof ProofFrom(const gs::Params& winner) {
    GameProof proof;
    proof.commitment = winner.GetUtfString("diceCommit").ValueOr("");
    proof.secret = winner.GetUtfString("diceSeed").ValueOr("");
    const auto seeds = winner.GetUtfStringArray("diceSeeds").ValueOr({});
    const auto slots = winner.GetIntArray("diceSeedSlots").ValueOr({});
    const auto server = winner.GetBoolArray("diceSeedServer").ValueOr({});
    for (std::size_t i = 0; i < seeds.size() && i < slots.size() && i < server.size(); ++i)
        proof.seeds.push_back({slots[i], seeds[i], server[i]});
    for (int32_t face : winner.GetIntArray("diceRolls").ValueOr({})) proof.rolls.push_back(face);
    return proof;
}

TEST_F(FairPlayTest, PeopleAndBotsPlayOnSeededCommittedDiceAndTheRecordVerifies) {
    auto a = NewPlayer("LD1000000101", kStart);
    auto b = NewPlayer("LD1000000102", kStart);
    const std::string room = QuickTable(*a, 1.0, 4, 1, 10.0);
    ASSERT_EQ(QuickTable(*b, 1.0, 4, 1, 10.0), room);
    ASSERT_TRUE(a->Join(room));
    gs::Params seed;
    seed.SetUtfString("clientSeed", kSeedOfA);
    a->Client().Extension("ping", seed, a->roomId);
    ASSERT_TRUE(b->Join(room));  // an old client: no seed
    Drive(
        {a.get(), b.get()}, [&] { return a->Has("winner") && b->Has("winner"); },
        [&] { return a->InTurn().empty() || IsBotName(a->InTurn()); });

    // The commitment is out before the game and does not change.
    const std::string commit = a->received["Info"].front().GetUtfString("diceCommit").ValueOr("");
    ASSERT_EQ(commit.size(), 64u);
    EXPECT_FALSE(a->received["Info"].front().Contains("diceSeeds")) << "the seeds are fixed when the game starts";
    ASSERT_TRUE(a->Has("CollectBoot"));
    const gs::Params& boot = *a->Last("CollectBoot");
    EXPECT_EQ(boot.GetUtfString("diceCommit").ValueOr(""), commit);
    const auto seeds = boot.GetUtfStringArray("diceSeeds").ValueOr({});
    const auto slots = boot.GetIntArray("diceSeedSlots").ValueOr({});
    const auto fromServer = boot.GetBoolArray("diceSeedServer").ValueOr({});
    ASSERT_EQ(seeds.size(), 4u);
    EXPECT_EQ(slots, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(seeds[0], kSeedOfA);
    EXPECT_EQ(fromServer, (std::vector<bool>{false, true, true, true})) << "b and the bots get the server's seeds";

    const gs::Params& winner = *a->Last("winner");
    const GameProof proof = ProofFrom(winner);
    EXPECT_EQ(proof.commitment, commit);
    ASSERT_EQ(proof.seeds.size(), 4u);
    ASSERT_FALSE(proof.rolls.empty());
    EXPECT_TRUE(ludo::dice_proof::Verify(proof).ok) << ludo::dice_proof::Verify(proof).message;
    // Every roll the players saw carries its number, and the face is that roll's.
    std::set<int> numbers;
    for (const gs::Params& d : a->received["dnu"]) {
        const int n = d.GetInt("rn").ValueOr(-1);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, static_cast<int>(proof.rolls.size()));
        EXPECT_EQ(d.GetInt("dn").ValueOr(0), proof.rolls[n]) << "roll " << n;
        numbers.insert(n);
    }
    EXPECT_EQ(numbers.size(), a->received["dnu"].size()) << "no number twice";

    std::string out;
    EXPECT_EQ(RunVerifier(proof, &out), 0) << out;
    EXPECT_NE(out.find("Dice verified"), std::string::npos) << out;

    GameProof changedRoll = proof;
    const std::size_t n = changedRoll.rolls.size() / 2;
    changedRoll.rolls[n] = changedRoll.rolls[n] % 6 + 1;
    EXPECT_EQ(RunVerifier(changedRoll, &out), 1) << out;
    EXPECT_NE(out.find("Roll " + std::to_string(n + 1) + " "), std::string::npos) << out;

    GameProof changedSeed = proof;
    changedSeed.seeds[0].seed = "ffeeddccbbaa99887766554433221100";
    EXPECT_EQ(RunVerifier(changedSeed, &out), 1) << out;

    GameProof otherSecret = proof;
    otherSecret.secret[0] = otherSecret.secret[0] == 'a' ? 'b' : 'a';
    EXPECT_EQ(RunVerifier(otherSecret, &out), 1) << out;
    EXPECT_NE(out.find("commitment"), std::string::npos) << out;
}

// Faces in the recorded order.
class RecordedDice final : public ludo::rules::FaceSource {
  public:
    explicit RecordedDice(std::vector<int> faces) : faces_(std::move(faces)) {}
    int NextFace() override { return next_ < faces_.size() ? faces_[next_++] : 0; }

  private:
    std::vector<int> faces_;
    std::size_t next_ = 0;
};

// Plays the record's actions through the rules engine; the places it ends with (empty when an action
// was refused).
std::array<int, 4> Replay(const nlohmann::json& record, std::string* problem) {
    using namespace ludo::rules;
    GameSetup setup;
    for (Mode m : {Mode::kClassic, Mode::kQuick, Mode::kScore, Mode::kTurbo, Mode::kNinja})
        if (record["mode"] == ModeName(m)) setup.mode = m;
    for (const auto& seat : record["seats"]) setup.seated[seat["slot"].get<int>()] = true;
    setup.firstSlot = record["firstSlot"];
    setup.winners = record["winners"];
    setup.movesPerPlayer = record["movesPerPlayer"];
    setup.missLimit = 5;
    RecordedDice dice(record["dice"]["rolls"].get<std::vector<int>>());
    Events events;
    auto game = Game::Start(setup, dice, events);
    if (!game) {
        *problem = "the set-up was refused";
        return {};
    }
    for (const auto& e : record["events"]) {
        const std::string kind = e["e"];
        Refusal r = Refusal::kNone;
        if (kind == "roll") {
            r = game->Roll(e["s"], dice, events);
        } else if (kind == "move") {
            r = game->Move(e["s"], e["t"], events);
        } else if (kind == "miss") {
            r = game->MissTurn(e["s"], events);
        } else if (kind == "remove" && game->status(e["s"]) == PlayerStatus::kPlaying) {
            r = game->Remove(e["s"], events);
        } else if (kind == "over" && !game->IsOver()) {
            game->EndNow(events);
        }
        if (r != Refusal::kNone) {
            *problem = "the engine refused " + e.dump();
            return {};
        }
    }
    return game->Places();
}

TEST_F(FairPlayTest, TheRecordOfAGameIsListedForItsPlayersAndReplaysToTheRecordedResult) {
    auto a = NewPlayer("LD1000000111", kStart);
    auto b = NewPlayer("LD1000000112", kStart);
    auto c = NewPlayer("LD1000000113", kStart);
    const std::string room = QuickTable(*a, 1.0, 2, 1, 10.0);
    ASSERT_EQ(QuickTable(*b, 1.0, 2, 1, 10.0), room);
    ASSERT_TRUE(a->Join(room));
    ASSERT_TRUE(b->Join(room));
    // b fills the table, so its seed arrives while the fees are being taken: the game waits for it.
    gs::Params seed;
    seed.SetUtfString("clientSeed", kSeedOfB);
    b->Client().Extension("ping", seed, b->roomId);
    Drive(
        {a.get(), b.get()}, [&] { return a->Has("winner") && b->Has("winner"); }, [] { return true; }, 100ms);
    const gs::Params& winner = *a->Last("winner");
    const auto seeds = winner.GetUtfStringArray("diceSeeds").ValueOr({});
    ASSERT_EQ(seeds.size(), 2u);
    EXPECT_EQ(seeds[1], kSeedOfB);

    a->Client().Extension("rpl", gs::Params());
    const auto list = a->Client().WaitExtension("rpl");
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->GetBool("s").ValueOr(false));
    const auto games = list->GetUtfStringArray("games").ValueOr({});
    ASSERT_EQ(games.size(), 1u);
    const auto summary = nlohmann::json::parse(games[0]);
    EXPECT_EQ(summary["mode"], "classic");
    EXPECT_EQ(summary["version"], 1);
    const std::string gameId = summary["gameId"];

    gs::Params ask;
    ask.SetUtfString("id", gameId);
    a->Client().Extension("rpg", ask);
    const auto sent = a->Client().WaitExtension("rpg");
    ASSERT_TRUE(sent);
    ASSERT_TRUE(sent->GetBool("s").ValueOr(false));
    const auto record = nlohmann::json::parse(sent->GetUtfString("record").ValueOr("{}"));
    EXPECT_EQ(record["v"], 1);
    EXPECT_EQ(record["gameId"], gameId);
    ASSERT_EQ(record["seats"].size(), 2u);
    EXPECT_EQ(record["seats"][0]["name"], a->Name());

    // The record's dice are the game's and verify.
    std::string error;
    const auto proof = ludo::dice_proof::ProofFromJson(record["dice"].dump(), &error);
    ASSERT_TRUE(proof) << error;
    EXPECT_EQ(proof->rolls, ProofFrom(winner).rolls);
    EXPECT_TRUE(ludo::dice_proof::Verify(*proof).ok);
    // Every roll the players saw is in the record, in order.
    std::vector<int> recordedRolls;
    for (const auto& e : record["events"])
        if (e["e"] == "roll") recordedRolls.push_back(e["f"]);
    std::vector<int> seen;
    for (const gs::Params& d : a->received["dnu"]) seen.push_back(d.GetInt("dn").ValueOr(0));
    EXPECT_EQ(recordedRolls, seen);

    // Played again through the rules, the record ends where the game ended.
    std::string problem;
    const std::array<int, 4> places = Replay(record, &problem);
    ASSERT_TRUE(problem.empty()) << problem;
    const auto recordedPlaces = record["result"]["places"].get<std::vector<int>>();
    EXPECT_EQ(std::vector<int>(places.begin(), places.end()), recordedPlaces);
    const auto names = winner.GetUtfStringArray("username").ValueOr({});
    const auto winnerPlaces = winner.GetIntArray("winnerCount").ValueOr({});
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(places[0], winnerPlaces[0]) << names[0];
    EXPECT_EQ(places[2], winnerPlaces[1]) << names[1];

    // Another player gets neither the game in a list nor its record.
    c->Client().Extension("rpl", gs::Params());
    const auto otherList = c->Client().WaitExtension("rpl");
    ASSERT_TRUE(otherList);
    EXPECT_TRUE(otherList->GetUtfStringArray("games").ValueOr({}).empty());
    c->Client().Extension("rpg", ask);
    const auto refused = c->Client().WaitExtension("rpg");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->GetBool("s").ValueOr(true));
    EXPECT_EQ(refused->GetUtfString("m").ValueOr(""), "This game has no replay.");
}

// Self-exclusion through the zone's commands: a paid table and a deposit are refused with the end date
// named, a free contest stays open, and asking for a shorter exclusion does not lift it.
TEST_F(FairPlayTest, SelfExclusionRefusesAPaidTableAndADepositAndAllowsAFreeGame) {
    auto a = NewPlayer("LD1000000121", kStart);
    gs::Params exclude;
    exclude.SetInt("days", 7);
    a->Client().Extension("rgx", exclude);
    const auto excluded = a->Client().WaitExtension("rgx");
    ASSERT_TRUE(excluded);
    ASSERT_TRUE(excluded->GetBool("s").ValueOr(false)) << excluded->GetUtfString("m").ValueOr("");
    EXPECT_TRUE(excluded->GetBool("excluded").ValueOr(false));
    const std::string until = excluded->GetUtfString("excludedUntil").ValueOr("");
    ASSERT_FALSE(until.empty());

    gs::Params shorter;
    shorter.SetInt("days", 1);
    a->Client().Extension("rgx", shorter);
    const auto still = a->Client().WaitExtension("rgx");
    ASSERT_TRUE(still);
    EXPECT_EQ(still->GetUtfString("excludedUntil").ValueOr(""), until) << "it cannot be lifted early";

    const Settings& s = ServerSettings();
    gs::Params ask;
    ask.SetDouble("entryFee", 1.0).SetInt("totalPlayer", 2).SetBool("isPrivate", false).SetBool("isTournament", false)
        .SetBool("isQuickMode", false).SetBool("isTurboMode", false).SetBool("isNinjaMode", false)
        .SetInt("totalWinnerPlayer", 1).SetDouble("commission", 10.0).SetUtfString(s.markerKey, s.markerValue);
    a->Client().Extension("ltc", ask);
    const auto table = a->Client().WaitExtension("ltc");
    ASSERT_TRUE(table);
    EXPECT_FALSE(table->GetBool("s").ValueOr(true));
    EXPECT_EQ(table->GetUtfString("m").ValueOr(""),
              "You have excluded yourself from money games until " + until + ". Free games stay open.");

    gs::Params deposit;
    deposit.SetDouble("amount", 100).SetUtfString("type", "upi");
    a->Client().Extension("pgr", deposit);
    const auto order = a->Client().WaitExtension("pgr");
    ASSERT_TRUE(order);
    EXPECT_FALSE(order->GetBool("status").ValueOr(true));
    EXPECT_EQ(order->GetUtfString("m").ValueOr(""),
              "You have excluded yourself from deposits and money games until " + until + ".");

    // The free contest takes the player.
    a->Client().Extension("gco", gs::Params());
    const auto list = a->Client().WaitExtension("gco");
    ASSERT_TRUE(list);
    std::string key;
    for (const std::string& text : list->GetUtfStringArray("d").ValueOr({})) {
        const auto d = nlohmann::json::parse(text);
        if (d["key"].get<std::string>().rfind("free-roll-", 0) == 0) key = d["key"];
    }
    ASSERT_FALSE(key.empty());
    a->Client().Extension("jco", gs::Params().SetUtfString("n", key));
    const auto joined = a->Client().WaitExtension("jco");
    ASSERT_TRUE(joined);
    EXPECT_TRUE(joined->GetBool("status").ValueOr(false)) << joined->GetUtfString("m").ValueOr("");
}

}  // namespace
}  // namespace server::game::test
