// Quick tables ("ltc") over loopback: validation against the published tables and the balance, shared rooms
// for players asking for the same kind of table, the room variables the lobby reads, and joining the room.

#include <gtest/gtest.h>

#include "tests/server/ServerFixture.h"

namespace server::test {
namespace {

using gs::ServerOp;

// The defaults describe a table that the server publishes, so a test names only what it changes:
// Ask{3.0} is the same two-seat Classic table with a fee of 3.0. The fields are filled by
// position, so a new field belongs at the end.
struct Ask {
    double fee = 1.0;
    int32_t seats = 2;
    TableMode mode = TableMode::Classic;
    double commission = 10.0;
    int32_t winners = 1;
};

class QuickTableTest : public ServerFixture {
  protected:
    // The base SetUp calls this before it creates the server, so both rows are already published
    // when the first player asks. Apart from the fee they match the defaults of Ask, which lets
    // Ask{100.0} and Ask{100.5} find them.
    void Customize(Settings& settings) override {
        auto& classic = settings.tables[static_cast<int>(TableMode::Classic)];
        classic.push_back(TableSetting{100.0, 10.0, 2, 1});  // exactly the starting balance
        classic.push_back(TableSetting{100.5, 10.0, 2, 1});  // just above it
    }

    // The mode is sent as four flags of which at most one is true; Classic is the case with all
    // four false. The fee and the commission must go out as doubles, since the same number sent as
    // an int is refused.
    gs::Params Request(const Ask& ask) {
        gs::Params p;
        p.SetDouble("entryFee", ask.fee)
            .SetInt("totalPlayer", ask.seats)
            .SetBool("isPrivate", false)
            .SetBool("isTournament", ask.mode == TableMode::Score)
            .SetBool("isQuickMode", ask.mode == TableMode::Quick)
            .SetBool("isTurboMode", ask.mode == TableMode::Turbo)
            .SetBool("isNinjaMode", ask.mode == TableMode::Ninja)
            .SetInt("totalWinnerPlayer", ask.winners)
            .SetDouble("commission", ask.commission)
            .SetUtfString(GetSettings().markerKey, GetSettings().markerValue);
        return p;
    }

    // The room name of a successful answer, or empty.
    std::string Join(TestClient& client, const Ask& ask) {
        auto answer = client.Call("ltc", Request(ask));
        // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand
        // in a function that returns a string. The test below it therefore guards against a
        // missing answer itself.
        EXPECT_TRUE(answer);
        if (!answer || !answer->GetBool("s").ValueOr(false)) {
            return "";
        }
        return answer->GetUtfString("n").ValueOr("");
    }

