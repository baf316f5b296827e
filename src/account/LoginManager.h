#pragma once

// The sign-in screen. It opens the connection under an anonymous zone login (the device id),
// signs a returning user in automatically, and otherwise takes the user through sign-in by phone
// number and one-time password, with a sign-up form for new numbers and an e-mail path beside it.
// Every path ends the same way: the server sends the user's record and a session token, the
// screen logs out of the anonymous login, logs in again under the account's user name with the
// token and loads "Lobby".
//
// What the scene provides (objects named exactly like the fields): the phone panel with
// `phoneNumberText`, `termsAndConditionToggle`, `sendPhoneOtpButton` and `numberFilledTick`; the
// OTP panel with `phoneOtpText`, `guestButton` (verify) and `resendButton`; the sign-up form
// `signUpPanel` (a Panel) with `nameText`, `emailText`, `referralText`, `stateDropDown` and
// `signUpButton`; the first-run `referralPanel` (a Panel) with `referralCodeField` and
// `referralButton`; the e-mail path's `emailLoginText`, `otpText`, `sendOtpButton` and
// `emailLoginButton`; and the scene's dialogs (popup and loading indicator). Any of them may be
// missing; `fbButton` is optional.

#include <memory>
#include <string>
#include <vector>

#include "core/ConnectionWatchdog.h"
#include "platform/engine/Component.h"
#include "platform/gameserver/Entities.h"
#include "platform/gameserver/Params.h"
#include "util/SessionRecords.h"

namespace engine {
class Button;
class Dropdown;
class GameObject;
class InputField;
class Toggle;
}  // namespace engine
class Panel;

class LoginManager : public engine::Component {
    LUDO_COMPONENT(LoginManager)
  public:
    // Phone path.
    engine::InputField* phoneNumberText = nullptr;
    engine::InputField* phoneOtpText = nullptr;
    engine::Toggle* termsAndConditionToggle = nullptr;
    engine::Button* sendPhoneOtpButton = nullptr;
    engine::Button* resendButton = nullptr;
    engine::Button* guestButton = nullptr;  // verifies the phone OTP
    engine::GameObject* phoneNumberPanel = nullptr;
    engine::GameObject* otpPanel = nullptr;
    engine::GameObject* numberFilledTick = nullptr;
    // Sign-up form.
    Panel* signUpPanel = nullptr;
    engine::InputField* nameText = nullptr;
    engine::InputField* emailText = nullptr;
    engine::InputField* referralText = nullptr;
    engine::Dropdown* stateDropDown = nullptr;
    engine::Button* signUpButton = nullptr;
    // First-run referral panel.
    Panel* referralPanel = nullptr;
    engine::InputField* referralCodeField = nullptr;
    engine::Button* referralButton = nullptr;
    // E-mail path.
    engine::InputField* emailLoginText = nullptr;
    engine::InputField* otpText = nullptr;
    engine::Button* sendOtpButton = nullptr;
    engine::Button* emailLoginButton = nullptr;
    // Social login: only the anonymous zone login, nothing more.
    engine::Button* fbButton = nullptr;

    std::string deviceId;
    std::string username;
    std::string password;
    std::string nickname;
    std::string email;
    LoginType loginType = LoginType::email;

    // Choices of the state drop-down; entry 0 is the prompt.
    std::vector<std::string> states = {"Select State",
                                       "Andaman & Nicobar Islands",
                                       "Bihar",
                                       "Chhattisgarh",
                                       "Dadar And Nagar Haveli",
                                       "Daman & Diu",
                                       "Goa",
                                       "Gujarat",
                                       "Haryana",
                                       "Himachal Pradesh",
                                       "Jharkhand",
                                       "Karnataka",
                                       "Kerala",
                                       "Madhya Pradesh",
                                       "Maharashtra",
                                       "Manipur",
                                       "Mizoram",
                                       "Punjab",
                                       "Rajasthan",
                                       "Tripura",
                                       "Uttar Pradesh",
                                       "Uttarakhand",
                                       "West Bengal"};

    static const char* const MatchEmailPattern;
    // The scene every sign-in ends in.
    static constexpr const char* kLobbyScene = "Lobby";
    // Seconds of game time the resend button stays disabled after a sent OTP, and the e-mail
    // send button after an e-mail OTP.
    static constexpr double kResendSeconds = 60;
    static constexpr float kEmailResendSeconds = 30;
    // Seconds between the anonymous login and the automatic sign-in.
    static constexpr double kAutoLoginDelay = 2;

    // Bound to the controls while the screen is enabled.
    void SendPhoneOtp();
    void PhoneLogin();
    void OnSignUp();
    void SendOtp();
    void EmailLogin();
    void OnReferralEnter();
    void FacebookClick();
    void OnNumberValueChange(const std::string& value);
    // Sign-in without a form.
    void GuestLogin();
    void AutoLogin(const std::string& user);
    // Restarts the connection routine from the top.
    void OnRetry();
    void OnConnectionLost(const std::string& message);
    void OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room);

    // Request builders: each builds its command and sends it through the zone-login pattern.
    void SenPhoneReqest();
    void VerifyPhoneOtp();
    void SendOtpReqest();
    void VerifyOtp();
    void SignUpRequest();
    void ServerLogin(const std::string& zoneLoginName);

    // Answer handlers.
    void HandleSendPhoneOtp(const gs::Params& params);
    void HandleVerifyPhoneOTP(const gs::Params& params);
    void HandleSendOtp(const gs::Params& params);
    void HandleVerifyOTP(const gs::Params& params);
    void HandleSignUp(const gs::Params& params);
    void HandleLogin(const gs::Params& params);

    // Makes a button (not) interactable and fades it while it is not.
    static void SetButtonUsable(engine::Button* button, bool usable);

    bool connectionRoutineRunning() const { return connection_.running(); }
    bool resendWaitRunning() const { return resendWait_.running(); }

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    // How a sign-in that succeeded is finished.
    enum class RememberUser { Yes, No };

    engine::Routine ConnectionRoutine();
    engine::Routine ResendWait();
    // The zone-login pattern: nothing without a connection; at once when logged in; otherwise a
    // zone login under `name` first (its failure removes `loaderKey`).
    void SendThroughZoneLogin(const std::string& cmd, const gs::Params& params, const std::string& name,
                              const std::string& zonePassword, const std::string& loaderKey);
    // The keys every login-kind request ends with: device, push token, login type, version, marker.
    void AddDeviceKeys(gs::Params& params) const;
    void AddMarker(gs::Params& params) const;
    // Stores the record of a successful answer and remembers its token; false (logged) when the
    // record is not JSON.
    bool TakeUserRecord(const gs::Params& params);
    // Logout, then the zone login under the account with its token, then the lobby.
    void SignInForGood(RememberUser remember);
    void Bind();
    void Unbind();

    RestartableRoutine connection_;
    RestartableRoutine resendWait_;
    // The number the last code was asked for, and the one the server last sent a code to: a player
    // who goes back from the code panel and sends the same number again before another code may be
    // asked for returns to the code panel (the code sent is still the one to enter).
    std::string otpAskedFor_;
    std::string otpSentTo_;
    // What the enabled screen bound and subscribed; a copy starts with nothing bound.
    struct Bindings {
        struct Click {
            engine::Button* button;
            int id;
        };
        Bindings() = default;
        Bindings(const Bindings&) {}
        Bindings& operator=(const Bindings&) = delete;
        std::vector<Click> clicks;
        engine::InputField* numberField = nullptr;
        int numberListener = 0;
        int responseListener = 0;
        int lostListener = 0;
    };
    Bindings bindings_;
};
