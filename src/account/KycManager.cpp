/*
 * Sends the typed identity details to the server and shows its verdicts. Button clicks lead to the
 * OnVerify methods, which send a command; the reply comes back through the shared response event,
 * is sorted by command name and ends in a popup whose Ok button moves the panels on. The verified
 * marks do not come from these replies but from the user record, redrawn whenever LobbyManager
 * reports an update.
 */
#include "account/KycManager.h"

#include "core/ServerLink.h"
#include "core/SessionRecords.h"
#include "lobby/LobbyManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/gameserver/Params.h"
#include "services/Popup.h"
#include "ui/panels/Panel.h"

namespace {

constexpr const char* kVerifyAadhaar = "verifyAdh";
constexpr const char* kVerifyAadhaarOtp = "verifyAdhOtp";
constexpr const char* kVerifyPan = "verifyPan";

// A field that is not assigned reads as empty, which the senders treat as nothing to send.
std::string TextOf(const engine::InputField* field) { return field ? field->text() : std::string(); }

// Changes only a to z, byte by byte, so the bytes of other UTF-8 characters stay intact.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

void Close(Panel* panel) {
    if (panel) panel->Deactivate();
}

// The Aadhaar number and its one-time password both travel under "num"; the command name tells the
// server which it is.
void SendNumber(const char* cmd, const std::string& number) {
    gs::Params params;
    params.SetUtfString("num", number);
    ServerLink::SendExtensionRequest(cmd, params);
}

// A reply without "s" counts as a refusal.
bool Succeeded(const gs::Params& params) { return params.GetBool("s").ValueOr(false); }
std::string Reason(const gs::Params& params) { return params.GetUtfString("m").ValueOr(""); }

}  // namespace

void KycManager::VisitRefs(const engine::RefVisitor& v) {
    v(adharNumberText);
    v(adharOtpText);
    v(panNumberText);
    v(panNameText);
    v(adharNumberButton);
    v(adharOtpButton);
    v(panNumberButton);
    v(adharNumberPanel);
    v(adharOtpPanel);
    v(panNumberPanel);
    v(kycPanel);
    v(adharVerifiedObject);
    v(panVerifiedObject);
    v(panNumberTextField);
    v(panNameTextField);
}

// Each listener id is kept, because OnDisable needs it to remove exactly that listener. The
// callbacks capture this and must not outlive the enabled state.
void KycManager::OnEnable() {
    if (adharNumberButton)
        adharNumberClick_ = adharNumberButton->onClick.AddListener([this] { OnVerifyAdharNumber(); });
    if (adharOtpButton) adharOtpClick_ = adharOtpButton->onClick.AddListener([this] { OnVerifyAdharOtp(); });
    if (panNumberButton) panNumberClick_ = panNumberButton->onClick.AddListener([this] { OnVerifyPanNumber(); });
    userListener_ = LobbyManager::playerDataUpdated.AddListener([this] { OnUpdateUI(); });
    // This event is not limited to the commands of this screen, so the handler compares the name
    // and ignores replies it does not know.
    responseListener_ = ServerLink::ExtensionResponseReceived.AddListener(
        [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room) {
            OnExtensionResponseRecieved(cmd, params, room);
        });
}

void KycManager::OnDisable() {
    if (adharNumberButton) adharNumberButton->onClick.RemoveListener(adharNumberClick_);
    if (adharOtpButton) adharOtpButton->onClick.RemoveListener(adharOtpClick_);
    if (panNumberButton) panNumberButton->onClick.RemoveListener(panNumberClick_);
    LobbyManager::playerDataUpdated.RemoveListener(userListener_);
    ServerLink::ExtensionResponseReceived.RemoveListener(responseListener_);
}

void KycManager::OnVerifyAdharNumber() {
    const std::string number = TextOf(adharNumberText);
    if (number.empty()) return;
    SendNumber(kVerifyAadhaar, number);
}

