// How the sign-in screen reacts to the server's answers.

#include "account/LoginManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/InputField.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"
#include "ui/panels/Panel.h"
#include "util/CommonHost.h"
#include "util/Delayed.h"

namespace {

// An answer without "s" counts as failed.
bool Succeeded(const gs::Params& params) { return params.GetBool("s").ValueOr(false); }
std::string Text(const gs::Params& params, const char* key) { return params.GetUtfString(key).ValueOr(""); }

void Warn(const std::string& message) {
    Popup::Show("Warning", message, "Ok", [] { Popup::Dismiss(); });
}

// A refusal whose "Ok" opens the answer's "link" (when it has one) before it closes.
void ShowRefusal(const std::string& title, const std::string& message, const gs::Params& params) {
    const bool hasLink = params.Contains("link");
    // Copied for the button's callback, which runs long after params may be gone.
    const std::string link = Text(params, "link");
    Popup::Show(title, message, "Ok", [hasLink, link] {
        if (hasLink) engine::Application::OpenURL(link);
        Popup::Dismiss();
    });
}

// Takes off the indicator that Busy in the request code puts up, so the two keys must stay equal.
void StopBusy() { LoadingIndicator::StaticInstance()->RemoveProccess("Login"); }

}  // namespace

// The engine draws a control that is not interactable as it is, so the button also fades to show it.
void LoginManager::SetButtonUsable(engine::Button* button, bool usable) {
    if (!button) return;
    button->interactable = usable;
    engine::GameObject* o = button->gameObject();
    auto* fade = o->GetComponent<engine::CanvasGroup>();
    // The CanvasGroup is added the first time a button needs it and reused afterwards.
    if (!fade) fade = o->AddComponent<engine::CanvasGroup>();
    fade->alpha = usable ? 1.f : 0.5f;
}

void LoginManager::HandleSendPhoneOtp(const gs::Params& params) {
    StopBusy();
    if (!Succeeded(params)) {
        ShowRefusal("Warning", Text(params, "m"), params);
        return;
    }
    Warn("Otp sent to your phone number.");
    // Recorded on success only, so a refused number never lets SendPhoneOtp skip its request.
    otpSentTo_ = otpAskedFor_;
    SetButtonUsable(resendButton, false);
    if (phoneNumberPanel) phoneNumberPanel->SetActive(false);
    if (otpPanel) otpPanel->SetActive(true);
    email = Text(params, "e");
    // Restarting drops an older wait, so the 60 seconds count from the latest code. The wait also
    // does a second job: while it runs, SendPhoneOtp returns to the code panel instead of asking
    // again.
    resendWait_.Restart(this, ResendWait());
}

engine::Routine LoginManager::ResendWait() {
    co_await engine::WaitForSeconds(kResendSeconds);
    SetButtonUsable(resendButton, true);
}

void LoginManager::HandleVerifyPhoneOTP(const gs::Params& params) {
    StopBusy();
    if (!Succeeded(params)) {
        Warn(Text(params, "m"));
        return;
    }
    // Taken before the branch because both ways need it: signing in reads the account and token,
    // and the sign-up form sends the record's user name.
    if (!TakeUserRecord(params)) return;
    // A missing "newUser" is treated as an existing account, which goes straight on to the lobby.
    if (!params.GetBool("newUser").ValueOr(false)) {
        SignInForGood(RememberUser::Yes);
        return;
    }
    // A new number: the record holds the user name the sign-up form signs up.
    if (referralText && referralText->text().empty() && !UserStats::referralCode.empty())
        referralText->SetTextWithoutNotify(UserStats::referralCode);
    if (signUpPanel) signUpPanel->Activate();
    if (phoneNumberPanel) phoneNumberPanel->SetActive(false);
    if (otpPanel) otpPanel->SetActive(false);
}

void LoginManager::HandleSendOtp(const gs::Params& params) {
    // The notice is left out when a code has already been typed.
    if (!otpText || otpText->text().empty())
        Warn("Email has been sent to your email. In case you can't find otp, please check spam folder.");
    SetButtonUsable(sendOtpButton, false);
    // VerifyOtp sends this address as "u" along with the code.
    email = Text(params, "e");
    // This timer is not stopped by OnDisable as resendWait_ is, so it holds a ComponentRef and
    // does nothing if the button is gone after the 30 seconds.
    Delayed::Function(
        [button = ComponentRef<engine::Button>(sendOtpButton)] {
            if (engine::Button* b = button.get()) SetButtonUsable(b, true);
        },
        kEmailResendSeconds);
}

void LoginManager::HandleVerifyOTP(const gs::Params& params) {
    if (!Succeeded(params)) {
        Warn(Text(params, "m"));
        return;
    }
    // Signed in by e-mail: no user name is stored, so the next start does not sign in by itself.
    if (TakeUserRecord(params)) SignInForGood(RememberUser::No);
}

void LoginManager::HandleSignUp(const gs::Params& params) {
    if (!Succeeded(params)) {
        StopBusy();
        Warn(Text(params, "m"));
        return;
    }
    // The answer brings a new record and token, which replace those from the phone verification
    // before the account login uses them.
    if (!TakeUserRecord(params)) {
        StopBusy();
        return;
    }
    StopBusy();
    SignInForGood(RememberUser::Yes);
}

void LoginManager::HandleLogin(const gs::Params& params) {
    if (Succeeded(params)) {
        if (TakeUserRecord(params)) {
            // No only means that the name is not written. After an automatic sign-in it is stored
            // already, so SignInForGood still saves the new token. The indicator stays up until
            // the lobby loads or the account login fails.
            SignInForGood(RememberUser::No);
        } else {
            StopBusy();
        }
        return;
    }
    StopBusy();
    // In a refusal, "v" selects the update popup with its fixed text; without it the server's own
    // message "m" is shown. Either one opens the link if the answer has one.
    if (params.GetBool("v").ValueOr(false)) {
        ShowRefusal("Update", "Download updated version of game.", params);
    } else {
        ShowRefusal("Warning", Text(params, "m"), params);
    }
}
