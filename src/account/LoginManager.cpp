// The sign-in screen's life: enabling, the connection routine, the zone-login pattern, the end of
// every sign-in and the dispatch of the server's answers.

#include "account/LoginManager.h"

#include "account/SessionEnd.h"
#include "account/SessionToken.h"
#include "account/SignInChecks.h"
#include "core/ServerLink.h"
#include "platform/device/DeviceIntegrity.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Toggle.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"
#include "ui/panels/Panel.h"
#include "util/CommonHost.h"

const char* const LoginManager::MatchEmailPattern = SignInChecks::MatchEmailPattern;

// Hands over the scene reference fields in the order of the class declaration. A new reference
// field needs its line here too. The button and field pointers kept in bindings_ are not visited.
void LoginManager::VisitRefs(const engine::RefVisitor& v) {
    v(phoneNumberText);
    v(phoneOtpText);
    v(termsAndConditionToggle);
    v(sendPhoneOtpButton);
    v(resendButton);
    v(guestButton);
    v(phoneNumberPanel);
    v(otpPanel);
    v(numberFilledTick);
    v(signUpPanel);
    v(nameText);
    v(emailText);
    v(referralText);
    v(stateDropDown);
    v(signUpButton);
    v(referralPanel);
    v(referralCodeField);
    v(referralButton);
    v(emailLoginText);
    v(otpText);
    v(sendOtpButton);
    v(emailLoginButton);
    v(fbButton);
}

// The integrity check comes first because a failing device returns before anything is bound or
// connected. Later the order matters as well: deviceId is read before OnRetry, and the listeners
// are attached before the connection starts, so an answer or a loss during it finds its handler.
void LoginManager::OnEnable() {
    if (!device::DeviceIntegrity::Check()) {
        engine::Log::Warning("the device failed the integrity check; quitting");
        engine::Application::Quit();
        return;
    }
    // The scene's own options are replaced by the states list, and index 0 selects the prompt, the
    // entry OnSignUp refuses. The value is set without notifying because no user made this choice.
    if (stateDropDown) {
        stateDropDown->options = states;
        stateDropDown->SetValueWithoutNotify(0);
    }
    // Serves as the name of the anonymous zone login and as "di" in requests, so it must be filled
    // before ConnectionRoutine passes it on.
    deviceId = engine::Application::deviceUniqueIdentifier();
    if (phoneNumberPanel) phoneNumberPanel->SetActive(true);
    // A store without the account (a first run, or after the lobby's logout) has no token either.
    auto& store = engine::KeyValueStore::Instance();
    if (!store.HasKey(StoreKeys::kSessionToken)) SessionToken::ForgetInMemory();
    SessionToken::Protect();
    Bind();
    // Only the presence of the key counts, not its number. OnReferralEnter writes it, even for an
    // empty code, and from then on the panel is not opened here.
    if (!store.HasKey(StoreKeys::kReferral) && referralPanel) referralPanel->Activate();
    OnRetry();
    // Sent here because the session ended (its token refused): say why the player must sign in.
    if (const std::string notice = SessionEnd::TakePendingNotice(); !notice.empty()) Popup::ShowWarning(notice);
}

// Stopping connection_ also cancels an automatic sign-in that is still waiting, since that is the
// last step of the routine.
void LoginManager::OnDisable() {
    Unbind();
    connection_.Stop();
    resendWait_.Stop();
}

