// What the sign-in screen's controls do and the requests they send.

#include "account/LoginManager.h"
#include "account/SessionToken.h"
#include "account/SignInChecks.h"
#include "core/ServerLink.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Toggle.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"
#include "ui/panels/Panel.h"
#include "util/Settings.h"

namespace {

// The answer handlers and SignInForGood remove the indicator by this same text, so a change here
// has to be made there as well.
const std::string kLoginProcess = "Login";
// The e-mail path shows no busy indicator: its key is empty.
const std::string kNoProcess;

// A field missing from the scene reads as empty text, so the checks below refuse it like an
// unfilled one.
std::string TextOf(const engine::InputField* field) { return field ? field->text() : std::string(); }

// The usual validation popup; the sign-up form's button reads "ok".
void Warn(const std::string& message, const char* button = "Ok") {
    Popup::Show("Warning", message, button, [] { Popup::Dismiss(); });
}

void Busy() { LoadingIndicator::StaticInstance()->AddProccess(kLoginProcess, "HIDDEN"); }

}  // namespace

// ---- Controls ----

void LoginManager::SendPhoneOtp() {
    // Serves both the send and the resend button. The checks run before Busy, so a refused number
    // leaves no indicator behind.
    const std::string phone = TextOf(phoneNumberText);
    switch (SignInChecks::CheckPhoneNumber(phone, app::Settings::Current().testPhoneNumber)) {
        case SignInChecks::Phone::Empty:
            return Warn("Enter Phone Number");
        case SignInChecks::Phone::WrongLength:
            return Warn("Enter valid Number");
        case SignInChecks::Phone::Ok:
            break;
    }
    // A scene without the toggle passes this check.
    if (termsAndConditionToggle && !termsAndConditionToggle->isOn()) return Warn("Confirm terms and condition!");
    // HandleSendPhoneOtp hides the phone panel once a code is sent. If it is showing, the press
    // came from the first step; if it is hidden, from the resend button, which must reach the
    // request below.
    const bool cameBack = phoneNumberPanel && phoneNumberPanel->activeSelf();
    // With a code sent at second 0, going back and sending the same number at second 20 only swaps
    // the panels, as the 60-second wait is still running. At second 70, or with another number, a
    // new request goes out.
    if (cameBack && phone == otpSentTo_ && resendWait_.running()) {
        phoneNumberPanel->SetActive(false);
        if (otpPanel) otpPanel->SetActive(true);
        return;
    }
    Busy();
    SenPhoneReqest();
}

void LoginManager::PhoneLogin() {
    if (TextOf(phoneOtpText).empty()) return Warn("Enter Otp");
    Busy();
    // Must be set before the request is built, because AddDeviceKeys writes loginType into it as
    // "t".
    loginType = LoginType::phone;
    VerifyPhoneOtp();
}

void LoginManager::OnSignUp() {
    const std::string name = TextOf(nameText);
    const std::string mail = TextOf(emailText);
    if (name.empty() || mail.empty()) return Warn("Name and email are mandatory fields.", "ok");
    if (!SignInChecks::validateEmail(SignInChecks::WithoutBlanks(mail))) return Warn("Please enter valid email!", "ok");
    // Index 0 is the prompt. A missing drop-down is refused too, so the form cannot be sent
    // without a state.
    if (!stateDropDown || stateDropDown->value() == 0) return Warn("Please select a State!", "ok");
    Busy();
    SignUpRequest();
}

void LoginManager::SendOtp() {
    if (TextOf(emailLoginText).empty()) return Warn("Enter email");
    SendOtpReqest();
}

void LoginManager::EmailLogin() {
    if (TextOf(otpText).empty()) return Warn("Enter Otp");
    loginType = LoginType::email;
    VerifyOtp();
}

// An empty code is accepted. The code stays in UserStats, from where it prefills the sign-up form
// and goes out as "ref" in ServerLogin, while the stored key keeps the panel closed at the next
// start.
void LoginManager::OnReferralEnter() {
    UserStats::referralCode = TextOf(referralCodeField);
    engine::KeyValueStore::Instance().SetInt(StoreKeys::kReferral, 0);
    if (referralPanel) referralPanel->Deactivate();
}

void LoginManager::FacebookClick() {
    // Without a connection, or when already logged in, the press does nothing.
    if (ServerLink::connected() && !ServerLink::loggedIn()) ServerLink::Login(deviceId, "", GameStats::zone);
}

void LoginManager::OnNumberValueChange(const std::string& value) {
    // The tick appears from the tenth character: 9 gives false, 10 gives true.
    if (numberFilledTick) numberFilledTick->SetActive(SignInChecks::CharacterCount(value) > 9);
}

void LoginManager::GuestLogin() {
    Busy();
    loginType = LoginType::guest;
    // A guest is known by the device id alone. Since the zone login name is then the device id
    // too, ServerLogin uses an empty zone password.
    username = password = nickname = deviceId;
    ServerLogin(deviceId);
}

