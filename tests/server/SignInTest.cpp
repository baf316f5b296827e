// Sign-in over loopback against the running server: OTP sign-up, session tokens, automatic sign-in, the
// OTP limits, the login marker, the version check, anonymous sessions and the one-session-per-account rule.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/zone/Texts.h"
#include "tests/server/ServerFixture.h"

namespace server::test {
namespace {

using gs::ServerOp;

// Signs players in to a running server through loopback connections and checks what each way in
// accepts and refuses. The usual path connects anonymously, asks for a code, reads it back with
// LastOtp and verifies it; a new number then sends the sign-up form, and the token in the answer
// serves as the password of an account login. The small helpers build the request fields, and
// Record unpacks the account data from an answer. Advance moves time past the limits and
// lifetimes, so the order of calls within a test matters.
class SignInTest : public ServerFixture {
  protected:
    // Starts from the common fields of LoginKind, so a test can remove or overwrite one of them
    // and leave the rest of the request valid.
    gs::Params AskOtp(const std::string& phone) {
        gs::Params p = LoginKind(GetSettings());
        p.SetUtfString("ph", phone);
        return p;
    }
    // The phone number travels as "u" here, while the request for a code carries it as "ph".
    gs::Params Verify(const std::string& phone, const std::string& code) {
        gs::Params p = LoginKind(GetSettings());
        p.SetUtfString("u", phone).SetUtfString("otp", code);
        return p;
    }
    // The token goes in "p", and the fields this path does not use are still sent, as empty
    // strings. The token is a separate argument so that a test can pair a real account with a
    // wrong, fresh or expired one.
    gs::Params AutoLogin(const SignedUp& account, const std::string& token) {
        gs::Params p = LoginKind(GetSettings());
        p.SetUtfString("u", account.username).SetUtfString("p", token).SetUtfString("n", "").SetUtfString("e", "");
        p.SetUtfString("ref", "");
        return p;
    }
    // The account data is JSON text inside the string field "d". Exceptions are off for the parse,
    // so an absent or malformed "d" gives a discarded value; calling value() on that throws, which
    // fails the test.
    static nlohmann::json Record(const gs::Params& answer) {
        return nlohmann::json::parse(answer.GetUtfString("d").ValueOr(""), nullptr, false);
    }
};

TEST_F(SignInTest, NewNumberSignsUpThroughOtpAndLogsInAgainWithItsToken) {
    TestClient client = ConnectAnonymous("device-a");
    auto sent = client.Call("otp", AskOtp("9876543210"));
    // This only says that an answer arrived before the timeout. Whether the server agreed is in
    // "s", which has to be checked separately.
    ASSERT_TRUE(sent);
    // The fallback is always the value that fails the check: false where true is expected, true
    // where false is expected. An answer without the field therefore cannot pass by accident.
    EXPECT_TRUE(sent->GetBool("s").ValueOr(false));
    EXPECT_EQ(sent->GetUtfString("e").ValueOr("?"), "");
    const std::string code = LastOtp("9876543210");
    // An assertion rather than an expectation, since the verification below means nothing without
    // a real code.
    ASSERT_EQ(code.size(), 6u);

    auto verified = client.Call("phoneVerification", Verify("9876543210", code));
    ASSERT_TRUE(verified);
    EXPECT_TRUE(verified->GetBool("s").ValueOr(false));
    EXPECT_TRUE(verified->GetBool("newUser").ValueOr(false));
    EXPECT_FALSE(verified->Contains("tk")) << "no account yet, so no token";
    // For a new number the record holds a username chosen by the server and the verified number.
    // The form has to send that username back, so it is kept for the next step.
    const nlohmann::json pending = Record(*verified);
    const std::string username = pending.value("username", "");
    ASSERT_FALSE(username.empty());
    EXPECT_EQ(pending.value("number", ""), "9876543210");

    gs::Params form;
    // The email starts with a blank on purpose: the record checked below must hold it trimmed.
    form.SetUtfString("username", username)
        .SetUtfString("nickname", "Asha")
        .SetUtfString("email", " asha@example.com")
        .SetUtfString("referral", "")
        .SetUtfString("state", "Goa");
    auto signedUp = client.Call("su", form);
    ASSERT_TRUE(signedUp);
    ASSERT_TRUE(signedUp->GetBool("s").ValueOr(false)) << signedUp->GetUtfString("m").ValueOr("");
    const std::string token = signedUp->GetUtfString("tk").ValueOr("");
    EXPECT_EQ(token.size(), 64u);
    const nlohmann::json record = Record(*signedUp);
    EXPECT_EQ(record.value("username", ""), username);
    EXPECT_EQ(record.value("nickName", ""), "Asha");
    EXPECT_EQ(record.value("email", ""), "asha@example.com");
    EXPECT_DOUBLE_EQ(record.value("amount", -1.0), 100.0) << "the starting play money";

    // The client logs out of the anonymous session and in again under the account with the token.
    client.Send(gs::ClientOp::Logout, {});
    // Waiting for the confirmation makes sure the anonymous session has ended before the same
    // connection logs in again.
    ASSERT_TRUE(client.WaitFor(ServerOp::LogoutOk));
    auto again = client.Login(kZone, username, token);
    ASSERT_TRUE(again);
    // Login returns the frame for a refusal as well as for a success, so the operation code has to
    // be compared.
    EXPECT_EQ(again->op, gs::ToWire(ServerOp::LoginOk));
    EXPECT_EQ(again->params.GetUtfString("un").ValueOr(""), username);
    // An account session may use the lobby's commands.
    auto details = client.Call("ud", {});
    ASSERT_TRUE(details);
    EXPECT_EQ(Record(*details).value("username", ""), username);
}

TEST_F(SignInTest, AccountLoginIsRefusedWithAWrongOrMissingToken) {
    SignedUp account = SignUp("9876500001");
    // An empty password, one that is too short, and one with the full 64 characters but the wrong
    // content. The last shows that a matching length is not enough.
    for (const std::string& password : {std::string(), std::string("0123"), std::string(64, 'a')}) {
        // Each try gets a connection of its own, so one refusal cannot influence the next.
        TestClient client(Port());
        auto login = client.Login(kZone, account.username, password);
        ASSERT_TRUE(login);
        EXPECT_EQ(login->op, gs::ToWire(ServerOp::LoginError)) << "password \"" << password << "\"";
        // All three refusals carry the same error code, so the code does not tell the client what
        // was wrong with the password.
        EXPECT_EQ(login->params.GetInt("ec").ValueOr(0), 2);
    }
    // The same account with its real token gets in, which shows that the refusals above came from
    // the password and not from the account or the zone.
    TestClient good(Port());
    auto login = good.Login(kZone, account.username, account.token);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->op, gs::ToWire(ServerOp::LoginOk));
}

TEST_F(SignInTest, AutomaticSignInChecksTheTokenAndIssuesAFreshOne) {
    SignedUp account = SignUp("9876500002");
    TestClient client = ConnectAnonymous("device-b");
    // The automatic sign-in is a command inside an anonymous session. It does not replace the zone
    // login, which the new token is used for further down.
    auto ok = client.Call("l", AutoLogin(account, account.token));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->GetBool("s").ValueOr(false));
    EXPECT_EQ(Record(*ok).value("username", ""), account.username);
    const std::string fresh = ok->GetUtfString("tk").ValueOr("");
    EXPECT_EQ(fresh.size(), 64u);
    // A sign-in has to issue a new token, not hand back the one it was given.
    EXPECT_NE(fresh, account.token);