// Starts with Unbind, so calling it twice does not leave two listeners on a control, which would
// send each request twice.
void LoginManager::Bind() {
    Unbind();
    // A missing button is skipped and never enters bindings_.clicks, which is why Unbind can use
    // the stored pointers without a null test.
    const auto bind = [this](engine::Button* button, void (LoginManager::*operation)()) {
        if (!button) return;
        const int id = button->onClick.AddListener([this, operation] { (this->*operation)(); });
        bindings_.clicks.push_back({button, id});
    };
    bind(sendPhoneOtpButton, &LoginManager::SendPhoneOtp);
    // Resend shares the operation of the send button. SendPhoneOtp tells the two apart by whether
    // the phone panel is showing.
    bind(resendButton, &LoginManager::SendPhoneOtp);
    bind(guestButton, &LoginManager::PhoneLogin);
    bind(signUpButton, &LoginManager::OnSignUp);
    bind(sendOtpButton, &LoginManager::SendOtp);
    bind(emailLoginButton, &LoginManager::EmailLogin);
    bind(referralButton, &LoginManager::OnReferralEnter);
    bind(fbButton, &LoginManager::FacebookClick);
    if (phoneNumberText) {
        // The field is remembered along with the listener id, so Unbind removes the listener from
        // the object that received it, even if phoneNumberText has been changed since.
        bindings_.numberField = phoneNumberText;
        bindings_.numberListener = phoneNumberText->onValueChanged.AddListener(
            [this](const std::string& value) { OnNumberValueChange(value); });
    }
    // The ServerLink events do not belong to this screen and the callbacks hold a bare this, so
    // both subscriptions must be removed when the screen is disabled.
    bindings_.responseListener = ServerLink::ExtensionResponseReceived.AddListener(
        [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room) {
            OnExtensionResponseRecieved(cmd, params, room);
        });
    bindings_.lostListener =
        ServerLink::ConnectionToServerLost.AddListener([this](const std::string& reason) { OnConnectionLost(reason); });
}

// Can run with nothing bound: the list is then empty, the field null and both ids 0, the value
// that stands for "no subscription". Everything is reset at the end, so a second call removes
// nothing twice.
void LoginManager::Unbind() {
    for (const auto& click : bindings_.clicks) click.button->onClick.RemoveListener(click.id);
    bindings_.clicks.clear();
    if (bindings_.numberField) bindings_.numberField->onValueChanged.RemoveListener(bindings_.numberListener);
    bindings_.numberField = nullptr;
    if (bindings_.responseListener) ServerLink::ExtensionResponseReceived.RemoveListener(bindings_.responseListener);
    if (bindings_.lostListener) ServerLink::ConnectionToServerLost.RemoveListener(bindings_.lostListener);
    bindings_.responseListener = bindings_.lostListener = 0;
}

// ---- Connection ----

void LoginManager::OnRetry() {
    LoadingIndicator::StaticInstance()->AddProccess("reconnect", "HIDDEN");
    connection_.Restart(this, ConnectionRoutine());
}

// The outcome is shared with Reconnect and read once that wait is over. On success the routine
// stands under the anonymous login, pauses for kAutoLoginDelay and then signs in a stored user.
engine::Routine LoginManager::ConnectionRoutine() {
    auto outcome = std::make_shared<ConnectionWatchdog::Outcome>();
    co_await ConnectionWatchdog::Reconnect(deviceId, "", outcome);
    if (!outcome->ok) {
        OnConnectionLost(outcome->error);
        // OnConnectionLost has called AutoRemoveLoader once by now. A failure at a step other than
        // Probe or Connect calls it a second time.
        if (outcome->step != ConnectionWatchdog::Step::Probe && outcome->step != ConnectionWatchdog::Step::Connect)
            LoadingIndicator::StaticInstance()->AutoRemoveLoader();
        co_return;
    }
    co_await engine::WaitForSeconds(kAutoLoginDelay);
    LoadingIndicator::StaticInstance()->AutoRemoveLoader();
    auto& store = engine::KeyValueStore::Instance();
    // SignInForGood writes this key for a remembered account. Without it the routine ends here and
    // the screen waits for the user.
    if (store.HasKey(StoreKeys::kUsername)) AutoLogin(store.GetString(StoreKeys::kUsername));
}

// Reached both from a failed ConnectionRoutine and from the ServerLink event. The popup can
// outlast the screen, so its button holds a ComponentRef instead of this.
void LoginManager::OnConnectionLost(const std::string& message) {
    engine::Log::Debug("sign-in: connection lost (" + message + ")");
    LoadingIndicator::StaticInstance()->AutoRemoveLoader();
    Popup::Show("Warning", "Lost connection.", "Reconnect", [self = ComponentRef<LoginManager>(this)] {
        Popup::Dismiss();
        // For a destroyed or disabled screen the button just closes the popup. A retry there would
        // start the routine again after OnDisable had stopped it.
        if (LoginManager* manager = self.get(); manager && manager->isActiveAndEnabled()) manager->OnRetry();
    });
}

