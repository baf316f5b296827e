/*
 * Builds the texts and device intents behind the referral screen from the user's stats and the
 * deployment settings. Enabling the component fills the labels and hooks up the share button. The
 * share sheet opens directly in the tap, while the two WhatsApp links go through restartable
 * routines that wait one frame first. Invitation wording is chosen by static functions that depend
 * on their arguments and the settings, not on the component.
 */
#include "community/Sharing.h"

#include "app/Settings.h"
#include "core/SessionRecords.h"
#include "platform/device/Share.h"
#include "platform/engine/Application.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "services/Toast.h"

namespace {

constexpr const char* kAppName = "Ludo Zorvi";
constexpr const char* kChooserTitle = "Share your high score";

// Falls back to an empty string while no user detail is loaded, so callers need no null check of
// their own.
std::string ReferralCode() { return UserStats::userDetail ? UserStats::userDetail->referralCode : ""; }

}  // namespace

void Sharing::OnEnable() {
    PopulateData();
    // The listener id is kept because OnDisable needs it to remove this handler again; the handler
    // captures the component.
    if (shareButton) shareListener_ = shareButton->onClick.AddListener([this] { Share(); });
}

void Sharing::OnDisable() {
    if (shareButton) shareButton->onClick.RemoveListener(shareListener_);
}

void Sharing::PopulateData() {
    const std::string code = ReferralCode();
    for (engine::Text* text : referCodeText) {
        if (text) text->SetText(code);
    }
    // Without a user detail the old sign-up time stays on screen, whereas the code labels above
    // are set to empty.
    if (signUpTimeText && UserStats::userDetail) signUpTimeText->SetText(UserStats::userDetail->signUpDateTime);
}

void Sharing::CopyText() {
    engine::Application::SetClipboard(ReferralCode());
    Toast::Show("Referral code copied");
}

// Content "Play now" with code "AB12" gives "Play now AB12"; empty content selects the built-in
// sentence with the store link.
std::string Sharing::ShareText(const std::string& whatsappContent, const std::string& referralCode) {
    if (whatsappContent.empty()) {
        return "Download Ludo Zorvi and earn cash. Visit " + app::Settings::Current().links.storeLink +
               " and use my refer code: " + referralCode;
    }
    return whatsappContent + " " + referralCode;
}

std::string Sharing::WhatsappReferText(const std::string& whatsappContent, const std::string& referralCode) {
    // The invitation is only worth sending with the code in it: the server's text gets it appended.
    if (!whatsappContent.empty()) {
        // "Join with AB12" and code "AB12" come back unchanged, so the code is not repeated; an
        // empty code would only add a trailing space.
        if (referralCode.empty() || whatsappContent.find(referralCode) != std::string::npos) return whatsappContent;
        return whatsappContent + " " + referralCode;
    }
    return "Join Quorvel game using my code " + referralCode + " and earn bonus.I challenge you in Ludo Zorvi";
}

void Sharing::Share() {
    device::Intent intent;
    intent.action = device::Intent::Action::Send;
    intent.type = "text/plain";
    intent.subject = kAppName;
    intent.text = ShareText(UserStats::whatsappContent, ReferralCode());
    device::Share::StartActivity(intent, kChooserTitle);
}

void Sharing::ShareOnWhatsappRefer() {
    // Text and package are taken at the tap and passed by value, since the routine resumes after
    // this call has returned.
    invite_.Restart(this, InviteRoutine(WhatsappReferText(UserStats::whatsappContent, ReferralCode()), packageName));
}

void Sharing::ShareOnWhatsapp() {
    support_.Restart(this, SupportRoutine(app::Settings::Current().links.supportWhatsApp, packageName));
}

// The intents start at the end of the frame of the tap, as a view intent leaves the app.
engine::Routine Sharing::InviteRoutine(std::string text, std::string package) {
    co_await engine::NextFrame();
    device::Intent intent;
    intent.action = device::Intent::Action::View;
    // The text goes into the link as it is, the way WhatsApp's chat link has always been fed here.
    intent.data = app::Settings::Current().links.whatsappChat + "?text=" + text;
    intent.package = package;
    device::Share::StartActivity(intent);
}

engine::Routine Sharing::SupportRoutine(std::string phone, std::string package) {
    co_await engine::NextFrame();
    device::Intent intent;
    intent.action = device::Intent::Action::View;
    intent.data = app::Settings::Current().links.whatsappChat + "?phone=" + phone;
    intent.package = package;
    device::Share::StartActivity(intent);
}

void Sharing::OnRating() {
    engine::Application::OpenURL("market://details?id=" + app::Settings::Current().links.appPackage);
}
