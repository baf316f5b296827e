#pragma once

#include <string>
#include <vector>

#include "core/ConnectionWatchdog.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

// The referral screen: shows the user's referral code, copies it, hands an invitation to the share sheet
// or straight to WhatsApp, opens the support chat and the app's page in the store. Nothing goes to the
// game server; the invitation text is the server's (UserStats::whatsappContent) or a built-in one.
class Sharing : public engine::Component {
    LUDO_COMPONENT(Sharing)
  public:
    engine::Button* shareButton = nullptr;
    std::vector<engine::Text*> referCodeText;  // every place that shows the code
    engine::Text* signUpTimeText = nullptr;
    std::string packageName = "com.whatsapp";  // the app that receives the WhatsApp links

    void PopulateData();
    // Puts the referral code on the clipboard.
    void CopyText();
    void Share();
    void ShareOnWhatsappRefer();
    void ShareOnWhatsapp();
    void OnRating();

    // The texts of the share sheet and of the WhatsApp invitation for this content and code.
    static std::string ShareText(const std::string& whatsappContent, const std::string& referralCode);
    static std::string WhatsappReferText(const std::string& whatsappContent, const std::string& referralCode);

    void VisitRefs(const engine::RefVisitor& v) override {
        v(shareButton);
        for (auto*& text : referCodeText) v(text);
        v(signUpTimeText);
    }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Routine InviteRoutine(std::string text, std::string package);
    engine::Routine SupportRoutine(std::string phone, std::string package);

    int shareListener_ = 0;
    RestartableRoutine invite_;
    RestartableRoutine support_;
};
