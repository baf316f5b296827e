/*
 * Carries a deposit from the amount field to the payment gateway and its outcome back to the
 * server. Keypad keys build amountString and copy it to the field, while presets write to the
 * field directly. StartPayment reads the field, not the buffer, so typed, keyed and preset amounts
 * all pass the same check. Each later step is started by an answer: HandlePaymentgateway by the
 * server's, OnDeposit by the gateway's, HandleDespoit by the server's again.
 */
#include "wallet/DepositManager.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "core/JsonRead.h"
#include "core/ServerLink.h"
#include "core/SessionRecords.h"
#include "lobby/LobbyManager.h"
#include "platform/device/PaymentGateway.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "services/Popup.h"
#include "services/Toast.h"
#include "wallet/DepositItemList.h"
#include "wallet/DepositNumberItem.h"

namespace {

constexpr const char* kOrder = "pgr";
constexpr const char* kDeposit = "Deposit";

// The text as a whole number of rupees: digits only (at most nine, so that it fits), nothing else.
bool WholeNumber(const std::string& text, int* out) {
    if (text.empty() || text.size() > 9) return false;
    // std::from_chars alone is not enough: it stops at the first character that doesn't fit and
    // still reports success, so "12a" would pass as 12, and it takes a leading minus.
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return std::from_chars(text.data(), text.data() + text.size(), *out).ec == std::errc();
}

}  // namespace

bool DepositManager::LoadData::FromText(const std::string& text, LoadData* out) {
    // The false turns exceptions off: malformed text gives a discarded value, which is not an
    // object and so fails the next test. On failure *out keeps what it held.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return false;
    LoadData data;
    json_read::Field(j, "status", data.status);
    json_read::Field(j, "orderId", data.orderId);
    json_read::Field(j, "message", data.message);
    *out = std::move(data);
    return true;
}

void DepositManager::VisitRefs(const engine::RefVisitor& v) {
    v(amountText);
    v(minDespositText);
    v(maxDespositText);
}

void DepositManager::OnEnable() {
    // The ids returned here are what OnDisable needs to unhook. The handlers capture this, so each
    // one added has to be removed again.
    numberListener_ =
        DepositNumberItem::OnNumberSelect.AddListener([this](DepositNumberItem* key) { OnUpdateAmount(key); });
    valueListener_ = DepositItemList::onselected.AddListener([this](int value) { OnValueSelected(value); });
    limitsListener_ = LobbyManager::OnAdminTableUpdate.AddListener([this] { OnUpdateData(); });
    responseListener_ = ServerLink::ExtensionResponseReceived.AddListener(
        [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr&) {
            // The event carries the answers to other commands too; those fall through both tests.
            if (cmd == kOrder) {
                HandlePaymentgateway(params);
            } else if (cmd == kDeposit) {
                HandleDespoit(params);
            }
        });
    // The limits arrived before the panel opened: show them now.
    OnUpdateData();
    device::PaymentGateway::SetReceiver(this, [this](const std::string& outcome) { OnDeposit(outcome); });
}

void DepositManager::OnDisable() {
    DepositNumberItem::OnNumberSelect.RemoveListener(numberListener_);
    DepositItemList::onselected.RemoveListener(valueListener_);
    LobbyManager::OnAdminTableUpdate.RemoveListener(limitsListener_);
    ServerLink::ExtensionResponseReceived.RemoveListener(responseListener_);
}

// Cleared here and not in OnDisable, because a payment can finish while the panel is closed. The
// receiver captures this, so it must be gone before the object is.
void DepositManager::OnDestroy() { device::PaymentGateway::ClearReceiver(this); }

// ---- Amount entry ----

void DepositManager::ShowAmount(const std::string& text) {
    if (amountText) amountText->SetText(text);
}

void DepositManager::OnUpdateAmount(DepositNumberItem* key) {
    if (!key) return;
    // With "12" in the buffer, a key of value 5 gives "125", or just "5" if the key resets first.
    if (key->resetBeforeStarting) amountString.clear();
    amountString += std::to_string(key->value);
    ShowAmount(amountString);
}

void DepositManager::OnValueSelected(int value) { ShowAmount(std::to_string(value)); }

void DepositManager::ClearAmount() {
    if (amountString.empty()) return;
    amountString.clear();
    ShowAmount("");
}

