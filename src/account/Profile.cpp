/*
 * Shows the signed-in user's record in the profile views and sends changes of nickname, e-mail and
 * avatar to the server. The views are filled from the shared UserStats::userDetail, on enabling
 * and again whenever LobbyManager::playerDataUpdated fires. An edit is not written into that
 * record here: it goes out as a "uud" request, and a successful answer closes the dialogs and asks
 * for a fresh record with "ud". Listeners live from OnEnable to OnDisable, which must stay in
 * step.
 */
#include "account/Profile.h"

#include "account/SignInChecks.h"
#include "core/ServerLink.h"
#include "lobby/LobbyManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/gameserver/Params.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"
#include "util/FormattedString.h"
#include "util/SessionRecords.h"

const char* const Profile::MatchEmailPattern = SignInChecks::MatchEmailPattern;

namespace {

void SetText(engine::Text* view, const std::string& text) {
    if (view) view->text = text;
}

void SendUpdate(gs::Params params) { ServerLink::SendExtensionRequest("uud", params); }

}  // namespace

// The guard keeps a total of 0 out of the division and gives a plain "0%". The casts avoid integer
// division: 1 win in 3 games gives 33.33%, where whole numbers would give 0.
std::string Profile::WinPercent(int gameWon, int totalGames) {
    if (gameWon <= 0 || totalGames <= 0) return "0%";
    const float percent = static_cast<float>(gameWon) / static_cast<float>(totalGames) * 100.f;
    return util::FormatFixed(percent, 2) + "%";
}

void Profile::OnPlayerProfileUpdated() {
    // Without a record the views keep what they show.
    if (!UserStats::userDetail) return;
    const UserDetail& d = *UserStats::userDetail;
    SetText(referralText, d.referralCode.empty() ? "--" : d.referralCode);
    SetText(gameWonText, std::to_string(d.gameWon));
    SetText(totalGamesText, std::to_string(d.totalGames));
    SetText(classicGameText, std::to_string(d.classicGameWin));
    SetText(pointGameText, std::to_string(d.pointGameWin));
    SetText(winAmountText, util::FormatFixed(d.winnings, 2));
    SetText(totalReferralEarningText, util::FormatFixed(d.referralBonus, 2));
    SetText(emailText, d.email);
    SetText(nickNameText, d.nickName);
    SetText(winPerText, WinPercent(d.gameWon, d.totalGames));
    // One verified document of the two is enough to show the object.
    if (kycObject) kycObject->SetActive(d.isAdharCardVerified || d.isPanCardVerified);
    avatarIndex = d.avatar;
    // The record's avatar number is used as a child index, so the order of the children matters.
    // With 6 children, 0 to 5 select a toggle; -1 or 6 selects none, but avatarIndex still keeps
    // the number.
    if (avatarParent && avatarIndex >= 0 && static_cast<std::size_t>(avatarIndex) < avatarParent->childCount()) {
        if (auto* toggle =
                avatarParent->GetChild(static_cast<std::size_t>(avatarIndex))->GetComponent<engine::Toggle>())
            toggle->SetIsOn(true);
    }
}

void Profile::UpdateNickName() {
    // An empty field sends nothing and shows no message.
    if (!nickNameField || nickNameField->text().empty()) return;
    gs::Params params;
    params.SetUtfString("n", nickNameField->text());
    SendUpdate(params);
}

void Profile::UpdateEmail() {
    if (!emailField || emailField->text().empty()) return;
    const std::string& email = emailField->text();
    // Only text that was entered but is not a valid address gets the popup; an empty field has
    // returned silently above.
    if (!SignInChecks::validateEmail(email)) {
        Popup::Show("Error", "Enter valid email", "Ok", [] { Popup::Dismiss(); });
        return;
    }
    gs::Params params;
    params.SetUtfString("e", email);
    SendUpdate(params);
}