    // Each call signs up a new account, so a test has to pass a different phone number for each
    // player.
    TestClient NewPlayer(const std::string& phone) { return ConnectAccount(SignUp(phone)); }
};

// With two seats per room, a and b fill the first room and c must be given a second one. When a
// asks again the first room is already full, yet a gets its name back, because the seat a holds is
// found before a free one is looked for.
TEST_F(QuickTableTest, PlayersAskingForTheSameTableShareARoomUntilItIsFull) {
    TestClient a = NewPlayer("9200000001");
    TestClient b = NewPlayer("9200000002");
    TestClient c = NewPlayer("9200000003");
    const std::string first = Join(a, Ask{});
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(Join(b, Ask{}), first);
    const std::string third = Join(c, Ask{});
    ASSERT_FALSE(third.empty());
    EXPECT_NE(third, first) << "two seats, both held";
    EXPECT_EQ(Join(a, Ask{}), first) << "asking again keeps the seat";
}

TEST_F(QuickTableTest, DifferentKindsOfTableGetDifferentRooms) {
    TestClient a = NewPlayer("9200000011");
    TestClient b = NewPlayer("9200000012");
    TestClient c = NewPlayer("9200000013");
    // This room still has three free seats when c asks below. Fee, mode, commission and winners
    // are the same there, so the seat count alone must keep c out of it.
    const std::string classic = Join(a, Ask{1.0, 4, TableMode::Classic, 10.0, 1});
    const std::string quick = Join(b, Ask{2.0, 2, TableMode::Quick, 15.0, 1});
    const std::string twoSeats = Join(c, Ask{1.0, 2, TableMode::Classic, 10.0, 1});
    ASSERT_FALSE(classic.empty());
    ASSERT_FALSE(quick.empty());
    ASSERT_FALSE(twoSeats.empty());
    EXPECT_NE(classic, quick);
    EXPECT_NE(classic, twoSeats);
}

TEST_F(QuickTableTest, RoomsCarryTheVariablesTheLobbyReads) {
    TestClient a = NewPlayer("9200000021");
    gs::Params group;
    group.SetUtfString("g", "default");
    // Subscribing before any table is asked for makes the list of rooms in the answer empty, so
    // the room checked later can only have been announced by RoomAdded.
    a.Send(gs::ClientOp::SubscribeGroup, group);
    auto subscribed = a.WaitFor(ServerOp::GroupSubscribed);
    ASSERT_TRUE(subscribed);
    EXPECT_TRUE(subscribed->params.GetParamsArray("rooms")->empty());

    const std::string name = Join(a, Ask{2.0, 2, TableMode::Score, 15.0, 1});
    ASSERT_FALSE(name.empty());
    auto added = a.WaitFor(ServerOp::RoomAdded);
    ASSERT_TRUE(added);
    const gs::Params room = added->params.GetParams("room").ValueOr(gs::Params());
    EXPECT_EQ(room.GetUtfString("n").ValueOr(""), name);
    EXPECT_EQ(room.GetUtfString("g").ValueOr(""), "default");
    EXPECT_TRUE(room.GetBool("game").ValueOr(false));
    EXPECT_EQ(room.GetInt("max").ValueOr(0), 2);
    const gs::Params vars = room.GetParams("vars").ValueOr(gs::Params());
    // These values mirror the request: the fee of 2.0, the two seats, and the mode. Score is sent
    // as "isTournament", and "it" is the one mode variable that comes back true.
    EXPECT_DOUBLE_EQ(vars.GetDouble("ef").ValueOr(0), 2.0);
    EXPECT_EQ(vars.GetInt("totalPlayer").ValueOr(0), 2);
    EXPECT_TRUE(vars.GetBool("it").ValueOr(false));
    // The fallback is true for the three flags expected to be false, so a variable the room does
    // not carry fails the test and does not pass as false.
    EXPECT_FALSE(vars.GetBool("iqm").ValueOr(true));
    EXPECT_FALSE(vars.GetBool("tm").ValueOr(true));
    EXPECT_FALSE(vars.GetBool("nm").ValueOr(true));
}

TEST_F(QuickTableTest, RequestsOutsideThePublishedTablesOrTheBalanceAreRefused) {
    TestClient a = NewPlayer("9200000031");
    struct Case {
        const char* what;
        gs::Params request;
        std::string message;
    };
    // Each of the requests prepared here starts from a valid one and breaks a single rule, so the
    // refusal can be tied to that rule.
    gs::Params noMarker = Request(Ask{});
    noMarker.Remove(GetSettings().markerKey);
    gs::Params wrongType = Request(Ask{});
    // Replaces the double under the same key with an int of equal value, leaving the type as the
    // only difference.
    wrongType.SetInt("entryFee", 1);
    gs::Params privateTable = Request(Ask{});
    privateTable.SetBool("isPrivate", true);
    // The Quick table with a fee of 2.0 is a published one, so the second mode flag is what makes
    // the request invalid.
    gs::Params twoModes = Request(Ask{2.0, 2, TableMode::Quick, 15.0, 1});
    twoModes.SetBool("isTurboMode", true);
    // The stale rows name an existing fee and seat count but another commission or number of
    // winners, as a client with an old table list would. The fee of 100.5 is published by
    // Customize, so that row passes the table check and fails on the balance of 100.
    const std::vector<Case> cases = {
        {"unknown fee", Request(Ask{3.0}), "This table is not available."},
        {"fee compared exactly", Request(Ask{1.0000001}), "This table is not available."},
        {"stale commission", Request(Ask{1.0, 2, TableMode::Classic, 5.0}), "This table is not available."},
        {"stale winners", Request(Ask{1.0, 2, TableMode::Classic, 10.0, 2}), "This table is not available."},
        {"short balance", Request(Ask{100.5}), "You don't have enough balance to join this table."},
        {"no marker", noMarker, "Invalid request."},
        {"fee as int", wrongType, "Invalid request."},
        {"private", privateTable, "Private tables are not available from here."},
        {"two modes", twoModes, "Invalid request."},
    };
    for (const Case& c : cases) {
        auto answer = a.Call("ltc", c.request);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_FALSE(answer->GetBool("s").ValueOr(true)) << c.what;
        EXPECT_EQ(answer->GetUtfString("m").ValueOr(""), c.message) << c.what;
        // A refused player must not be given a room name, since the name is what a client joins
        // with.
        EXPECT_FALSE(answer->Contains("n")) << c.what;
    }
    // Asked after all the refusals, this also shows that none of them took anything from the
    // balance: a single unit less and the fee of 100 could not be met.
    EXPECT_FALSE(Join(a, Ask{100.0}).empty()) << "a fee equal to the balance is allowed";
}

TEST_F(QuickTableTest, SeatedPlayersJoinTheRoomAndSeeEachOther) {
    TestClient a = NewPlayer("9200000041");
    TestClient b = NewPlayer("9200000042");
    TestClient watcher = NewPlayer("9200000043");
    gs::Params group;
    group.SetUtfString("g", "default");
    // The watcher takes no seat and only subscribes to the group. It has to do so before the
    // players join, or it could miss the change of the count.
    watcher.Send(gs::ClientOp::SubscribeGroup, group);
    ASSERT_TRUE(watcher.WaitFor(ServerOp::GroupSubscribed));

    const std::string name = Join(a, Ask{5.0, 2, TableMode::Classic, 10.0, 1});
    // Both players have to be seated in the same room, because the one join request below is sent
    // by both. "ltc" only holds the seat; JoinRoom is what enters the room.
    ASSERT_EQ(Join(b, Ask{5.0, 2, TableMode::Classic, 10.0, 1}), name);
    gs::Params join;
    join.SetUtfString("n", name).SetUtfString("pw", "").SetInt("leave", -1).SetBool("sp", false);
    a.Send(gs::ClientOp::JoinRoom, join);
    auto joinedA = a.WaitFor(ServerOp::RoomJoin);
    ASSERT_TRUE(joinedA);
    const int32_t roomId = joinedA->params.GetParams("room")->GetInt("id").ValueOr(0);
    b.Send(gs::ClientOp::JoinRoom, join);
    auto joinedB = b.WaitFor(ServerOp::RoomJoin);
    ASSERT_TRUE(joinedB);
    // The second player learns of the first from the user list in the join answer, while the first
    // learns of the second from UserEnterRoom.
    EXPECT_EQ(joinedB->params.GetParamsArray("users")->size(), 2u);
    auto entered = a.WaitFor(ServerOp::UserEnterRoom);
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->params.GetInt("r").ValueOr(0), roomId);

    // The count may be announced once for each player who joins. The filter skips a count of 1 and
    // waits for the 2 of this room.
    auto counted = watcher.WaitFor(ServerOp::UserCountChange, [&](const gs::Frame& f) {
        return f.params.GetInt("r").ValueOr(0) == roomId && f.params.GetInt("uc").ValueOr(0) == 2;
    });
    EXPECT_TRUE(counted) << "the lobby's player counts follow the room";

    // A third player cannot take a seat of the full room.
    TestClient c = NewPlayer("9200000044");
    // This player never asked for a table and uses the room name directly, so the seat limit must
    // hold on joining too and not only in "ltc".
    c.Send(gs::ClientOp::JoinRoom, join);
    auto refused = c.WaitFor(ServerOp::RoomJoinError);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->params.GetUtfString("e").ValueOr(""), "Room " + name + " is full");
}

}  // namespace
}  // namespace server::test
