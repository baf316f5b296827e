// The lobby's silent reconnection reads why a session ended: taken over by a login on another device (a
// message, one button back to sign-in, no further login), a refused session token (the stored session goes,
// the sign-in screen opens with the message), and any other refusal (the server's text, no retry).

#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "account/SessionEnd.h"
#include "core/ServerLink.h"
#include "platform/engine/KeyValueStore.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"

namespace lobby_test {
namespace {

using gs::test::ReceivedFrame;

size_t Logins(const gs::test::TestPeer& peer) {
    size_t n = 0;
    for (const ReceivedFrame& f : peer.Frames()) n += f.op == gs::ToWire(gs::ClientOp::Login) ? 1 : 0;
    return n;
}

class TakenOverTest : public LobbyTest {};

TEST_F(TakenOverTest, ASessionTakenOverByAnotherDeviceStopsWithOneMessageAndNoFurtherLogin) {
    engine::KeyValueStore::Instance().SetString(StoreKeys::kUsername, kUser);
    LogIn();
    OpenLobby();
    ShowUserDetails(UserRecord{});
    SyncWithPeer();
    ASSERT_EQ(Logins(peer), 1u);

    gs::Params reason;
    reason.SetUtfString("reason", "duplicate_login");
    // As the server does it: the disconnect frame, then the end of the connection (cutting the socket at
    // once could lose the frame and read as a plain loss).
    peer.Push(0, gs::ServerOp::Disconnect, reason);
    ASSERT_TRUE(StepUntil([] { return Popup::IsShowing(); }));
    peer.CloseClient(0);
    EXPECT_EQ(Popup::current.msg, SessionEnd::kTakenOverText);
    ASSERT_EQ(Popup::current.btnsActionText.size(), 1u);
    // Twenty seconds later: no reconnection was tried, the veil is gone, the message still stands.
    for (int i = 0; i < 20 * 60; ++i) engine.Step(kFrame);
    EXPECT_EQ(peer.ClientCount(), 1u);
    EXPECT_EQ(Logins(peer), 1u);
    EXPECT_FALSE(LoadingIndicator::StaticInstance()->busy());
    EXPECT_TRUE(Popup::IsShowing());
    EXPECT_EQ(Popup::current.msg, SessionEnd::kTakenOverText);
    // Its one button leads back to the sign-in screen; the account stays remembered on the device.
    Popup::current.btnsAction[0]();
    ASSERT_TRUE(StepUntil([&] { return engine.activeSceneName() == "Login"; }));
    EXPECT_EQ(engine::KeyValueStore::Instance().GetString(StoreKeys::kUsername), kUser);
}

// A peer that takes the anonymous logins and refuses the account's with `code` and `text`.
gs::test::TestPeer::Options RefusingPeer() {
    gs::test::TestPeer::Options options;
    options.logins = gs::test::TestPeer::Logins::Ignore;
    return options;
}

class RefusedLoginTest : public LobbyTest {
  protected:
    RefusedLoginTest() : LobbyTest(RefusingPeer()) {}
    void Refuse(int32_t code, const std::string& text) {
        peer.SetResponder([code, text](gs::test::TestPeer& p, const ReceivedFrame& f) {
            if (f.op != gs::ToWire(gs::ClientOp::Login)) return;
            gs::Params error;
            error.SetUtfString("e", text).SetInt("ec", code);
            p.Push(f.client, gs::ServerOp::LoginError, error);
        });
        auto& store = engine::KeyValueStore::Instance();
        store.SetString(StoreKeys::kUsername, kUser);
        store.SetString(StoreKeys::kSessionToken, kToken);
        store.SetInt("apmus", 1);  // a preference, which outlives the session
    }
};

TEST_F(RefusedLoginTest, ARefusedSessionTokenClearsTheStoredSessionAndOpensSignInWithTheMessage) {
    Refuse(gs::login_error::kTokenRefused, "Invalid session token");
    OpenLobby();
    ASSERT_TRUE(StepUntil([&] { return engine.activeSceneName() == "Login"; }, 20));
    EXPECT_EQ(Logins(peer), 1u);
    auto& store = engine::KeyValueStore::Instance();
    EXPECT_FALSE(store.HasKey(StoreKeys::kUsername));
    EXPECT_FALSE(store.HasKey(StoreKeys::kSessionToken));
    EXPECT_EQ(store.GetInt("apmus"), 1);
    EXPECT_EQ(SessionEnd::TakePendingNotice(), SessionEnd::kExpiredText);
    EXPECT_EQ(SessionEnd::TakePendingNotice(), "") << "shown once";
}

TEST_F(RefusedLoginTest, AnyOtherRefusalShowsTheServersTextAndStopsRetrying) {
    Refuse(gs::login_error::kRefused, "This account is blocked.");
    OpenLobby();
    ASSERT_TRUE(StepUntil([] { return Popup::IsShowing(); }, 20));
    EXPECT_EQ(Popup::current.msg, "This account is blocked.");
    for (int i = 0; i < 10 * 60; ++i) engine.Step(kFrame);
    EXPECT_EQ(Logins(peer), 1u);
    EXPECT_FALSE(LoadingIndicator::StaticInstance()->busy());
    EXPECT_EQ(engine.activeSceneName(), "Lobby");
}

TEST_F(RefusedLoginTest, AServerThatCouldNotDecideIsAskedAgain) {
    Refuse(gs::login_error::kServerError, "Server error");
    OpenLobby();
    ASSERT_TRUE(StepUntil([&] { return Logins(peer) >= 2; }, 20));
    EXPECT_FALSE(Popup::IsShowing());
}

}  // namespace
}  // namespace lobby_test
