#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/gameserver/Entities.h"

namespace engine {
class Button;
class GameObject;
class InputField;
class Text;
}  // namespace engine
namespace gs {
class Params;
}
class Panel;

// Identity verification: the Aadhaar number with the one-time password the issuer sends to its linked
// mobile ("verifyAdh", then "verifyAdhOtp"), or the PAN with the holder's name ("verifyPan"). The
// server judges; this screen sends what was typed (nothing for an empty field), reports the verdict in
// a popup and shows the verified marks of the user record.
//
// The numbers are sent under "num", which parameter dumps never print, and are never kept on the device.
class KycManager : public engine::Component {
    LUDO_COMPONENT(KycManager)
  public:
    engine::InputField* adharNumberText = nullptr;
    engine::InputField* adharOtpText = nullptr;
    engine::InputField* panNumberText = nullptr;
    engine::InputField* panNameText = nullptr;
    engine::Button* adharNumberButton = nullptr;
    engine::Button* adharOtpButton = nullptr;
    engine::Button* panNumberButton = nullptr;
    Panel* adharNumberPanel = nullptr;
    Panel* adharOtpPanel = nullptr;
    Panel* panNumberPanel = nullptr;
    Panel* kycPanel = nullptr;  // the verification screen as a whole
    engine::GameObject* adharVerifiedObject = nullptr;
    engine::GameObject* panVerifiedObject = nullptr;
    engine::Text* panNumberTextField = nullptr;
    engine::Text* panNameTextField = nullptr;

    void OnVerifyAdharNumber();
    void OnVerifyAdharOtp();
    void OnVerifyPanNumber();

    void OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room);
    void HandleAdhar(const gs::Params& params);
    void HandleAdharOtp(const gs::Params& params);
    void HandlePan(const gs::Params& params);
    // The verified marks and the PAN views from UserStats::userDetail.
    void OnUpdateUI();

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int responseListener_ = 0;
    int userListener_ = 0;
    int adharNumberClick_ = 0;
    int adharOtpClick_ = 0;
    int panNumberClick_ = 0;
};