    auto refused = client.Call("l", AutoLogin(account, "not-the-token"));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->GetBool("s").ValueOr(true));
    // A refusal must carry a text for the player and, as checked next, no token.
    EXPECT_FALSE(refused->GetUtfString("m").ValueOr("").empty());
    EXPECT_FALSE(refused->Contains("tk"));

    // The fresh token must be a working zone password too, not just a string of the right length.
    TestClient withFresh(Port());
    auto login = withFresh.Login(kZone, account.username, fresh);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->op, gs::ToWire(ServerOp::LoginOk));
}

TEST_F(SignInTest, FiveWrongCodesLockTheChallenge) {
    TestClient client = ConnectAnonymous("device-c");
    ASSERT_TRUE(client.Call("otp", AskOtp("9876500003")));
    const std::string code = LastOtp("9876500003");
    // The real code could happen to be 000000, in which case 111111 is sent. Either way the value
    // is certain to be wrong.
    const std::string wrong = code == "000000" ? "111111" : "000000";
    for (int attempt = 1; attempt <= 5; ++attempt) {
        auto answer = client.Call("phoneVerification", Verify("9876500003", wrong));
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->GetBool("s").ValueOr(true)) << "attempt " << attempt;
    }
    // The sixth try sends the right code. It must fail because the five wrong ones used up the
    // challenge, and the message must say so instead of calling the code wrong.
    auto locked = client.Call("phoneVerification", Verify("9876500003", code));
    ASSERT_TRUE(locked);
    EXPECT_FALSE(locked->GetBool("s").ValueOr(true)) << "the right code no longer works";
    EXPECT_EQ(locked->GetUtfString("m").ValueOr(""), "Too many wrong attempts. Please ask for a new OTP.");

    // A new code can be asked for after the resend interval, and it works.
    Advance(GetSettings().otpResendSeconds);
    ASSERT_TRUE(client.Call("otp", AskOtp("9876500003")));
    // If the request just before had been refused there would be no new code, and this
    // verification would fail. The test thus also shows that waiting exactly the interval is
    // enough.
    auto fresh = client.Call("phoneVerification", Verify("9876500003", LastOtp("9876500003")));
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->GetBool("s").ValueOr(false));
}

