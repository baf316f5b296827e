// Zone login, logout and zone switches.

#include <gtest/gtest.h>

#include "ServerLinkFixture.h"

namespace serverlink_test {
namespace {

using gs::test::ReceivedFrame;
using gs::test::TestPeer;

// Answers every logout with logout_ok, as a server does.
void AnswerLogouts(TestPeer& peer) {
    // The responder is handed frames of every kind, so all but logouts return at once. It captures
    // nothing and can safely outlive this function.
    peer.SetResponder([](TestPeer& p, const ReceivedFrame& frame) {
        if (frame.op != gs::ToWire(gs::ClientOp::Logout)) return;
        gs::Params ok;
        // This matches no zone used in the tests, which still expect the logout to count.
        ok.SetUtfString("zn", "any");
        p.Push(frame.client, gs::ServerOp::LogoutOk, ok);
    });
}

// The login frames the peer received, once there are `expected` of them (the peer records a frame
// after answering it, so the answer can reach the link first).
std::vector<ReceivedFrame> LoginFrames(const TestPeer& peer, size_t expected) {
    return peer.WaitForCount([](const ReceivedFrame& f) { return f.op == gs::ToWire(gs::ClientOp::Login); }, expected);
}

TEST_F(ServerLinkTest, LoginWhileDisconnectedConnectsFirstAndSendsTheTokenAsPassword) {
    LoginLink();
    EXPECT_TRUE(ServerLink::connected());
    EXPECT_EQ(ServerLink::loggedInUsername(), kUser);
    EXPECT_EQ(ServerLink::currentZone(), kZone);
    // Has to be an assertion, because the next line dereferences the user.
    ASSERT_NE(ServerLink::user(), nullptr);
    EXPECT_TRUE(ServerLink::user()->IsItMe());

    const auto logins = LoginFrames(peer, 1);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].params.GetUtfString("un").ValueOr(""), kUser);
    // The token travels in the password field; there is no separate field for it.
    EXPECT_EQ(logins[0].params.GetUtfString("pw").ValueOr(""), kToken);
    EXPECT_EQ(logins[0].params.GetUtfString("zn").ValueOr(""), kZone);
    EXPECT_EQ(LogWith("Logging in as: ann").size(), 2u);  // before and after connecting
    EXPECT_TRUE(LogWith(kToken).empty());                 // the secret is never logged
}

// The expected number of failures is derived from error, so the fields must agree: one success
// goes with an empty text, none with a message.
struct RepeatedLoginCase {
    const char* name;
    std::string user;
    std::string zone;
    int successes;
    std::string error;
};

class RepeatedLoginTest : public ServerLinkTest, public testing::WithParamInterface<RepeatedLoginCase> {};

TEST_P(RepeatedLoginTest, IsAnsweredWithoutARequest) {
    const RepeatedLoginCase& c = GetParam();
    LoginLink();

    Outcome outcome;
    ServerLink::Login(c.user, kToken, c.zone, outcome.Success(), outcome.Failure());
    // Checked without stepping the engine, so the answer has to come during the Login call itself.
    EXPECT_EQ(outcome.successes, c.successes);
    EXPECT_EQ(outcome.failures, c.error.empty() ? 0 : 1);
    EXPECT_EQ(outcome.error, c.error);

    SyncWithPeer();
    EXPECT_EQ(CountOp(gs::ClientOp::Login), 1u);  // the marker came after every earlier frame
    // A refused second login must leave the first session and its zone untouched.
    EXPECT_TRUE(ServerLink::loggedIn());
    EXPECT_EQ(ServerLink::currentZone(), kZone);
}

// The same user asking for "lobby2" is refused, not moved: changing zones is the job of
// SwitchZone.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RepeatedLoginTest,
    testing::Values(RepeatedLoginCase{"SameUserSameZone", "ann", "vizuzerad", 1, ""},
                    RepeatedLoginCase{"SameUserOtherZone", "ann", "lobby2", 0, "already logged in in different zone"},
                    RepeatedLoginCase{"OtherUser", "bob", "vizuzerad", 0, "already logged in with different user"}),
    [](const auto& info) { return std::string(info.param.name); });

class RefusedLoginTest : public ServerLinkTest {
  protected:
    // Static because it supplies the base constructor's argument, at a time when this object's own
    // part does not exist yet.
    static TestPeer::Options Refusing() {
        TestPeer::Options options;
        options.logins = TestPeer::Logins::Refuse;
        options.loginError = "Invalid session token";
        return options;
    }
    RefusedLoginTest() : ServerLinkTest(Refusing()) {}
};

