#pragma once

// The sign-in scene as the app builds it, on the manual clock, against a scripted game-server
// peer and a probe address on loopback. The peer accepts every login and answers logouts; the
// tests push the sign-in answers themselves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/LoginManager.h"
#include "account/SessionToken.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "scenes/LoginScene.h"
#include "services/LoadingIndicator.h"
#include "tests/watchdog/WatchdogFixture.h"

namespace account_test {

using watchdog_test::kFrame;

inline constexpr const char* kDevice = "dev-test-1";

class LoginTest : public watchdog_test::WatchdogTest {
  protected:
    void SetUp() override {
        WatchdogTest::SetUp();
        engine::Application::SetDeviceUniqueIdentifier(kDevice);
        engine::Application::SetVersion("1.0.0");
        UserStats::userDetail.reset();
        UserStats::referralCode.clear();
        UserStats::token.clear();
        SessionToken::ForgetInMemory();
        peer.SetResponder([](gs::test::TestPeer& p, const gs::test::ReceivedFrame& frame) {
            if (frame.op != gs::ToWire(gs::ClientOp::Logout)) return;
            gs::Params ok;
            ok.SetUtfString("zn", GameStats::zone);
            p.Push(frame.client, gs::ServerOp::LogoutOk, ok);
        });
        engine.RegisterScene("Login", scenes::BuildLoginScene);
        engine.RegisterScene("Lobby", [this] { ++lobbyLoads; });
    }
    void TearDown() override {
        engine::KeyValueStore::Instance().DeleteAll();
        SessionToken::ForgetInMemory();
        UserStats::userDetail.reset();
        UserStats::referralCode.clear();
        WatchdogTest::TearDown();
    }

    // Loads the scene and waits until the connection routine has logged in under the device id
    // and its two-second pause is over.
    LoginManager* OpenLogin() {
        engine.LoadScene("Login");
        LoginManager* login = engine.FindObjectOfType<LoginManager>();
        EXPECT_NE(login, nullptr);
        EXPECT_TRUE(StepUntil([&] { return !login->connectionRoutineRunning(); }));
        return login;
    }

    engine::GameObject* Object(const std::string& name) const { return engine.FindObject(name, true); }
    bool Visible(const std::string& name) const {
        engine::GameObject* o = Object(name);
        return o && o->activeInHierarchy();
    }
    void Type(const std::string& field, const std::string& text) {
        engine::GameObject* o = Object(field);
        ASSERT_NE(o, nullptr) << field;
        o->GetComponent<engine::InputField>()->SetText(text);
    }
    // A tap at the control's centre, as a finger would, and the frame that handles it.
    void Tap(const std::string& name) {
        engine::GameObject* o = Object(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->activeInHierarchy()) << name;
        engine.input().QueueTap(o->WorldRect().Center());
        engine.Step(kFrame);
    }
    // Presses the visible popup's button with this label.
    void PressPopup(const std::string& label) {
        ASSERT_TRUE(Popup::IsShowing());
        for (auto* b : Popup::elements()->GetComponentsInChildren<engine::Button>()) {
            if (b->Label() && b->Label()->text == label) {
                engine.input().QueueTap(b->gameObject()->WorldRect().Center());
                engine.Step(kFrame);
                return;
            }
        }
        FAIL() << "no popup button " << label;
    }
    bool Busy() const { return LoadingIndicator::StaticInstance()->busy(); }

    // What the client sent as extension requests under that command, in order.
    std::vector<gs::Params> Requests(const std::string& cmd) const {
        std::vector<gs::Params> out;
        for (const auto& f : peer.Frames())
            if (f.op == gs::ToWire(gs::ClientOp::Extension) && f.params.GetUtfString("c").ValueOr("") == cmd)
                out.push_back(f.params.GetParams("p").ValueOr(gs::Params()));
        return out;
    }
    bool WaitForRequests(const std::string& cmd, size_t count = 1) {
        return StepUntil([&] { return Requests(cmd).size() >= count; });
    }
    // The login frames the peer received, after waiting until there are at least `atLeast` (the
    // peer records a frame after answering it, so a login the client saw answered may still be
    // on its way into the record).
    std::vector<gs::test::ReceivedFrame> Logins(size_t atLeast = 0) const {
        return peer.WaitForCount(
            [](const gs::test::ReceivedFrame& f) { return f.op == gs::ToWire(gs::ClientOp::Login); }, atLeast,
            atLeast == 0 ? std::chrono::milliseconds(0) : gs::test::kWaitTimeout);
    }
    size_t WaitForOps(gs::ClientOp op, size_t count) const {
        return peer.WaitForCount([op](const gs::test::ReceivedFrame& f) { return f.op == gs::ToWire(op); }, count)
            .size();
    }
    // Pushes an answer to the newest connection and runs frames until the screen has seen it.
    void Answer(const std::string& cmd, const gs::Params& params) {
        int seen = 0;
        const int id = ServerLink::ExtensionResponseReceived.AddListener(
            [&](const std::string& c, const gs::Params&, const gs::RoomPtr&) { seen += c == cmd ? 1 : 0; });
        gs::Params frame;
        frame.SetUtfString("c", cmd).SetInt("r", gs::kZoneRoomId).SetParams("p", params);
        peer.Push(static_cast<int>(peer.ClientCount()) - 1, gs::ServerOp::ExtensionResponse, frame);
        EXPECT_TRUE(StepUntil([&] { return seen > 0; })) << cmd;
        ServerLink::ExtensionResponseReceived.RemoveListener(id);
    }
    static gs::Params Refusal(const std::string& message) {
        gs::Params p;
        p.SetBool("s", false).SetUtfString("m", message);
        return p;
    }
    static std::string Record(const std::string& username) {
        return "{\"username\":\"" + username + "\",\"nickName\":\"Asha\",\"amount\":100.0}";
    }

    int lobbyLoads = 0;
};

}  // namespace account_test
