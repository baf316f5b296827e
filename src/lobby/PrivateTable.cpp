/*
 * Handles the fee stepper, the two requests and the way into the game scene. create and join both
 * go through Send, which raises isRequesting and the loading indicator; the matching answer
 * handler or the failure callback lowers both again. A successful answer fills openedRoom and
 * openedCode, which CopyCode, ShareCode and EnterTable read later. EnterTable hands the room over
 * through GameStats::roomToJoin and then loads the scene, so a handler must have stored a room
 * first.
 */
#include "lobby/PrivateTable.h"

#include "core/ServerLink.h"
#include "platform/device/Share.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"
#include "services/Toast.h"
#include "ui/panels/Panel.h"
#include "util/CommonHost.h"
#include "util/SessionRecords.h"

void PrivateTable::VisitRefs(const engine::RefVisitor& v) {
    v(createPrivateTableButton);
    v(joinPrivateTableButton);
    v(plusButton);
    v(minusButton);
    v(joinField);
    v(currentEntryFreeText);
    v(privateCodePanel);
    v(privateCodeText);
    v(copyCodeButton);
    v(shareCodeButton);
    v(enterTableButton);
}

void PrivateTable::OnEnable() {
    currentEntryAmount = kStartFee;
    isRequesting = false;
    // The view follows the fee from the start, so that the fee shown is the fee sent.
    ShowFee();
    if (createPrivateTableButton) createListener_ = createPrivateTableButton->onClick.AddListener([this] { create(); });
    if (plusButton) plusListener_ = plusButton->onClick.AddListener([this] { OnPlusClick(); });
    if (minusButton) minusListener_ = minusButton->onClick.AddListener([this] { OnMinusClick(); });
    // OnDisable removes this listener, so an answer that arrives while the component is disabled
    // is not handled.
    responseListener_ = ServerLink::ExtensionResponseReceived.AddListener(
        [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr&) {
            if (cmd == kCreateCommand) HandleCreateTable(params);
            if (cmd == kJoinCommand) HandleJoinPrivateTable(params);
        });
}

void PrivateTable::OnDisable() {
    if (createPrivateTableButton) createPrivateTableButton->onClick.RemoveListener(createListener_);
    if (plusButton) plusButton->onClick.RemoveListener(plusListener_);
    if (minusButton) minusButton->onClick.RemoveListener(minusListener_);
    ServerLink::ExtensionResponseReceived.RemoveListener(responseListener_);
}

void PrivateTable::ShowFee() {
    if (currentEntryFreeText) currentEntryFreeText->SetText(std::to_string(currentEntryAmount));
}

void PrivateTable::OnPlusClick() {
    // At 9500 a step still reaches the limit of 10000; at 10000 the press does nothing.
    if (currentEntryAmount > kMaxFee - kFeeStep) return;
    currentEntryAmount += kFeeStep;
    ShowFee();
}

void PrivateTable::OnMinusClick() {
    // At 1000 a step still goes down to 500, the lowest fee; at 500 the press does nothing.
    if (currentEntryAmount < kStartFee + kFeeStep) return;
    currentEntryAmount -= kFeeStep;
    ShowFee();
}

void PrivateTable::Send(const std::string& cmd, const gs::Params& params) {
    // Raised before the call, so that a failure callback run inside it has the last word.
    isRequesting = true;
    LoadingIndicator::StaticInstance()->AddProccess(kProcess, "HIDDEN");
    // A request that cannot go out is never answered: free the buttons again and say why.
    ServerLink::CallExtension(cmd, params, ServerLink::currentRoom(), {},
                              [self = ComponentRef<PrivateTable>(this)](const std::string& error) {
                                  LoadingIndicator::StaticInstance()->RemoveProccess(kProcess);
                                  // The component may be gone when this runs, so it is looked up
                                  // again; the indicator and popup do not depend on it.
                                  if (PrivateTable* table = self.get()) table->isRequesting = false;
                                  Popup::ShowWarning(error);
                              });
}

void PrivateTable::create() {
    if (isRequesting) return;
    gs::Params params;
    // The seat count is fixed at 2, and the whole-rupee fee goes out as a double.
    params.SetInt("totalPlayer", 2)
        .SetDouble("entryFee", currentEntryAmount)
        .SetBool("isPrivate", true)
        .SetUtfString("version", engine::Application::version());
    Send(kCreateCommand, params);
}

void PrivateTable::join() {
    if (!joinField || joinField->text().empty() || isRequesting) return;
    gs::Params params;
    params.SetUtfString("code", joinField->text());
    Send(kJoinCommand, params);
}

void PrivateTable::HandleCreateTable(const gs::Params& params) {
    LoadingIndicator::StaticInstance()->RemoveProccess(kProcess);
    // Lowered before the checks, so the buttons are free again after a refusal too.
    isRequesting = false;
    const std::string room = params.GetUtfString("n").ValueOr("");
    // Success without a room name is treated as a refusal, since there would be no room to enter.
    // The fixed text is used when "m" is absent.
    if (!params.GetBool("s").ValueOr(false) || room.empty()) {
        Popup::ShowWarning(params.GetUtfString("m").ValueOr("The private table could not be opened."));
        return;
    }
    openedRoom = room;
    openedCode = params.GetUtfString("code").ValueOr("");
    engine::Log::Debug("private table opened: " + openedRoom);
    if (privateCodeText) privateCodeText->SetText(openedCode);
    // The panel lets the creator pass on the code first; without one the table is entered at once.
    if (privateCodePanel) {
        privateCodePanel->Activate();
    } else {
        EnterTable();
    }
}

void PrivateTable::HandleJoinPrivateTable(const gs::Params& params) {
    LoadingIndicator::StaticInstance()->RemoveProccess(kProcess);
    isRequesting = false;
    const std::string room = params.GetUtfString("n").ValueOr("");
    if (!params.GetBool("s").ValueOr(false) || room.empty()) {
        Popup::ShowWarning(params.GetUtfString("m").ValueOr("This private table could not be joined."));
        return;
    }
    // A refusal has returned by now, so it leaves the room and code of the previous table in
    // place.
    openedRoom = room;
    openedCode = params.GetUtfString("code").ValueOr("");
    EnterTable();
}

std::string PrivateTable::ShareText(const std::string& code) {
    return "Play Ludo with me! Open the app, tap Private Table and join with the code " + code;
}

void PrivateTable::CopyCode() {
    if (openedCode.empty()) return;
    engine::Application::SetClipboard(openedCode);
    Toast::Show("Code copied");
}

void PrivateTable::ShareCode() {
    if (openedCode.empty()) return;
    device::Share::Text(ShareText(openedCode));
}

void PrivateTable::EnterTable() {
    if (openedRoom.empty()) return;
    UserStats::totalPlayer = TotalPlayer::TWO;
    UserStats::stopwatch.Restart();
    // Stored before the load starts, since the room to join is passed through this static field.
    GameStats::roomToJoin = openedRoom;
    engine::Log::Debug("joining private table " + openedRoom);
    engine::Engine::Current()->LoadSceneAsync(kGameScene);
}