TEST_F(SignInTest, OtpExpiresAndIsResentOnlyAfterTheInterval) {
    TestClient client = ConnectAnonymous("device-d");
    ASSERT_TRUE(client.Call("otp", AskOtp("9876500004")));
    // No time has passed since the first request, so this one falls inside the resend interval.
    auto tooSoon = client.Call("otp", AskOtp("9876500004"));
    ASSERT_TRUE(tooSoon);
    EXPECT_FALSE(tooSoon->GetBool("s").ValueOr(true));
    // Read after the refused request: the code sent first is still the latest one.
    const std::string code = LastOtp("9876500004");
    // Moves exactly the lifetime and not a second more, so the check below fixes the boundary: a
    // code is already expired when its age equals otpExpirySeconds.
    Advance(GetSettings().otpExpirySeconds);
    auto expired = client.Call("phoneVerification", Verify("9876500004", code));
    ASSERT_TRUE(expired);
    EXPECT_FALSE(expired->GetBool("s").ValueOr(true));
    EXPECT_EQ(expired->GetUtfString("m").ValueOr(""), "This OTP has expired. Please ask for a new one.");
}

TEST_F(SignInTest, KnownNumberSignsInWithoutTheForm) {
    SignedUp account = SignUp("9876500005");
    TestClient client = ConnectAnonymous("device-e");
    // A second code for the same number is refused within the resend interval, so time moves on
    // before this request.
    Advance(GetSettings().otpResendSeconds);
    ASSERT_TRUE(client.Call("otp", AskOtp("9876500005")));
    auto verified = client.Call("phoneVerification", Verify("9876500005", LastOtp("9876500005")));
    ASSERT_TRUE(verified);
    EXPECT_TRUE(verified->GetBool("s").ValueOr(false));
    // The known number gets its existing account and a token straight from the verification, with
    // no form in between.
    EXPECT_FALSE(verified->GetBool("newUser").ValueOr(true));
    EXPECT_EQ(Record(*verified).value("username", ""), account.username);
    EXPECT_EQ(verified->GetUtfString("tk").ValueOr("").size(), 64u);
}

TEST_F(SignInTest, LoginKindRequestsNeedTheMarker) {
    TestClient client = ConnectAnonymous("device-f");
    gs::Params missing = AskOtp("9876500006");
    missing.Remove(GetSettings().markerKey);
    gs::Params wrong = AskOtp("9876500006");
    wrong.SetUtfString(GetSettings().markerKey, "someone-else");
    // One request lacks the marker and the other has a wrong value. All other fields are those of
    // a valid request, so the marker alone decides.
    for (const gs::Params& request : {missing, wrong}) {
        auto answer = client.Call("otp", request);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->GetBool("s").ValueOr(true));
    }
    // LastOtp gives an empty string for a number that was sent nothing. The refusal must come
    // before a code is sent, not after.
    EXPECT_EQ(LastOtp("9876500006"), "") << "no code was sent";
}

TEST_F(SignInTest, TooOldClientIsAskedToUpdate) {
    SignedUp account = SignUp("9876500007");
    TestClient client = ConnectAnonymous("device-g");
    // The token is valid, so the old version is the only reason left to refuse.
    gs::Params old = AutoLogin(account, account.token);
    old.SetUtfString("v", "0.9.9");
    auto answer = client.Call("l", old);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->GetBool("s").ValueOr(true));
    // In the answer "v" is a flag that asks for an update, while in the request the same key holds
    // the version text.
    EXPECT_TRUE(answer->GetBool("v").ValueOr(false));
    EXPECT_EQ(answer->GetUtfString("link").ValueOr(""), GetSettings().updateLink);
}

