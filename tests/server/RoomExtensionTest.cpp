// A game-room extension plugged into the room group "default": what it hears and what it can do, seen from
// the clients in the room.

#include <gtest/gtest.h>

#include <mutex>

#include "server/net/RoomExtension.h"
#include "server/net/Zone.h"
#include "tests/server/ServerFixture.h"

namespace server::test {
namespace {

using gs::ClientOp;
using gs::ServerOp;

// Records every call (on the network thread) and answers "echo" to the whole room.
struct Journal {
    // Guards events, which the network thread appends to while the test thread reads.
    std::mutex mutex;
    std::vector<std::string> events;
    void Add(std::string event) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }
    // Returns a copy made under the lock, so the caller can compare it while further events are
    // being added.
    std::vector<std::string> Events() {
        std::lock_guard lock(mutex);
        return events;
    }
};

// The factory registered in SetUp makes one of these for each room of the group. It keeps only a
// reference to the context, so the context must outlive it; the journal is shared with the test
// and stays readable after the room is gone.
class EchoRoom final : public net::RoomExtension {
  public:
    // Writing "created" in the constructor puts it ahead of the first "join" of the room, which
    // the expected journal relies on.
    EchoRoom(net::RoomContext& context, std::shared_ptr<Journal> journal) : context_(context), journal_(journal) {
        journal_->Add("created " + context.GetRoom().Name());
    }
    void OnUserJoin(net::User& user) override { journal_->Add("join " + user.Name()); }
    void OnUserLeave(net::User& user) override { journal_->Add("leave " + user.Name()); }
    // The request is noted before it is carried out, so its entry stands ahead of anything the
    // command causes: "close" gives "request close ..." and then "removed". A command other than
    // the three below is only noted.
    void OnRequest(net::User& user, const std::string& cmd, const gs::Params& params) override {
        journal_->Add("request " + cmd + " from " + user.Name());
        if (cmd == "echo") {
            context_.SendToRoom("echo", params);
        } else if (cmd == "mark") {
            // Acts as a game that starts: it sets variables on the sender, then on the room, and
            // then closes the room to new players. The clients wait for the two updates in this
            // same order.
            gs::Params vars;
            vars.SetInt("1", 6).SetInt("turnId", 3);
            context_.SetUserVariables(user, vars);
            gs::Params roomVars;
            roomVars.SetBool("started", true);
            context_.SetRoomVariables(roomVars);
            context_.SetOpen(false);
        } else if (cmd == "close") {
            context_.Remove();
        }
    }
    // Each name is followed by a comma, the last one too, so a change of "dd" alone is written as
    // "dd,".
    void OnUserVarsChanged(net::User& user, const std::vector<std::string>& names) override {
        std::string joined;
        for (const auto& n : names) {
            joined += n + ",";
        }
        journal_->Add("vars " + user.Name() + " " + joined);
    }
    void OnRoomRemoved() override { journal_->Add("removed"); }

  private:
    net::RoomContext& context_;
    std::shared_ptr<Journal> journal_;
};

class RoomExtensionTest : public ServerFixture {
  protected:
    // The extension must be registered after the server exists and before a test asks for a table,
    // because a room gets its extension when it is created. OnNetwork runs the registration on the
    // thread that works with the zone.
    void SetUp() override {
        ServerFixture::SetUp();
        Server().OnNetwork([journal = journal_, this] {
            // The factory holds its own share of the journal and not the fixture's this, so it
            // does not depend on the fixture for as long as the zone keeps it.
            Server().Net().FindZone(kZone)->RegisterRoomExtension("default", [journal](net::RoomContext& context) {
                return std::make_unique<EchoRoom>(context, journal);
            });
        });
    }
    std::shared_ptr<Journal> journal_ = std::make_shared<Journal>();
};

// Asks for the two-seat Classic table with a fee of 1.0. The request is the same for each player,
// which is what seats two of them in one room.
gs::Params QuickTable(const Settings& settings) {
    gs::Params p;
    p.SetDouble("entryFee", 1.0)
        .SetInt("totalPlayer", 2)
        .SetBool("isPrivate", false)
        .SetBool("isTournament", false)
        .SetBool("isQuickMode", false)
        .SetBool("isTurboMode", false)
        .SetBool("isNinjaMode", false)
        .SetInt("totalWinnerPlayer", 1)
        .SetDouble("commission", 10.0)
        .SetUtfString(settings.markerKey, settings.markerValue);
    return p;
}

TEST_F(RoomExtensionTest, ExtensionHearsItsRoomAndActsOnIt) {
    SignedUp first = SignUp("9400000001");
    SignedUp second = SignUp("9400000002");
    TestClient a = ConnectAccount(first);
    TestClient b = ConnectAccount(second);
    const std::string name = a.Call("ltc", QuickTable(GetSettings()))->GetUtfString("n").ValueOr("");
    // The rest of the test needs both players in one room, so it stops here if they were seated
    // apart.
    ASSERT_EQ(b.Call("ltc", QuickTable(GetSettings()))->GetUtfString("n").ValueOr(""), name);
    gs::Params join;
    join.SetUtfString("n", name).SetUtfString("pw", "").SetInt("leave", -1).SetBool("sp", false);
    a.Send(ClientOp::JoinRoom, join);
    auto joined = a.WaitFor(ServerOp::RoomJoin);
    ASSERT_TRUE(joined);
    // Requests to an extension are addressed by this number, while joining uses the name.
    const int32_t roomId = joined->params.GetParams("room")->GetInt("id").ValueOr(0);
    b.Send(ClientOp::JoinRoom, join);
    ASSERT_TRUE(b.WaitFor(ServerOp::RoomJoin));

    // A request addressed to the room reaches its extension; its answer reaches both players.
    gs::Params hello;
    hello.SetUtfString("say", "hello");
    a.Extension("echo", hello, roomId);
    // The sender is in the list as well, since SendToRoom leaves nobody out.
    for (TestClient* to : {&a, &b}) {
        auto echo = to->WaitFor(ServerOp::ExtensionResponse);
        ASSERT_TRUE(echo);
        EXPECT_EQ(echo->params.GetUtfString("c").ValueOr(""), "echo");
        EXPECT_EQ(echo->params.GetInt("r").ValueOr(0), roomId);
        EXPECT_EQ(echo->params.GetParams("p")->GetUtfString("say").ValueOr(""), "hello");
    }

    // The extension's own variable changes are broadcast like the player's.
    b.Extension("mark", {}, roomId);
    // The request came from b and the update is awaited by a, which shows that the change reaches
    // the other player and not just the one it belongs to.
    auto marked = a.WaitFor(ServerOp::UserVarsUpdate);
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->params.GetUtfString("un").ValueOr(""), second.username);
    EXPECT_EQ(marked->params.GetParams("vars")->GetInt("1").ValueOr(0), 6);
    auto roomVars = a.WaitFor(ServerOp::RoomVarsUpdate);
    ASSERT_TRUE(roomVars);
    EXPECT_TRUE(roomVars->params.GetParams("vars")->GetBool("started").ValueOr(false));

