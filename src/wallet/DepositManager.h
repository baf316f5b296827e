#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/gameserver/Entities.h"

namespace engine {
class InputField;
class Text;
}  // namespace engine
namespace gs {
class Params;
}
class DepositNumberItem;

// The deposit panel: the player types or picks an amount, the panel checks it against the server's
// limits, asks the server for a payment order ("pgr"), hands the order to the payment gateway, relays the
// gateway's outcome to the server ("Deposit") and, when the server took it, asks for the user record again
// ("ud") so that every balance view refreshes. Money is credited by the server alone.
//
// The gateway reports the outcome through OnDeposit, also while the panel is closed; the answers of the
// server are heard while the panel is open.
class DepositManager : public engine::Component {
    LUDO_COMPONENT(DepositManager)
  public:
    // The payment outcome the gateway delivers as JSON text.
    struct LoadData {
        bool status = false;
        std::string orderId;
        std::string message;
        // False when the text is not a JSON object.
        static bool FromText(const std::string& text, LoadData* out);
    };

    engine::InputField* amountText = nullptr;
    engine::Text* minDespositText = nullptr;
    engine::Text* maxDespositText = nullptr;
    // The keypad's own buffer of typed digits.
    std::string amountString;

    // ---- Controls ----

    // Starts a deposit paid through a UPI app (the name is the panel's button wiring).
    void WithdrawAmount();
    // Starts a deposit paid on the gateway's web flow.
    void WithdrawAmountWeb();
    void ClearAmount();
    void RemoveAmount();
    void OnUpdateAmount(DepositNumberItem* key);
    void OnValueSelected(int value);
    // Shows the server's limits.
    void OnUpdateData();
    // The gateway's outcome of a payment.
    void OnDeposit(const std::string& value);

    // ---- Server answers ----

    void HandlePaymentgateway(const gs::Params& params);
    void HandleDespoit(const gs::Params& params);

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void StartPayment(const char* type);
    void ShowAmount(const std::string& text);

    int responseListener_ = 0;
    int numberListener_ = 0;
    int valueListener_ = 0;
    int limitsListener_ = 0;
};