void DepositManager::RemoveAmount() {
    // Calling pop_back on an empty string is undefined, so this guard has to stay.
    if (amountString.empty()) return;
    amountString.pop_back();
    ShowAmount(amountString);
}

void DepositManager::OnUpdateData() {
    if (minDespositText) minDespositText->SetText(std::to_string(UserStats::minDeposit));
    if (maxDespositText) maxDespositText->SetText(std::to_string(UserStats::maxDeposit));
}

// ---- Payment ----

void DepositManager::WithdrawAmount() { StartPayment("upi"); }
void DepositManager::WithdrawAmountWeb() { StartPayment("web"); }

void DepositManager::StartPayment(const char* type) {
    int amount = 0;
    // A missing field counts as empty text, which WholeNumber refuses, so the player gets the
    // warning and no request goes out.
    if (!WholeNumber(amountText ? amountText->text() : "", &amount)) {
        Popup::ShowWarning("Please enter a valid amount");
        return;
    }
    // Both limits are allowed amounts: with 100 and 5000, 100 passes and 99 is refused.
    if (amount < UserStats::minDeposit || amount > UserStats::maxDeposit) {
        Popup::ShowWarning("Amount should be in between min and max limit!");
        return;
    }
    gs::Params params;
    params.SetDouble("amount", static_cast<double>(amount)).SetUtfString("type", type);
    ServerLink::SendExtensionRequest(kOrder, params);
}

void DepositManager::HandlePaymentgateway(const gs::Params& params) {
    // An answer without "status" is treated as a refusal.
    if (!params.GetBool("status").ValueOr(false)) {
        Popup::ShowWarning("Something went wrong");
        return;
    }
    // The gateway opens only for a user with both an email and a phone number on record. The email
    // is tested first, so a player lacking both is asked for that one.
    const auto& user = UserStats::userDetail;
    if (!user || user->email.empty()) {
        Popup::ShowWarning("Enter email");
        return;
    }
    if (user->number.empty()) {
        Popup::ShowWarning("Enter phone number!");
        return;
    }
    // Absent fields become empty strings, so one test covers missing and empty alike. All three
    // ids are required, while "type" is passed on even when empty.
    const std::string sessionId = params.GetUtfString("sessionId").ValueOr("");
    const std::string orderId = params.GetUtfString("orderId").ValueOr("");
    const std::string createdOrderId = params.GetUtfString("crtd_order_id").ValueOr("");
    if (sessionId.empty() || orderId.empty() || createdOrderId.empty()) {
        Popup::ShowWarning("Something went wrong! Please try again");
        return;
    }
    device::PaymentGateway::startUPIIntentPayment(device::PaymentGateway::currentActivity(), orderId, sessionId,
                                                  createdOrderId, params.GetUtfString("type").ValueOr(""));
}

void DepositManager::OnDeposit(const std::string& value) {
    LoadData data;
    // Without a readable outcome there is no order id to name, so nothing is sent to the server.
    // Only text that arrived but could not be read is logged; an empty outcome just shows the
    // warning.
    if (value.empty() || !LoadData::FromText(value, &data)) {
        if (!value.empty()) engine::Log::Warning("payment outcome is not a JSON object; not reported");
        Popup::ShowWarning("Something went wrong on payment side! Ask for support");
        return;
    }
    // An order still open at the gateway has no outcome yet: reporting it as failed would be untrue, so
    // the player is told it is pending and the server settles it when the gateway decides.
    if (!data.status && data.message == device::PaymentGateway::kPendingMessage) {
        Popup::Show("Payment pending",
                    "Your payment is still pending. The money will be added to your wallet as soon as the "
                    "payment is confirmed.",
                    "Ok", [] { Popup::Dismiss(); });
        return;
    }
    gs::Params params;
    // Pending orders have already left above, so a false status here goes out as "Failure".
    params.SetUtfString("orderId", data.orderId).SetUtfString("status", data.status ? "Success" : "Failure");
    ServerLink::SendExtensionRequest(kDeposit, params);
}

void DepositManager::HandleDespoit(const gs::Params& params) {
    // A refusal, or an answer without "s", ends here: no refresh of the user record and no
    // message.
    if (!params.GetBool("s").ValueOr(false)) return;
    ServerLink::SendExtensionRequest("ud", gs::Params());
    // The server's word on the payment (added, or nothing taken): the payment ran outside the game, so
    // this is the first the player hears of its end.
    if (auto message = params.GetUtfString("m"); message && !message->empty()) Toast::Show(*message);
}