TEST_F(SignInTest, AnonymousSessionCanCallOnlyTheSignInCommands) {
    TestClient client = ConnectAnonymous("device-h");
    for (const char* cmd : {"ud", "getUserTransaction", "ltc"}) {
        // The common sign-in fields are included, so the refusal comes from the anonymous session
        // and not from an absent marker.
        auto answer = client.Call(cmd, LoginKind(GetSettings()));
        ASSERT_TRUE(answer) << cmd;
        EXPECT_FALSE(answer->GetBool("s").ValueOr(true)) << cmd;
        EXPECT_EQ(answer->GetUtfString("m").ValueOr(""), "Please sign in first.") << cmd;
    }
    gs::Params group;
    group.SetUtfString("g", "default");
    client.Send(gs::ClientOp::SubscribeGroup, group);
    auto refused = client.WaitFor(ServerOp::Error);
    ASSERT_TRUE(refused);
    // The error frame names the operation it refuses in "op", which ties it to the subscription
    // sent above.
    EXPECT_EQ(refused->params.GetInt("op").ValueOr(0), gs::ToWire(gs::ClientOp::SubscribeGroup));
    // Once the ping is answered, all that the server sent before the pong has been read and kept.
    // The zero timeout below then searches those frames without waiting, so the absence of a
    // confirmation is a real result.
    ASSERT_TRUE(client.Sync());
    EXPECT_FALSE(client.Received(ServerOp::GroupSubscribed, std::chrono::milliseconds(0)));
}

TEST_F(SignInTest, SecondLoginTakesOverAndTheFirstHearsDuplicateLogin) {
    SignedUp account = SignUp("9876500008");
    TestClient first = ConnectAccount(account);
    TestClient second = ConnectAccount(account);
    // The reason must reach the first client as a frame before its connection closes, so the frame
    // is awaited first and the close after it.
    auto bye = first.WaitFor(ServerOp::Disconnect);
    ASSERT_TRUE(bye);
    EXPECT_EQ(bye->params.GetUtfString("reason").ValueOr(""), "duplicate_login");
    EXPECT_TRUE(first.WaitClosed());
    // The newer session must be fully usable after the older one has been dropped.
    auto details = second.Call("ud", {});
    ASSERT_TRUE(details);
    EXPECT_FALSE(details->GetUtfString("d").ValueOr("").empty());
}

TEST_F(SignInTest, EmailPathSignsInAnExistingAccount) {
    SignedUp account = SignUp("9876500009", "ravi@example.com");
    TestClient client = ConnectAnonymous("device-i");
    gs::Params ask;
    // The address is sent with capitals, but the answer, the lookup of the code and the
    // verification all use the lower-case form.
    ask.SetUtfString("e", "Ravi@Example.com").SetUtfString("d", "android").SetUtfString("di", "device-i");
    ask.SetUtfString("ftkn", "").SetUtfString("v", "1.0.0");
    auto sent = client.Call("sotp", ask);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->GetUtfString("e").ValueOr(""), "ravi@example.com");
    const std::string code = LastOtp("ravi@example.com");
    ASSERT_EQ(code.size(), 6u);
    gs::Params verify;
    verify.SetUtfString("u", "ravi@example.com").SetUtfString("otp", code);
    auto verified = client.Call("votp", verify);
    ASSERT_TRUE(verified);
    EXPECT_TRUE(verified->GetBool("s").ValueOr(false));
    EXPECT_EQ(Record(*verified).value("username", ""), account.username);
    EXPECT_EQ(verified->GetUtfString("tk").ValueOr("").size(), 64u);
}

TEST_F(SignInTest, SignUpNeedsAVerifiedNumberInTheSameSession) {
    TestClient client = ConnectAnonymous("device-j");
    gs::Params form;
    // The username is invented and no code was verified in this session. The other fields are
    // filled as in a normal sign-up, so that an empty field cannot be what refuses the form.
    form.SetUtfString("username", "LD0000000000")
        .SetUtfString("nickname", "Nobody")
        .SetUtfString("email", "nobody@example.com")
        .SetUtfString("referral", "")
        .SetUtfString("state", "Goa");
    auto answer = client.Call("su", form);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->GetBool("s").ValueOr(true));
    EXPECT_FALSE(answer->Contains("tk"));
}