void LoginManager::SendThroughZoneLogin(const std::string& cmd, const gs::Params& params, const std::string& name,
                                        const std::string& zonePassword, const std::string& loaderKey) {
    if (!ServerLink::connected()) {
        engine::Log::Debug("sign-in: not connected, \"" + cmd + "\" not sent");
        return;
    }
    // An existing login is used whatever its name, so name, zonePassword and loaderKey play no
    // part here. An automatic sign-in right after the anonymous login therefore sends "l" under
    // the device id.
    if (ServerLink::loggedIn()) {
        ServerLink::SendExtensionRequest(cmd, params);
        return;
    }
    // The command and its parameters are captured by value because the login can finish after this
    // call has returned.
    ServerLink::Login(
        name, zonePassword, GameStats::zone, [cmd, params] { ServerLink::SendExtensionRequest(cmd, params); },
        [loaderKey](const std::string&) { LoadingIndicator::StaticInstance()->RemoveProccess(loaderKey); });
}

// ---- The end of every sign-in ----

bool LoginManager::TakeUserRecord(const gs::Params& params) {
    // Parsing goes into a fresh record, so text that fails leaves the current
    // UserStats::userDetail and the remembered token as they were.
    auto record = std::make_shared<UserDetail>();
    if (!UserDetail::FromText(params.GetUtfString("d").ValueOr(""), record.get())) {
        engine::Log::Warning("sign-in: the answer's user record is not JSON; ignored");
        return false;
    }
    UserStats::userDetail = std::move(record);
    SessionToken::Remember(params.GetUtfString(StoreKeys::kSessionToken).ValueOr(""));
    return true;
}

// Call it after TakeUserRecord has succeeded: the account name and the token both come from that
// answer. Each step starts in the success callback of the one before, and a failed logout or login
// ends in stayHere.
void LoginManager::SignInForGood(RememberUser remember) {
    // Copied now and carried through the callbacks, so a record replaced in the meantime cannot
    // change which account is logged in.
    const std::string account = UserStats::userDetail ? UserStats::userDetail->username : std::string();
    // Captures nothing of the screen, so it does not depend on the screen still existing when the
    // failure arrives.
    const auto stayHere = [](const std::string& error) {
        engine::Log::Debug("sign-in: the account login failed (" + error + ")");
        LoadingIndicator::StaticInstance()->RemoveProccess("Login");
    };
    ServerLink::Logout(
        [account, remember, stayHere] {
            ServerLink::Login(
                account, SessionToken::Current(), GameStats::zone,
                [account, remember] {
                    auto& store = engine::KeyValueStore::Instance();
                    // The name is written before the comparison below, so Yes passes it. No can
                    // pass too: after an automatic sign-in the stored name already equals the
                    // account, and the new token is saved over the old one.
                    if (remember == RememberUser::Yes) store.SetString(StoreKeys::kUsername, account);
                    // The token lives where the user name lives: on the device only for a
                    // remembered account, in memory otherwise.
                    if (store.GetString(StoreKeys::kUsername) == account) SessionToken::Save();
                    engine::Engine::Current()->LoadScene(kLobbyScene);
                },
                stayHere);
        },
        stayHere);
}

// ---- Answers ----

void LoginManager::OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params, const gs::RoomPtr&) {
    // An answer carries the name of the request it belongs to: "otp" and "phoneVerification" for
    // the phone path, "sotp" and "votp" for the e-mail path. Other commands arrive through the
    // same event and are ignored.
    if (cmd == "l") {
        HandleLogin(params);
    } else if (cmd == "sotp") {
        HandleSendOtp(params);
    } else if (cmd == "votp") {
        HandleVerifyOTP(params);
    } else if (cmd == "phoneVerification") {
        HandleVerifyPhoneOTP(params);
    } else if (cmd == "otp") {
        HandleSendPhoneOtp(params);
    } else if (cmd == "su") {
        HandleSignUp(params);
    }
}
