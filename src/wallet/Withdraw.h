#pragma once

#include <string>
#include <vector>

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
class TdsInfoItem;

// The withdrawal panel: the server's limits and fees, the saved UPI id and bank account (added and
// verified by the server with "aUpi" and "aBank"), the withdrawal request ("wa") and the tax summary
// ("tdsInfo"). The client checks only the amount's presence and limits and that a payout method is
// saved; the server decides the fee, the tax and whether the winnings suffice.
//
// The component lives on an object that stays active with the lobby, so the saved details and the
// limits that arrive before the panel is first opened are shown in it.
class Withdraw : public engine::Component {
    LUDO_COMPONENT(Withdraw)
  public:
    engine::InputField* amountText = nullptr;
    engine::InputField* upiIdText = nullptr;
    engine::InputField* upiHolderNameText = nullptr;
    engine::InputField* accoutNumText = nullptr;
    engine::InputField* confirmAccoutNumText = nullptr;
    engine::InputField* IFSCCodeText = nullptr;
    engine::InputField* holderNameText = nullptr;
    engine::Button* withdrawButton = nullptr;
    engine::Button* addUpiButton = nullptr;
    engine::Button* verifyBankButton = nullptr;
    engine::Text* finalAmountText = nullptr;  // the fee for the typed amount
    std::vector<engine::Text*> withdrawalFeeText;
    std::vector<engine::Text*> withdrawalFeeAboveText;
    std::vector<engine::Text*> minWithdrawalText;
    std::vector<engine::Text*> maxWithdrawalText;
    engine::GameObject* upiObject = nullptr;
    engine::Text* userUpiId = nullptr;
    engine::Text* userUpiUsername = nullptr;
    engine::GameObject* addUpiButtonObject = nullptr;
    engine::GameObject* bankObject = nullptr;
    engine::Text* userbankAccount = nullptr;
    engine::Text* userbankIFSCode = nullptr;
    engine::Text* userbankName = nullptr;
    engine::GameObject* addBankButtonObject = nullptr;
    Panel* upiPanel = nullptr;
    Panel* bankPanel = nullptr;
    Panel* withdrawPanel = nullptr;
    Panel* kycPanel = nullptr;
    Panel* tdsInfoPanel = nullptr;
    engine::GameObject* tdsInfoParent = nullptr;  // child 0 is a fixed heading
    TdsInfoItem* tdsInfoTemplate = nullptr;
    // The payout method chosen last: true for UPI, false for the bank account.
    bool isUpiPanelRequest = false;

    // Amounts above this many rupees pay withdrawalCommissionAboveThousand.
    static constexpr double kFeeThreshold = 1000;

    // ---- Controls ----

    // The withdrawal form for a verified user (Aadhaar or PAN), else the verification screen.
    void OnOpenWithdraw();
    void OnUpiOpen(bool isUpi);
    void OnGetTdsInfo();
    void OnAmountValueChange(const std::string& value);
    void WithdrawAmount();
    void AddUpiId();
    void AddBank();

    // ---- Events and answers ----

    void UpdateData();
    void OnUserUpdate();
    void OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room);
    void HandleWithdrawal(const gs::Params& params);
    void HandleAddUpiId(const gs::Params& params);
    void HandleAddBank(const gs::Params& params);
    void HandleTdsDedcution(const gs::Params& params);

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int responseListener_ = 0;
    int tablesListener_ = 0;
    int userListener_ = 0;
    int withdrawClick_ = 0;
    int addUpiClick_ = 0;
    int verifyBankClick_ = 0;
    int amountChanged_ = 0;
};