TEST_F(SignInTest, ATokenIsRefusedAfterSignOutAndAfterItExpires) {
    SignedUp account = SignUp("9876500011");
    // A second device's token outlives the first one's sign-out.
    TestClient other = ConnectAnonymous("device-k");
    // This gives the account a second token while the first stays valid, as the login with
    // account.token below shows.
    auto second = other.Call("l", AutoLogin(account, account.token));
    ASSERT_TRUE(second && second->GetBool("s").ValueOr(false));
    const std::string secondToken = second->GetUtfString("tk").ValueOr("");
    other.Close();
    {
        TestClient client = ConnectAccount(account);
        gs::Params out;
        // Signing out names the token to end. The same command without "tk" is refused below, even
        // in an account session.
        out.SetUtfString("tk", account.token);
        auto answer = client.Call("lo", out);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->GetBool("s").ValueOr(false));
        auto bare = client.Call("lo", {});
        ASSERT_TRUE(bare);
        EXPECT_FALSE(bare->GetBool("s").ValueOr(true));
    }
    // The copied token opens nothing: neither a zone login nor the automatic sign-in.
    TestClient copied(Port());
    auto login = copied.Login(kZone, account.username, account.token);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->op, gs::ToWire(ServerOp::LoginError));
    TestClient anonymous = ConnectAnonymous("device-l");
    auto automatic = anonymous.Call("l", AutoLogin(account, account.token));
    ASSERT_TRUE(automatic);
    EXPECT_FALSE(automatic->GetBool("s").ValueOr(true));
    // The ended token gets the text about an expired session, so the client can send the player
    // back to signing in.
    EXPECT_EQ(automatic->GetUtfString("m").ValueOr(""), zone::text::kSessionExpired);

    TestClient stillIn(Port());
    auto live = stillIn.Login(kZone, account.username, secondToken);
    ASSERT_TRUE(live);
    EXPECT_EQ(live->op, gs::ToWire(ServerOp::LoginOk));
    stillIn.Close();
    // Past its lifetime the other token is refused too.
    Advance(int64_t{GetSettings().tokenDays} * 24 * 3600 + 1);
    TestClient late(Port());
    auto expired = late.Login(kZone, account.username, secondToken);
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->op, gs::ToWire(ServerOp::LoginError));
}

// One nickname and the expected outcome; the first field only labels a failure.
struct NicknameCase {
    const char* name;
    const char* nickname;
    const char* refusal;  // nullptr: accepted
};

TEST_F(SignInTest, SignUpChecksTheNicknameAsTheProfileDoes) {
    // The bot's name with two blanks must fail on its characters, while the one in capitals must
    // fail as reserved, so that comparison ignores case. The hex escapes end where they do because
    // the letters after them, R and o, are not hex digits; a letter from A to F there would become
    // part of the escape.
    const NicknameCase cases[] = {
        {"control character", "Asha\x07Rao", zone::text::kNicknameCharacters},
        {"bidi override", "Asha \xE2\x80\xAEoaR", zone::text::kNicknameCharacters},
        {"markup", "<b>Asha</b>", zone::text::kNicknameCharacters},
        {"too long", "Asha Rao Asha Rao Asha", zone::text::kNicknameLength},
        {"a bot's name", "robo  veer", zone::text::kNicknameCharacters},
        {"a bot's name in other case", "ROBO VEER", zone::text::kNicknameReserved},
        {"accepted", "Asha Rao", nullptr},
    };
    TestClient client = ConnectAnonymous("device-n");
    const std::string phone = "9876500021";
    ASSERT_TRUE(client.Call("otp", AskOtp(phone)));
    auto verified = client.Call("phoneVerification", Verify(phone, LastOtp(phone)));
    ASSERT_TRUE(verified && verified->GetBool("s").ValueOr(false));
    const std::string username = Record(*verified).value("username", "");
    // One verified number serves all the cases, so a refused form must leave the pending sign-up
    // usable. The accepted nickname has to stay last, because it completes the sign-up.
    for (const NicknameCase& c : cases) {
        SCOPED_TRACE(c.name);
        gs::Params form;
        form.SetUtfString("username", username)
            .SetUtfString("nickname", c.nickname)
            .SetUtfString("email", "nick@example.com")
            .SetUtfString("referral", "")
            .SetUtfString("state", "Goa");
        auto answer = client.Call("su", form);
        ASSERT_TRUE(answer);
        // A case without a refusal text must succeed and all others must fail; an answer without
        // "s" counts as a failure.
        EXPECT_EQ(answer->GetBool("s").ValueOr(false), c.refusal == nullptr);
        if (c.refusal != nullptr) {
            EXPECT_EQ(answer->GetUtfString("m").ValueOr(""), c.refusal);
        }
    }
}

}  // namespace
}  // namespace server::test