    // A player's own variable change is reported to the extension.
    gs::Params vars;
    vars.SetBool("dd", true);
    gs::Params set;
    set.SetParams("vars", vars);
    a.Send(ClientOp::SetUserVars, set);
    // The earlier "mark" changed b's own variables, so b may have an update about itself waiting.
    // Matching the username skips that one and finds the change made by a.
    ASSERT_TRUE(b.WaitFor(ServerOp::UserVarsUpdate, [&](const gs::Frame& f) {
        return f.params.GetUtfString("un").ValueOr("") == first.username;
    }));

    // A request for a room the sender has not joined never reaches the extension.
    TestClient outsider = ConnectAccount(SignUp("9400000003"));
    outsider.Extension("echo", hello, roomId);
    auto refused = outsider.WaitFor(ServerOp::Error);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->params.GetUtfString("e").ValueOr(""), "Room not joined");

    // Removing the room takes both players out and tells them.
    a.Extension("close", {}, roomId);
    ASSERT_TRUE(a.WaitFor(ServerOp::UserExitRoom));
    ASSERT_TRUE(b.WaitFor(ServerOp::UserExitRoom));
    Server().OnNetwork([] {});  // the removal has run once the network thread is past it

    // The whole list is compared, so what is absent counts too: no "vars" entry for the variables
    // the extension set itself in "mark", no "echo" from the outsider, and no "leave" when the
    // room is removed.
    const std::vector<std::string> expected = {
        "created " + name,
        "join " + first.username,
        "join " + second.username,
        "request echo from " + first.username,
        "request mark from " + second.username,
        "vars " + first.username + " dd,",
        "request close from " + first.username,
        "removed",
    };
    EXPECT_EQ(journal_->Events(), expected);
}

// Only one of the two seats is taken, so the room would still suit the second player. Being closed
// by "mark" is the only thing that keeps it from being offered.
TEST_F(RoomExtensionTest, ClosedRoomIsNotOfferedAgain) {
    TestClient a = ConnectAccount(SignUp("9400000011"));
    const std::string name = a.Call("ltc", QuickTable(GetSettings()))->GetUtfString("n").ValueOr("");
    gs::Params join;
    join.SetUtfString("n", name).SetUtfString("pw", "").SetInt("leave", -1).SetBool("sp", false);
    a.Send(ClientOp::JoinRoom, join);
    auto joined = a.WaitFor(ServerOp::RoomJoin);
    ASSERT_TRUE(joined);
    a.Extension("mark", {}, joined->params.GetParams("room")->GetInt("id").ValueOr(0));
    // Waiting for the update makes sure the extension has begun to handle "mark" before the second
    // player asks. Without it, that player's request could overtake the command and be given the
    // open room.
    ASSERT_TRUE(a.WaitFor(ServerOp::RoomVarsUpdate));
    TestClient b = ConnectAccount(SignUp("9400000012"));
    const std::string other = b.Call("ltc", QuickTable(GetSettings()))->GetUtfString("n").ValueOr("");
    EXPECT_FALSE(other.empty());
    EXPECT_NE(other, name) << "a room whose game started takes nobody new";
}

}  // namespace
}  // namespace server::test
