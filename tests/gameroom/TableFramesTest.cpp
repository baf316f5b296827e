// The frames of a table as the client reads them: every key of the full state with its type, the token
// records and their square numbers per viewer, and the flags and keys of each mode.

#include <nlohmann/json.hpp>

#include "tests/gameroom/TableFixture.h"

namespace server::game::test {
namespace {

using ludo::rules::Mode;

// Checks the payload that Table::InfoFor builds for one viewer: key types, the JSON token records
// packed into strings, the keys that depend on the mode, and square numbers that change with the
// viewer. Games are brought into play through StartTwo from the shared fixture, and the state is
// then read straight from the table, not from frames the host recorded. The arrays are indexed by
// slot, so a player's entry is found with SlotOf. Changes to config must come before StartTwo,
// because that call builds the table from it.
class TableFramesTest : public TableFixture {};

TEST_F(TableFramesTest, InfoCarriesEveryKeyWithItsTypeAndTokensOnTheViewersBoard) {
    StartTwo();
    const gs::Params info = table->InfoFor(SlotOf("B"));
    using gs::ValueType;
    const std::vector<std::pair<const char*, ValueType>> keys{
        {"status", ValueType::Bool},
        {"username", ValueType::UtfStringArray},
        {"isPlayer", ValueType::BoolArray},
        {"amount", ValueType::DoubleArray},
        {"seatIndex", ValueType::IntArray},
        {"avatar", ValueType::IntArray},
        {"totalPlayer", ValueType::Int},
        {"tokenData", ValueType::UtfStringArray},
        {"nickName", ValueType::UtfStringArray},
        {"missCount", ValueType::IntArray},
        {"code", ValueType::UtfString},
        {"isPrivate", ValueType::Bool},
        {"isTournament", ValueType::Bool},
        {"isQuickMode", ValueType::Bool},
        {"isNinjaMode", ValueType::Bool},
        {"isTurboMode", ValueType::Bool},
        {"TournamentPoints", ValueType::IntArray},
        {"boot", ValueType::Double},
        {"win", ValueType::Double},
        {"gameType", ValueType::UtfString},
    };
    // Types are compared exactly, so an amount sent as Int where Double is listed fails even if
    // its value is right. A key added to the state is not noticed here; only the listed ones are
    // checked.
    for (const auto& [key, type] : keys) EXPECT_EQ(info.TypeOf(key), type) << key;
    EXPECT_FALSE(info.Contains("dices")) << "only ninja games deal dice";
    const auto tokens = info.GetUtfStringArray("tokenData").ValueOr({});
    ASSERT_EQ(tokens.size(), 4u);
    // The ordered JSON type keeps the keys as they were written. The plain type sorts them by
    // name, and the field order check below would then no longer test what the table sent.
    const auto a = nlohmann::ordered_json::parse(tokens[SlotOf("A")]);
    ASSERT_EQ(a.size(), 4u);
    const std::vector<std::string> fields{"tokenId", "tokenPlace", "isOpen",     "isSafe",
                                          "home",    "moveCount",  "boardIndex", "tokenCurrentIndex"};
    std::vector<std::string> order;
    for (const auto& [k, v] : a[0].items()) order.push_back(k);
    EXPECT_EQ(order, fields);
    EXPECT_EQ(a[0]["boardIndex"], -1) << "in the yard";
    // Two players take slots 0 and 2, so slot 1 still has an entry, an empty JSON array, and the
    // outer array keeps its length of four.
    EXPECT_EQ(nlohmann::json::parse(tokens[1]).size(), 0u) << "empty slot";
}

struct ModeFlags {
    Mode mode;
    const char* flag;  // the one mode flag that is true; empty for classic
    bool dealt;        // "dices"
    bool moves;        // "moves" and "movesCount"
    int startPlace;    // where the tokens start
};

class ModeInfoTest : public TableFixture, public ::testing::WithParamInterface<ModeFlags> {};

TEST_P(ModeInfoTest, InfoCarriesTheModesFlagsAndKeys) {
    const ModeFlags& m = GetParam();
    config.mode = m.mode;
    // Ten moves are set only for the modes that count them; the checks on "moves" and "dices"
    // below rely on this number.
    config.movesPerPlayer = m.moves ? 10 : 0;
    StartTwo();
    const gs::Params info = table->InfoFor(0);
    for (const char* flag : {"isTournament", "isQuickMode", "isTurboMode", "isNinjaMode"}) {
        // For classic the expected flag is an empty string, which equals none of the four names,
        // so all four must be false.
        EXPECT_EQ(info.GetBool(flag).ValueOr(false), std::string(flag) == m.flag) << flag;
    }
    EXPECT_EQ(info.Contains("dices"), m.dealt);
    EXPECT_EQ(info.Contains("moves"), m.moves);
    EXPECT_EQ(info.Contains("movesCount"), m.moves);
    if (m.dealt) {
        const std::string faces = info.GetUtfStringArray("dices").ValueOr({})[0];
        // Nine commas separate ten faces, one for each of the ten moves configured above.
        EXPECT_EQ(std::count(faces.begin(), faces.end(), ','), 9) << faces;
    }
    if (m.moves) {
        EXPECT_EQ(info.GetIntArray("moves").ValueOr({})[0], 10);
    }
    const auto tokens = nlohmann::json::parse(info.GetUtfStringArray("tokenData").ValueOr({})[0]);
    EXPECT_EQ(tokens[0]["tokenPlace"], m.startPlace);
    EXPECT_EQ(info.GetUtfString("gameType").ValueOr(""), ModeTitle(m.mode));
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeInfoTest,
                         ::testing::Values(ModeFlags{Mode::kClassic, "", false, false, 0},
                                           ModeFlags{Mode::kQuick, "isQuickMode", false, false, 1},
                                           ModeFlags{Mode::kScore, "isTournament", false, false, 1},
                                           ModeFlags{Mode::kTurbo, "isTurboMode", false, true, 1},
                                           ModeFlags{Mode::kNinja, "isNinjaMode", true, true, 1}),
                         [](const auto& info) { return std::string(ModeTitle(info.param.mode)); });

TEST_F(TableFramesTest, TokenSquaresAreNumberedOnEachViewersOwnBoard) {
    const std::string first = StartTwo();
    // A 6 is needed first, since classic tokens start in the yard at place 0; the move then puts
    // token 0 on place 1, its start square.
    Roll(first, 6);
    Move(first, 0);
    auto boardIndexSeenBy = [&](const std::string& viewer) {
        const auto tokens = table->InfoFor(SlotOf(viewer)).GetUtfStringArray("tokenData").ValueOr({});
        return nlohmann::json::parse(tokens[SlotOf(first)])[0]["boardIndex"].get<int>();
    };
    // Every client shows itself in seat 0: the mover's start square is 1 on its own board and 27 (the
    // start square of the opposite seat) on the other player's.
    EXPECT_EQ(boardIndexSeenBy(first), 1);
    // The players sit in opposite slots, half a lap of 26 squares apart, so place 1 of the mover
    // is 1 + 26 = 27 for the other viewer.
    EXPECT_EQ(boardIndexSeenBy(Other(first)), 27);
}

}  // namespace
}  // namespace server::game::test