TEST_F(RefusedLoginTest, LoginErrorPassesTheServerMessage) {
    // Connecting beforehand makes sure the reported failure comes from the login and not from the
    // connection.
    ConnectLink();
    Outcome outcome;
    ServerLink::Login(kUser, "stale-token", kZone, outcome.Success(), outcome.Failure());
    ASSERT_TRUE(StepUntil([&] { return outcome.reported(); }));
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error, "Invalid session token");
    EXPECT_FALSE(ServerLink::loggedIn());
    // A refused login does not cost the connection, so another attempt needs no reconnect.
    EXPECT_TRUE(ServerLink::connected());
    EXPECT_EQ(LogWith("log In Failed\n").size(), 1u);
}

TEST_F(ServerLinkTest, LogoutWithoutAConnectionFails) {
    Outcome outcome;
    ServerLink::Logout(outcome.Success(), outcome.Failure());
    // No engine step comes before this, so the failure must be reported inside the call.
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error, "Not Connected");
}

TEST_F(ServerLinkTest, LogoutWhileNotLoggedInSucceedsAtOnce) {
    ConnectLink();
    Outcome outcome;
    ServerLink::Logout(outcome.Success(), outcome.Failure());
    // Being logged out already is what the caller asked for, so it counts as a success and needs
    // no answer from the peer.
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(LogWith("Skipping, Already Logged out / not logged in").size(), 1u);
}

TEST_F(ServerLinkTest, LogoutReportsWhenTheServerConfirms) {
    AnswerLogouts(peer);
    LoginLink();
    Outcome outcome;
    ServerLink::Logout(outcome.Success(), outcome.Failure());
    // While logged in, the call only sends the request; success is reported later, once logout_ok
    // is handled in an engine step.
    EXPECT_FALSE(outcome.reported());
    ASSERT_TRUE(StepUntil([&] { return outcome.reported(); }));
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_FALSE(ServerLink::loggedIn());
    EXPECT_TRUE(ServerLink::connected());
}

TEST_F(ServerLinkTest, SwitchZoneLogsInAgainAsTheSameUserWithTheSameToken) {
    // The switch logs out first, so it needs this answer before it can go on to the second login.
    AnswerLogouts(peer);
    LoginLink();
    Outcome outcome;
    ServerLink::SwitchZone("lobby2", outcome.Success(), outcome.Failure());
    ASSERT_TRUE(StepUntil([&] { return outcome.reported(); }));
    EXPECT_EQ(outcome.successes, 1) << outcome.error;
    EXPECT_EQ(ServerLink::currentZone(), "lobby2");
    EXPECT_EQ(ServerLink::loggedInUsername(), kUser);

    // The first login came from LoginLink, the second from the switch. SwitchZone is given neither
    // user nor token, so the link must have kept both from the first login.
    const auto logins = LoginFrames(peer, 2);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].params.GetUtfString("zn").ValueOr(""), "lobby2");
    EXPECT_EQ(logins[1].params.GetUtfString("un").ValueOr(""), kUser);
    EXPECT_EQ(logins[1].params.GetUtfString("pw").ValueOr(""), kToken);
}

TEST_F(ServerLinkTest, SwitchZoneWithoutALoginFailsAndToTheSameZoneSucceeds) {
    Outcome refused;
    ServerLink::SwitchZone("lobby2", refused.Success(), refused.Failure());
    EXPECT_EQ(refused.error, "No user logged in");
    EXPECT_EQ(LogWith("Aborted. No user logged in, unable to change zone.lobby2").size(), 1u);

    LoginLink();
    Outcome same;
    // Success is reported at once. No logout answer is set up here, so a real switch could not
    // complete.
    ServerLink::SwitchZone(kZone, same.Success(), same.Failure());
    EXPECT_EQ(same.successes, 1);
    EXPECT_EQ(LogWith("Skipping, already logged in same zone.vizuzerad").size(), 1u);
}

TEST_F(ServerLinkTest, AnExtensionResponseCountsAsALogin) {
    ConnectLink();
    Outcome refused;
    ServerLink::CallExtension("ud", gs::Params(), refused.Success(), refused.Failure());
    EXPECT_EQ(refused.error, "No user logged in");

    gs::Params response;
    response.SetUtfString("c", "atd").SetInt("r", gs::kZoneRoomId).SetParams("p", gs::Params());
    peer.Push(0, gs::ServerOp::ExtensionResponse, response);
    // No login was sent, so the pushed response alone must have set the flag.
    ASSERT_TRUE(StepUntil([] { return ServerLink::loggedIn(); }));

    SyncWithPeer("ud");
    // The marker is itself a "ud" request. A count of one shows that the refused call sent nothing
    // and that calls are let through after the response.
    EXPECT_EQ(CountExtensions("ud"), 1u);
}

}  // namespace
}  // namespace serverlink_test
