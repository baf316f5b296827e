// The limits that keep one client from using the server against the others, over loopback: what a session
// may publish (variable and message sizes, bytes per second), frames that must arrive whole in time, small
// frames before a login to an account, and the cap on connections per address.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/gameserver/Codec.h"
#include "tests/server/ServerFixture.h"

namespace server::test {
namespace {

using gs::ClientOp;
using gs::ServerOp;
using namespace std::chrono_literals;

gs::Params SetVars(const gs::Params& vars) {
    gs::Params set;
    set.SetParams("vars", vars);
    return set;
}

gs::Params OneVar(const std::string& key, size_t bytes) {
    gs::Params vars;
    vars.SetUtfString(key, std::string(bytes, 'x'));
    return vars;
}

bool Pings(TestClient& client, int64_t value) {
    gs::Params ping;
    ping.SetLong("t", value);
    client.Send(ClientOp::Ping, ping);
    return client
        .WaitFor(ServerOp::Pong, [&](const gs::Frame& f) { return f.params.GetLong("t").ValueOr(-1) == value; })
        .has_value();
}

// The text of the next error frame about `op`, or "none".
std::string NextError(TestClient& client, ClientOp op) {
    auto error = client.WaitFor(ServerOp::Error, [&](const gs::Frame& f) {
        return f.params.GetInt("op").ValueOr(0) == static_cast<int32_t>(gs::ToWire(op));
    });
    return error ? error->params.GetUtfString("e").ValueOr("") : "none";
}

// Bytes of user_vars_update frames about `from` among the frames kept by `to` so far.
size_t VariableBytesFrom(TestClient& to, const std::string& from) {
    size_t bytes = 0;
    for (const gs::Frame& f : to.TakeKept()) {
        if (f.op == gs::ToWire(ServerOp::UserVarsUpdate) && f.params.GetUtfString("un").ValueOr("") == from) {
            bytes += gs::EncodedSize(f.params.GetParams("vars").ValueOr(gs::Params()));
        }
    }
    return bytes;
}

class PublishLimitsTest : public ServerFixture {
  protected:
    int32_t MakeRoom(const std::string& name) {
        return Server().OnNetwork([&]() {
            net::RoomSpec roomSpec;
            roomSpec.name = name;
            roomSpec.group = "tests";
            roomSpec.isGame = false;
            roomSpec.maxUsers = 4;
            roomSpec.removeWhenEmpty = false;
            net::Room* room = Server().Net().FindZone(kZone)->CreateRoom(roomSpec);
            return room != nullptr ? room->Id() : -1;
        });
    }
    static void Join(TestClient& client, const std::string& room) {
        gs::Params p;
        p.SetUtfString("n", room).SetUtfString("pw", "").SetInt("leave", -1).SetBool("sp", false);
        client.Send(ClientOp::JoinRoom, p);
        ASSERT_TRUE(client.WaitFor(ServerOp::RoomJoin));
    }
};

TEST_F(PublishLimitsTest, OversizedVariablesAndMessageParametersAreRefusedAndNeverReachTheReaders) {
    const int32_t room = MakeRoom("limits-a");
    TestClient publisher = ConnectAccount(SignUp("9310000001"));
    TestClient reader = ConnectAccount(SignUp("9310000002"));
    Join(publisher, "limits-a");
    Join(reader, "limits-a");
    ASSERT_TRUE(reader.Sync());
    reader.TakeKept();

    const size_t perVariable = GetSettings().maxVariableBytes;
    // A key of one byte: entry = key length (1) + key (1) + tag (1) + varuint length (2) + text.
    const size_t fits = perVariable - 5;
    struct Case {
        const char* what;
        gs::Params vars;
        const char* refusal;  // empty: accepted
    };
    gs::Params many;
    for (int i = 0; i < 9; ++i) many.SetUtfString("v" + std::to_string(i), std::string(fits - 1, 'y'));
    const std::vector<Case> cases = {
        {"one variable of the largest size", OneVar("a", fits), ""},
        {"one byte more", OneVar("b", fits + 1), "Variable b is larger than 4 KiB"},
        {"a megabyte", OneVar("c", 1000000), "Variable c is larger than 4 KiB"},
        {"nine that fit one by one but not together", many, "User variables are larger than 32 KiB in all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        publisher.Send(ClientOp::SetUserVars, SetVars(c.vars));
        if (*c.refusal == '\0') {
            ASSERT_TRUE(reader.WaitFor(ServerOp::UserVarsUpdate));
        } else {
            EXPECT_EQ(NextError(publisher, ClientOp::SetUserVars), c.refusal);
            ASSERT_TRUE(reader.Sync());
            EXPECT_FALSE(reader.Received(ServerOp::UserVarsUpdate, 0ms));
        }
        reader.TakeKept();
    }
    // Deleting is always allowed, and makes room again.
    gs::Params removal;
    removal.SetNull("a");
    publisher.Send(ClientOp::SetUserVars, SetVars(removal));
    EXPECT_TRUE(reader.WaitFor(ServerOp::UserVarsUpdate));

    gs::Params big;
    big.SetUtfString("blob", std::string(5000, 'z'));
    gs::Params wide;
    for (int i = 0; i < 10; ++i) wide.SetUtfString("p" + std::to_string(i), std::string(4000, 'w'));
    for (const auto& [what, params, refusal] :
         {std::tuple{"an entry above 4 KiB", big, "Message parameter blob is larger than 4 KiB"},
          std::tuple{"entries above 32 KiB in all", wide, "Message parameters are larger than 32 KiB in all"}}) {
        SCOPED_TRACE(what);
        gs::Params message;
        message.SetInt("r", room).SetUtfString("m", "hi").SetParams("p", params);
        publisher.Send(ClientOp::PublicMessage, message);
        EXPECT_EQ(NextError(publisher, ClientOp::PublicMessage), refusal);
        ASSERT_TRUE(reader.Sync());
        EXPECT_FALSE(reader.Received(ServerOp::PublicMessage, 0ms));
    }
    EXPECT_TRUE(Pings(reader, 5));
}

class PublishBudgetTest : public PublishLimitsTest {
  protected:
    void Customize(Settings& settings) override {
        settings.publishBytesPerSecond = 8192;
        settings.publishBurstBytes = 16384;
    }
};

TEST_F(PublishBudgetTest, APublisherOverItsBytesPerSecondIsRefusedWhileItsReaderStaysServed) {
    MakeRoom("limits-b");
    SignedUp publisherAccount = SignUp("9310000011");
    TestClient publisher = ConnectAccount(publisherAccount);
    TestClient reader = ConnectAccount(SignUp("9310000012"));
    Join(publisher, "limits-b");
    Join(reader, "limits-b");
    ASSERT_TRUE(reader.Sync());
    reader.TakeKept();

    // Sixty variables of 4 KiB at once, under the frame rate limit: 240 KiB against a budget of 16 KiB
    // plus 8 KiB a second.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 60; ++i) publisher.Send(ClientOp::SetUserVars, SetVars(OneVar("m", 4000)));
    EXPECT_EQ(NextError(publisher, ClientOp::SetUserVars), "Publish budget exceeded");
    ASSERT_TRUE(Pings(publisher, 1));  // every one of the sixty has been handled
    ASSERT_TRUE(reader.Sync());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const size_t heard = VariableBytesFrom(reader, publisherAccount.username);
    EXPECT_GE(heard, 3 * 4000u) << "the burst went through";
    EXPECT_LE(static_cast<double>(heard), 16384 + 8192 * seconds);
    EXPECT_TRUE(Pings(reader, 2));
    EXPECT_TRUE(reader.IsConnected());

    // Once the budget has refilled, the publisher is heard again.
    std::this_thread::sleep_for(600ms);
    publisher.Send(ClientOp::SetUserVars, SetVars(OneVar("m", 4000)));
    EXPECT_TRUE(reader.WaitFor(ServerOp::UserVarsUpdate));
}

class MessageBudgetTest : public PublishLimitsTest {
  protected:
    void Customize(Settings& settings) override {
        settings.publishMessagesPerSecond = 2;
        settings.publishMessageBurst = 3;
    }
};

// A player who taps the chat as fast as a script can: tiny messages, far under the byte budget, but
// the table hears only the burst and the rate; the others stay served and the sender is told.
TEST_F(MessageBudgetTest, AChatFlooderIsHeardOnlyAtTheMessageRate) {
    const int32_t room = MakeRoom("limits-m");
    TestClient flooder = ConnectAccount(SignUp("9310000021"));
    TestClient reader = ConnectAccount(SignUp("9310000022"));
    Join(flooder, "limits-m");
    Join(reader, "limits-m");
    ASSERT_TRUE(reader.Sync());
    reader.TakeKept();

    gs::Params message;
    message.SetInt("r", room).SetUtfString("m", "{\"msgType\":2,\"msgNumber\":3,\"message\":\"\"}");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) flooder.Send(ClientOp::PublicMessage, message);
    EXPECT_EQ(NextError(flooder, ClientOp::PublicMessage), "Too many messages");
    ASSERT_TRUE(Pings(flooder, 1));
    ASSERT_TRUE(reader.Sync());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    size_t heard = 0;
    for (const gs::Frame& f : reader.TakeKept()) heard += f.op == gs::ToWire(ServerOp::PublicMessage);
    EXPECT_GE(heard, 3u) << "the burst went through";
    EXPECT_LE(static_cast<double>(heard), 3 + 2 * seconds);
    EXPECT_TRUE(reader.IsConnected());
    EXPECT_TRUE(flooder.IsConnected()) << "refused, not dropped";

    // Half a second later the budget holds one message again.
    std::this_thread::sleep_for(600ms);
    flooder.Send(ClientOp::PublicMessage, message);
    EXPECT_TRUE(reader.WaitFor(ServerOp::PublicMessage));
}

class FrameLimitsTest : public ServerFixture {
  protected:
    void Customize(Settings& settings) override {
        settings.frameTimeoutSeconds = 2;
        settings.maxConnectionsPerAddress = 3;
    }
};

// The bytes of an extension frame whose arguments hold `padding` bytes of text.
std::vector<uint8_t> ExtensionFrame(size_t padding) {
    gs::Params inner;
    inner.SetUtfString("pad", std::string(padding, 'q'));
    gs::Params p;
    p.SetUtfString("c", "p").SetInt("r", -1).SetParams("p", inner);
    return *gs::EncodeFrame(gs::ToWire(ClientOp::Extension), p);
}

TEST_F(FrameLimitsTest, AnUnfinishedFrameIsCutAfterItsTimeLimit) {
    TestClient bystander = ConnectAnonymous("bystander");
    TestClient slow(Port());
    const std::vector<uint8_t> frame = ExtensionFrame(1000);
    const auto start = std::chrono::steady_clock::now();
    slow.SendRaw(std::vector<uint8_t>(frame.begin(), frame.begin() + 100));
    auto bye = slow.WaitFor(ServerOp::Disconnect);
    ASSERT_TRUE(bye);
    EXPECT_EQ(bye->params.GetUtfString("reason").ValueOr(""), "protocol");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(slow.WaitClosed());
    EXPECT_TRUE(Pings(bystander, 3));
}

TEST_F(FrameLimitsTest, AFrameSentSlowlyButWithinItsTimeIsTaken) {
    TestClient client = ConnectAnonymous("patient");
    gs::Params ping;
    ping.SetLong("t", 42);
    const std::vector<uint8_t> frame = *gs::EncodeFrame(gs::ToWire(ClientOp::Ping), ping);
    client.SendRaw(std::vector<uint8_t>(frame.begin(), frame.begin() + 3));
    std::this_thread::sleep_for(400ms);
    client.SendRaw(std::vector<uint8_t>(frame.begin() + 3, frame.end()));
    EXPECT_TRUE(client.WaitFor(ServerOp::Pong));
}

TEST_F(FrameLimitsTest, OnlySmallFramesAreTakenBeforeALoginToAnAccount) {
    const size_t small = GetSettings().maxFrameBeforeLogin;
    SignedUp account = SignUp("9310000021");
    struct Case {
        const char* what;
        bool account;
        size_t padding;
        bool cut;
    };
    const Case cases[] = {
        {"anonymous, a frame that fits", false, small - 200, false},
        {"anonymous, a frame above the small limit", false, small + 1, true},
        {"signed in, a frame above the small limit", true, small * 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestClient client = c.account ? ConnectAccount(account) : ConnectAnonymous("small-frames");
        client.SendRaw(ExtensionFrame(c.padding));
        if (c.cut) {
            auto bye = client.WaitFor(ServerOp::Disconnect);
            ASSERT_TRUE(bye);
            EXPECT_EQ(bye->params.GetUtfString("reason").ValueOr(""), "protocol");
            EXPECT_TRUE(client.WaitClosed());
        } else {
            EXPECT_TRUE(Pings(client, 9));
            EXPECT_TRUE(client.IsConnected());
        }
    }
    // Before any login at all the limit holds too.
    TestClient fresh(Port());
    fresh.SendRaw(ExtensionFrame(small + 1));
    EXPECT_TRUE(fresh.WaitFor(ServerOp::Disconnect));
}

TEST_F(FrameLimitsTest, ALargeFrameRightBehindALoginInTheSameWriteIsCutWithTheLoginsLimit) {
    // The reader cuts on the connection's thread and the login completes on the core's: the frames behind
    // the login wait for it and then get the larger limit it set.
    SignedUp account = SignUp("9310000022");
    TestClient client(Port());
    gs::Params login;
    login.SetUtfString("zn", kZone).SetUtfString("un", account.username).SetUtfString("pw", account.token);
    login.SetParams("p", {});
    std::vector<uint8_t> bytes = *gs::EncodeFrame(gs::ToWire(ClientOp::Login), login);
    const std::vector<uint8_t> large = ExtensionFrame(GetSettings().maxFrameBeforeLogin * 4);
    bytes.insert(bytes.end(), large.begin(), large.end());
    client.SendRaw(bytes);
    EXPECT_TRUE(client.WaitFor(ServerOp::LoginOk));
    EXPECT_TRUE(Pings(client, 11));
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(FrameLimitsTest, TheConnectionCapPerAddressHolds) {
    std::vector<TestClient> held;
    for (int i = 0; i < 3; ++i) held.push_back(ConnectAnonymous("cap-" + std::to_string(i)));
    for (int i = 0; i < 3; ++i) {
        // The fourth is closed at once, before any handshake; the ones held are unaffected.
        TestClient extra(Port(), false);
        gs::Params hello;
        hello.SetUtfString("v", "1").SetUtfString("cl", "test 1");
        extra.Send(ClientOp::Handshake, hello);
        EXPECT_FALSE(extra.Received(ServerOp::HandshakeOk, 1000ms));
        EXPECT_TRUE(extra.WaitClosed());
    }
    for (TestClient& c : held) EXPECT_TRUE(Pings(c, 4));
    EXPECT_EQ(Server().OnNetwork([&] { return Server().Net().ConnectionsFrom("127.0.0.1"); }), 3);
    // A place that frees up is taken again.
    held.back().Close();
    held.pop_back();
    bool admitted = false;
    for (int attempt = 0; attempt < 50 && !admitted; ++attempt) {
        TestClient again(Port(), false);
        gs::Params hello;
        hello.SetUtfString("v", "1").SetUtfString("cl", "test 1");
        again.Send(ClientOp::Handshake, hello);
        admitted = again.Received(ServerOp::HandshakeOk, 1000ms);
    }
    EXPECT_TRUE(admitted);
}

}  // namespace
}  // namespace server::test