void Profile::OnSaveAvatar() {
    // Starts from the avatar last shown, which is sent again if no toggle is on. Otherwise the
    // first child with its toggle on wins, and its position becomes the avatar number.
    int chosen = avatarIndex;
    if (avatarParent) {
        for (std::size_t i = 0; i < avatarParent->childCount(); ++i) {
            auto* toggle = avatarParent->GetChild(i)->GetComponent<engine::Toggle>();
            if (toggle && toggle->isOn()) {
                chosen = static_cast<int>(i);
                break;
            }
        }
    }
    gs::Params params;
    params.SetInt("av", chosen);
    SendUpdate(params);
}

void Profile::OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params,
                                          const gs::RoomPtr& /*room*/) {
    // The event delivers the answers to other requests too, including the "ud" sent below.
    if (cmd != "uud") return;
    // An answer without "s" counts as saved here, the reverse of the sign-in screen, where it
    // counts as failed.
    if (!params.GetBool("s").ValueOr(true)) {
        // Refused: the dialog stays as it is, so nothing typed is lost.
        Popup::ShowWarning(params.GetUtfString("m").ValueOr("Your profile could not be saved. Please try again."));
        return;
    }
    // All three edits share the command "uud" and the answer is not examined for which one it was,
    // so every dialog is closed.
    for (engine::GameObject* dialog : {updateNickNamePanel, emailPanel, avatarPanel})
        if (dialog) dialog->SetActive(false);
    // The saved value reaches every view of the lobby with the next user record.
    LoadingIndicator::StaticInstance()->AddProccess("ud", "HIDDEN");
    // The answer is not handled in this class. The views are filled again when playerDataUpdated
    // fires.
    ServerLink::SendExtensionRequest("ud", gs::Params());
}

void Profile::VisitRefs(const engine::RefVisitor& v) {
    v(referralText);
    v(gameWonText);
    v(totalGamesText);
    v(emailText);
    v(classicGameText);
    v(pointGameText);
    v(winAmountText);
    v(winPerText);
    v(totalReferralEarningText);
    v(updateNickNamePanel);
    v(nickNameField);
    v(nameUpdateButton);
    v(emailPanel);
    v(emailField);
    v(emailButton);
    v(avatarPanel);
    v(avatarParent);
    v(avatarToggle);
    v(avatarSaveButton);
    v(kycObject);
    v(nickNameText);
}

// Stores the listener id where the matching Unbind will look for it. A missing button leaves the
// id untouched.
void Profile::Bind(engine::Button* button, void (Profile::*action)(), int* listener) {
    if (button) *listener = button->onClick.AddListener([this, action] { (this->*action)(); });
}

// An id of 0 means nothing is bound. Clearing it afterwards lets a repeated call do nothing.
void Profile::Unbind(engine::Button* button, int* listener) {
    if (button && *listener) button->onClick.RemoveListener(*listener);
    *listener = 0;
}

void Profile::OnEnable() {
    dataUpdated_.Set(LobbyManager::playerDataUpdated, [this] { OnPlayerProfileUpdated(); });
    responses_.Set(ServerLink::ExtensionResponseReceived,
                   [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room) {
                       OnExtensionResponseRecieved(cmd, params, room);
                   });
    Bind(nameUpdateButton, &Profile::UpdateNickName, &nameListener_);
    Bind(emailButton, &Profile::UpdateEmail, &emailListener_);
    Bind(avatarSaveButton, &Profile::OnSaveAvatar, &avatarListener_);
    // Updates that fired while the component was disabled were missed, so the views are filled
    // once at the start.
    OnPlayerProfileUpdated();
}

// The callbacks hold a bare this, so everything set in OnEnable has to be taken back here. A new
// listener needs its line in both methods.
void Profile::OnDisable() {
    dataUpdated_.Reset();
    responses_.Reset();
    Unbind(nameUpdateButton, &nameListener_);
    Unbind(emailButton, &emailListener_);
    Unbind(avatarSaveButton, &avatarListener_);
}