// Fills the same fields as a guest sign-in but from the stored account, and clears nickname and
// email so that values from an earlier attempt are not sent along.
void LoginManager::AutoLogin(const std::string& user) {
    Busy();
    loginType = LoginType::phone;
    username = user;
    // The stored account signs in with its session token, never with a password of its own.
    password = SessionToken::Current();
    nickname.clear();
    email.clear();
    ServerLogin(user);
}

// ---- Requests ----

void LoginManager::AddDeviceKeys(gs::Params& params) const {
    // The login type is read at this moment, so a caller that changes it has to do so first.
    params.SetUtfString("d", "android")
        .SetUtfString("m", "")
        .SetUtfString("di", deviceId)
        .SetUtfString("ftkn", UserStats::token)
        .SetUtfString("t", std::string(LoginTypeName(loginType)))
        .SetUtfString("v", engine::Application::version());
}

void LoginManager::AddMarker(gs::Params& params) const {
    const app::Settings& settings = app::Settings::Current();
    params.SetUtfString(settings.loginMarkerKey, settings.loginMarkerValue);
}

void LoginManager::SenPhoneReqest() {
    gs::Params params;
    // Kept apart from the field because the user may edit the number before the answer comes.
    // HandleSendPhoneOtp copies this value to otpSentTo_ when the server reports success.
    otpAskedFor_ = TextOf(phoneNumberText);
    params.SetUtfString("ph", otpAskedFor_);
    AddDeviceKeys(params);
    AddMarker(params);
    SendThroughZoneLogin("otp", params, deviceId, "", kLoginProcess);
}

void LoginManager::VerifyPhoneOtp() {
    gs::Params params;
    // The number is read again from the phone field, which keeps its text while its panel is
    // hidden.
    params.SetUtfString("u", TextOf(phoneNumberText)).SetUtfString("otp", TextOf(phoneOtpText));
    AddDeviceKeys(params);
    AddMarker(params);
    SendThroughZoneLogin("phoneVerification", params, deviceId, "", kLoginProcess);
}

void LoginManager::SignUpRequest() {
    std::string state;
    // The index is checked at both ends before it is used. With 23 options, 0 to 22 are read, and
    // -1 or 23 leaves the state empty.
    if (stateDropDown && stateDropDown->value() >= 0 &&
        stateDropDown->value() < static_cast<int>(stateDropDown->options.size()))
        state = stateDropDown->options[static_cast<std::size_t>(stateDropDown->value())];
    gs::Params params;
    // The user name is the one in the record that HandleVerifyPhoneOTP took for the new number,
    // not one the user typed.
    params.SetUtfString("username", UserStats::userDetail ? UserStats::userDetail->username : "")
        .SetUtfString("nickname", TextOf(nameText))
        .SetUtfString("email", TextOf(emailText))
        .SetUtfString("referral", TextOf(referralText))
        .SetUtfString("state", state)
        // The phone panel's box ("I am 18+ and agree ...") must be ticked to get here.
        .SetBool("adult", !termsAndConditionToggle || termsAndConditionToggle->isOn());
    // The new number is verified on the anonymous session, so that session signs up; the field
    // `username` is set only by the automatic and guest sign-ins.
    SendThroughZoneLogin("su", params, username.empty() ? deviceId : username, "", kLoginProcess);
}

void LoginManager::ServerLogin(const std::string& zoneLoginName) {
    gs::Params params;
    params.SetUtfString("u", username)
        .SetUtfString("p", password)
        .SetUtfString("n", nickname)
        .SetUtfString("e", email)
        .SetUtfString("d", "android")
        .SetUtfString("m", "")
        .SetUtfString("di", deviceId)
        .SetUtfString("ftkn", UserStats::token)
        .SetUtfString("t", std::string(LoginTypeName(loginType)))
        .SetUtfString("v", engine::Application::version())
        .SetUtfString("ref", UserStats::referralCode);
    AddMarker(params);
    // The session token goes with an account name only. GuestLogin passes the device id and gets
    // an empty password; AutoLogin passes the stored name and gets the token. It matters only if a
    // zone login is still needed.
    const std::string zonePassword = zoneLoginName == deviceId ? std::string() : SessionToken::Current();
    SendThroughZoneLogin("l", params, zoneLoginName, zonePassword, kLoginProcess);
}

void LoginManager::SendOtpReqest() {
    gs::Params params;
    params.SetUtfString("e", TextOf(emailLoginText))
        .SetUtfString("d", "android")
        .SetUtfString("di", deviceId)
        .SetUtfString("ftkn", UserStats::token)
        .SetUtfString("v", engine::Application::version());
    // No indicator was started on this path, so a failed zone login has none to take away.
    SendThroughZoneLogin("sotp", params, deviceId, "", kNoProcess);
}

void LoginManager::VerifyOtp() {
    gs::Params params;
    // "u" is the address from the server's answer, stored by HandleSendOtp, not the text in the
    // field. That answer must therefore have arrived before the code is verified.
    params.SetUtfString("u", email).SetUtfString("otp", TextOf(otpText));
    SendThroughZoneLogin("votp", params, deviceId, "", kNoProcess);
}