void KycManager::OnVerifyAdharOtp() {
    const std::string otp = TextOf(adharOtpText);
    if (otp.empty()) return;
    SendNumber(kVerifyAadhaarOtp, otp);
}

void KycManager::OnVerifyPanNumber() {
    const std::string pan = TextOf(panNumberText);
    const std::string name = TextOf(panNameText);
    // The server checks the PAN against the name, so neither is sent without the other.
    if (pan.empty() || name.empty()) return;
    gs::Params params;
    params.SetUtfString("num", Upper(pan)).SetUtfString("name", Upper(name));
    ServerLink::SendExtensionRequest(kVerifyPan, params);
}

void KycManager::OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params, const gs::RoomPtr&) {
    if (cmd == kVerifyAadhaar) {
        HandleAdhar(params);
    } else if (cmd == kVerifyAadhaarOtp) {
        HandleAdharOtp(params);
    } else if (cmd == kVerifyPan) {
        HandlePan(params);
    }
}

void KycManager::HandleAdhar(const gs::Params& params) {
    // The panel pointers are copied so that the popup's callback captures them directly instead of
    // this component.
    Panel* numberPanel = adharNumberPanel;
    Panel* otpPanel = adharOtpPanel;
    if (Succeeded(params)) {
        // The panels change only when the user presses Ok: the password panel opens first, then
        // the number panel closes. After a refusal the number panel closes and the password panel
        // is not opened.
        Popup::Show("Success", "OTP has been sent to your adhar link mobile number!", "Ok", [numberPanel, otpPanel] {
            Popup::Dismiss();
            if (otpPanel) otpPanel->Activate();
            Close(numberPanel);
        });
        return;
    }
    // The server's reason, when it gives one, says what is wrong (a number that is not valid, an OTP asked
    // for too soon); the fixed text is for a refusal without one.
    const std::string reason = Reason(params);
    Popup::Show("Failure", reason.empty() ? "Your Adhar number has been Rejected!" : reason, "Ok", [numberPanel] {
        Popup::Dismiss();
        Close(numberPanel);
    });
}

void KycManager::HandleAdharOtp(const gs::Params& params) {
    Panel* otpPanel = adharOtpPanel;
    // Shared by both outcomes: the password panel closes after a refusal too, once the popup is
    // confirmed.
    auto close = [otpPanel] {
        Popup::Dismiss();
        Close(otpPanel);
    };
    if (Succeeded(params)) {
        Popup::Show("Success", "Your Adhar number has been verified!", "Ok", close);
        return;
    }
    Popup::Show("Failure", "Your Adhar number has been Rejected! \n" + Reason(params), "Ok", close);
}

void KycManager::HandlePan(const gs::Params& params) {
    Panel* numberPanel = panNumberPanel;
    auto close = [numberPanel] {
        Popup::Dismiss();
        Close(numberPanel);
    };
    if (Succeeded(params)) {
        // On success the PAN panel and the whole verification screen go before the popup appears.
        // After a refusal the PAN panel stays behind the popup until Ok, and the screen itself is
        // left open.
        if (panNumberPanel) panNumberPanel->Deactivate(false);
        if (kycPanel) kycPanel->Deactivate(false);
        Popup::Show("Success", "Your Pan card number has been verified!", "Ok", close);
        return;
    }
    Popup::Show("Failure", "Your Pan card number has been Rejected! \n" + Reason(params), "Ok", close);
}

void KycManager::OnUpdateUI() {
    const auto& user = UserStats::userDetail;
    // Without a user record the marks and texts stay as they are. With one, both marks are set
    // either way, so a mark also disappears if the record no longer carries it.
    if (!user) return;
    if (adharVerifiedObject) adharVerifiedObject->SetActive(user->isAdharCardVerified);
    if (panVerifiedObject) panVerifiedObject->SetActive(user->isPanCardVerified);
    if (panNumberTextField) panNumberTextField->SetText(user->panCardNumber);
    if (panNameTextField) panNameTextField->SetText(user->panName);
}
