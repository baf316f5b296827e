// Table chat and profile cards over loopback against the running server: the room relays a phrase to
// everyone at the table under the sender's own name, refuses outsiders, and answers "gp" with the card of a
// player seated at the table.

#include <nlohmann/json.hpp>

#include "server/zone/Texts.h"
#include "tests/gameroom/GameServerFixture.h"

namespace server::game::test {
namespace {

using Json = nlohmann::json;

constexpr int64_t kStart = 10000;  // paise each test account starts with
constexpr const char* kPhrase = R"({"msgType":1,"msgNumber":-1,"message":"Well played"})";

bool IsPublicMessage(const gs::Frame& f) { return f.op == gs::ToWire(gs::ServerOp::PublicMessage); }

class TableSocialTest : public GameServerFixture {
  protected:
    void SendPublic(ScriptedPlayer& from, int32_t room, const std::string& text, gs::Params extra = {}) {
        gs::Params message;
        message.SetInt("r", room).SetUtfString("m", text).SetParams("p", std::move(extra));
        from.Client().Send(gs::ClientOp::PublicMessage, message);
    }
    // A ping's pong: every frame the server sent this client before it has arrived.
    static void Sync(ScriptedPlayer& p) {
        p.Client().Send(gs::ClientOp::Ping, gs::Params().SetLong("t", 77));
        ASSERT_TRUE(p.Client().WaitFor([](const gs::Frame& f) { return f.op == gs::ToWire(gs::ServerOp::Pong); }));
    }
    std::optional<gs::Params> Card(ScriptedPlayer& asker, const std::string& who) {
        asker.Client().Extension("gp", gs::Params().SetUtfString("u", who), asker.roomId);
        return asker.Client().WaitExtension("gp");
    }
};

TEST_F(TableSocialTest, APhraseReachesEveryoneAtTheTableUnderTheSendersOwnName) {
    auto a = NewPlayer("LD2000000001", kStart);
    auto b = NewPlayer("LD2000000002", kStart);
    auto outsider = NewPlayer("LD2000000003", kStart);
    const std::string room = QuickTable(*a, 1.0, 2, 1, 10.0);
    ASSERT_EQ(QuickTable(*b, 1.0, 2, 1, 10.0), room);
    ASSERT_TRUE(a->Join(room));
    ASSERT_TRUE(b->Join(room));

    // The name in "p" is the sender's to write; the room names the real sender.
    SendPublic(*b, b->roomId, kPhrase, gs::Params().SetUtfString("un", a->Name()));
    for (ScriptedPlayer* p : {a.get(), b.get()}) {
        auto heard = p->Client().WaitFor(IsPublicMessage);
        ASSERT_TRUE(heard) << p->Name();
        EXPECT_EQ(heard->params.GetUtfString("un").ValueOr(""), b->Name());
        EXPECT_EQ(heard->params.GetUtfString("m").ValueOr(""), kPhrase);
        EXPECT_EQ(heard->params.GetInt("r").ValueOr(0), b->roomId);
    }

    // Someone who is not at the table can neither speak into it nor hear it.
    SendPublic(*outsider, a->roomId, kPhrase);
    auto refused =
        outsider->Client().WaitFor([](const gs::Frame& f) { return f.op == gs::ToWire(gs::ServerOp::Error); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->params.GetInt("op").ValueOr(0), gs::ToWire(gs::ClientOp::PublicMessage));
    // Nor is a message past the length limit relayed.
    SendPublic(*a, a->roomId, std::string(1001, 'x'));
    auto tooLong = a->Client().WaitFor([](const gs::Frame& f) { return f.op == gs::ToWire(gs::ServerOp::Error); });
    ASSERT_TRUE(tooLong);
    EXPECT_EQ(tooLong->params.GetUtfString("e").ValueOr(""), "Message too long");
    Sync(*a);
    Sync(*outsider);
    EXPECT_FALSE(a->Client().WaitFor(IsPublicMessage, std::chrono::milliseconds(0)));
    EXPECT_FALSE(outsider->Client().WaitFor(IsPublicMessage, std::chrono::milliseconds(0)));
}

TEST_F(TableSocialTest, TheCardOfAPlayerAtTheTableShowsTheRecordAndTheEntryFeeNotTheBalance) {
    auto a = NewPlayer("LD2000000011", kStart);
    auto b = NewPlayer("LD2000000012", kStart);
    const std::string room = QuickTable(*a, 1.0, 2, 1, 10.0);
    ASSERT_EQ(QuickTable(*b, 1.0, 2, 1, 10.0), room);
    ASSERT_TRUE(a->Join(room));
    // A card shows the table's entry fee, never the player's balance, also on the own card.
    auto own = Card(*a, a->Name());
    ASSERT_TRUE(own);
    const Json mine = Json::parse(own->GetUtfString("d").ValueOr(""), nullptr, false);
    EXPECT_EQ(mine["username"], a->Name());
    EXPECT_EQ(mine["amount"], 1.0);

    server_->WithStore([name = b->Name()](store::Store& s) {
        auto update = s.Db().Prepare(
            "UPDATE accounts SET total_games = 8, games_won = 5, classic_wins = 2, point_wins = 1, avatar = 6 "
            "WHERE username = ?1");
        return update && update->Bind(1, name).Run();
    });
    ASSERT_TRUE(b->Join(room));

    auto other = Card(*a, b->Name());
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->GetBool("s").ValueOr(false));
    const Json d = Json::parse(other->GetUtfString("d").ValueOr(""), nullptr, false);
    EXPECT_EQ(d["username"], b->Name());
    EXPECT_EQ(d["nickname"], "Nick " + b->Name());
    EXPECT_EQ(d["avatar"], 6);
    EXPECT_EQ(d["totalGames"], 8);
    EXPECT_EQ(d["gameWon"], 5);
    EXPECT_EQ(d["classicGameWin"], 2);
    EXPECT_EQ(d["pointGameWin"], 1);
    EXPECT_EQ(d["quickGameWin"], 2);  // the wins of neither classic nor score
    EXPECT_EQ(d["amount"], 1.0);

    auto nobody = Card(*a, "LD9999999999");
    ASSERT_TRUE(nobody);
    EXPECT_FALSE(nobody->GetBool("s").ValueOr(true));
    EXPECT_EQ(nobody->GetUtfString("m").ValueOr(""), zone::text::kNoSuchPlayer);
}

}  // namespace
}  // namespace server::game::test
