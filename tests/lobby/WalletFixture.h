#pragma once

// The lobby with its withdrawal and verification screens against the scripted peer: user records
// with verification flags and saved payout details, and the parameters of the commands the
// screens sent.

#include <nlohmann/json.hpp>
#include <string>

#include "LobbyFixture.h"
#include "core/ServerLink.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "services/Popup.h"
#include "ui/panels/Panel.h"

namespace lobby_test {

class WalletTest : public LobbyTest {
  protected:
    void SetUp() override {
        LobbyTest::SetUp();
        LogIn();
        OpenLobby();
    }

    // Pushes "ud" with a record of these fields (over a plain one) and steps until it is stored.
    void ShowRecord(const nlohmann::json& fields) {
        nlohmann::json d = nlohmann::json::parse(UserRecord().Json());
        d["nickName"] = "Record " + std::to_string(++records_);
        d.update(fields);
        gs::Params answer;
        answer.SetUtfString("d", d.dump()).SetUtfString("bv", R"({"ludo":3})").SetBool("shBo", false);
        Push("ud", answer);
        const std::string nick = d["nickName"];
        ASSERT_TRUE(StepUntil([&] { return UserStats::userDetail && UserStats::userDetail->nickName == nick; }));
    }
    // Pushes an answer and steps until a listener of that command has seen it.
    void Answer(const std::string& cmd, const gs::Params& params) {
        bool seen = false;
        const int id = ServerLink::ExtensionResponseReceived.AddListener(
            [&](const std::string& c, const gs::Params&, const gs::RoomPtr&) { seen = seen || c == cmd; });
        Push(cmd, params);
        const bool arrived = StepUntil([&] { return seen; });
        ServerLink::ExtensionResponseReceived.RemoveListener(id);
        ASSERT_TRUE(arrived) << cmd;
    }
    // The parameters of the last `cmd` the peer has received, once everything sent before arrived.
    gs::Params LastSent(const std::string& cmd) {
        SyncWithPeer();
        gs::Params last;
        for (const auto& f : peer.Frames())
            if (IsExtension(f, cmd)) last = f.params.GetParams("p").ValueOr(gs::Params());
        return last;
    }
    size_t SentCount(const std::string& cmd) {
        SyncWithPeer();
        return CountExtensions(cmd);
    }

    void Type(const std::string& field, const std::string& text) {
        auto* input = Get<engine::InputField>(field);
        ASSERT_NE(input, nullptr) << field;
        input->SetText(text);
    }
    void Press(const std::string& name) {
        auto* button = Get<engine::Button>(name);
        ASSERT_NE(button, nullptr) << name;
        button->onClick.Invoke();
    }
    bool PanelOpen(const std::string& name) {
        auto* panel = Get<Panel>(name);
        return panel && panel->isActive();
    }
    // The popup's button, as a tap on it.
    void PressPopupButton() { Popup::instance()->BtnPressed(0); }
    void ClearPopup() {
        Popup::Dismiss();
        Popup::current = {};
    }

    int records_ = 0;
};

}  // namespace lobby_test
