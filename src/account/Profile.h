#pragma once

#include <string>

#include "game/session/Subscription.h"
#include "platform/engine/Component.h"
#include "platform/gameserver/Entities.h"

namespace engine {
class Button;
class GameObject;
class InputField;
class Text;
class Toggle;
}  // namespace engine
namespace gs {
class Params;
}

// The lobby's profile panel: the signed-in user's statistics from the user record, and the three
// edits (nickname, e-mail address, avatar), each saved with "uud". A saved edit closes the dialogs
// and asks for the user record again, so every view shows the change; a refusal keeps the dialog
// open with what was typed and shows the server's text.
class Profile : public engine::Component {
    LUDO_COMPONENT(Profile)
  public:
    engine::Text* referralText = nullptr;
    engine::Text* gameWonText = nullptr;
    engine::Text* totalGamesText = nullptr;
    engine::Text* emailText = nullptr;
    engine::Text* classicGameText = nullptr;
    engine::Text* pointGameText = nullptr;
    engine::Text* winAmountText = nullptr;
    engine::Text* winPerText = nullptr;
    engine::Text* totalReferralEarningText = nullptr;
    engine::GameObject* updateNickNamePanel = nullptr;
    engine::InputField* nickNameField = nullptr;
    engine::Button* nameUpdateButton = nullptr;
    engine::GameObject* emailPanel = nullptr;
    engine::InputField* emailField = nullptr;
    engine::Button* emailButton = nullptr;
    engine::GameObject* avatarPanel = nullptr;
    // Its children carry one toggle each, in avatar-index order.
    engine::GameObject* avatarParent = nullptr;
    engine::Toggle* avatarToggle = nullptr;
    engine::Button* avatarSaveButton = nullptr;
    engine::GameObject* kycObject = nullptr;
    // The nickname as the dialog shows it beside its edit button.
    engine::Text* nickNameText = nullptr;
    int avatarIndex = 0;

    // The same pattern the sign-up form checks.
    static const char* const MatchEmailPattern;

    // "37.50%" for 3 wins of 8 games; "0%" when either count is 0 or less.
    static std::string WinPercent(int gameWon, int totalGames);

    // Fills the views from UserStats::userDetail.
    void OnPlayerProfileUpdated();
    // Sends "uud" with "n" unless the field is empty.
    void UpdateNickName();
    // Sends "uud" with "e" when the field matches the pattern; an empty field does nothing.
    void UpdateEmail();
    // Sends "uud" with "av": the first avatar whose toggle is on, else the current avatarIndex.
    void OnSaveAvatar();
    void OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room);

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Bind(engine::Button* button, void (Profile::*action)(), int* listener);
    void Unbind(engine::Button* button, int* listener);

    Subscription<> dataUpdated_;
    Subscription<const std::string&, const gs::Params&, const gs::RoomPtr&> responses_;
    int nameListener_ = 0;
    int emailListener_ = 0;
    int avatarListener_ = 0;
};
