// One player cannot knock another off the table: a player who floods the room with oversized user variables
// is refused, while the other player's connection and turns go on and the game ends as usual.

#include <chrono>
#include <string>

#include "tests/gameroom/GameServerFixture.h"

namespace server::game::test {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kStart = 10000;

bool HasError(const ScriptedPlayer& player, const std::string& text) {
    auto it = player.received.find("<error>");
    if (it == player.received.end()) return false;
    for (const gs::Params& e : it->second) {
        if (e.GetUtfString("e").ValueOr("") == text) return true;
    }
    return false;
}

class FloodTest : public GameServerFixture {};

TEST_F(FloodTest, AFloodOfOversizedVariablesLeavesTheOtherPlayersConnectionAndTurnsUntouched) {
    auto a = NewPlayer("LD1000000091", kStart);
    auto b = NewPlayer("LD1000000092", kStart);
    const std::string room = QuickTable(*a, 1.0, 2, 1, 10.0);
    ASSERT_EQ(QuickTable(*b, 1.0, 2, 1, 10.0), room);
    ASSERT_TRUE(a->Join(room));
    ASSERT_TRUE(b->Join(room));
    Drive(
        {a.get(), b.get()}, [&] { return a->Has("TurnStatus") && b->Has("TurnStatus"); }, [] { return false; });

    // Variables of a megabyte at the pace of a frame rate (under the rate limit), then variables of a size
    // that fits, far more of them than the budget of bytes per second lets through.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 35; ++i) a->Client().SetVariables(gs::Params().SetUtfString("junk", std::string(1000000, 'j')));
    for (int i = 0; i < 40; ++i) a->Client().SetVariables(gs::Params().SetUtfString("junk", std::string(4000, 'k')));
    // The flooder's own moves may be refused too while its budget refills: then its turns run out on the
    // game clock, never the other player's.
    Drive(
        {a.get(), b.get()}, [&] { return a->Has("winner") && b->Has("winner"); },
        [&] { return a->InTurn() == a->Name(); }, 1000ms);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_TRUE(HasError(*a, "Variable junk is larger than 4 KiB"));
    EXPECT_TRUE(HasError(*a, "Publish budget exceeded"));
    EXPECT_TRUE(b->Client().IsConnected());
    EXPECT_TRUE(a->Client().IsConnected()) << "refused, not dropped: its own frames were under the rate limit";
    EXPECT_LE(b->largestOtherVariable, ServerSettings().maxVariableBytes);
    // What reached the other player of the flood is bounded by the publisher's budget (the table's own
    // changes to the flooder's variables are not the flooder's publishing and are not counted).
    EXPECT_GT(b->othersVariableBytes["junk"], 0u);
    EXPECT_LE(static_cast<double>(b->othersVariableBytes["junk"]),
              ServerSettings().publishBurstBytes + ServerSettings().publishBytesPerSecond * seconds);
    // The other player missed no turn and stayed at the table to the result.
    for (const gs::Params& miss : b->received["TurnMiss"]) {
        EXPECT_NE(miss.GetUtfString("username").ValueOr(""), b->Name());
    }
    for (const gs::Params& removed : b->received["RemoveUser"]) {
        EXPECT_NE(removed.GetUtfString("user").ValueOr(""), b->Name());
    }
}

}  // namespace
}  // namespace server::game::test
