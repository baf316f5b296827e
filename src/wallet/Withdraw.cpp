/*
 * Runs the wallet's withdrawals: it checks the typed amount and the chosen payout method, sends
 * the request, and registers UPI ids and bank accounts. Requests leave through ServerLink and
 * their answers come back by command name to OnExtensionResponseRecieved, which hands them to a
 * Handle method. Limits, fees and the user's stored methods are read from UserStats;
 * LobbyManager's events tell when to redraw them. A request that puts up the loading indicator
 * relies on its answer's handler to take it down.
 */
#include "wallet/Withdraw.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "common/ludo/Crypto.h"
#include "core/ServerLink.h"
#include "lobby/LobbyManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Numbers.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/gameserver/Params.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"
#include "ui/panels/Panel.h"
#include "util/FormattedString.h"
#include "util/SessionRecords.h"
#include "wallet/TdsInfoItem.h"

namespace {

// These names are used both to send a request and to recognise its answer, so the two sides change
// together.
constexpr const char* kWithdraw = "wa";
constexpr const char* kTdsInfo = "tdsInfo";
constexpr const char* kAddUpi = "aUpi";
constexpr const char* kAddBank = "aBank";
// The loading indicator's key, shared by the withdrawal, UPI and bank requests; HandleWithdrawal
// removes the process by this same key.
constexpr const char* kProcess = "w";
constexpr const char* kHidden = "HIDDEN";

// A field that is not set reads as empty text, so callers need no null check.
std::string TextOf(const engine::InputField* field) { return field ? field->text() : std::string(); }

void Clear(engine::InputField* field) {
    if (field) field->SetText("");
}

void Show(engine::Text* view, const std::string& text) {
    if (view) view->SetText(text);
}

void ShowAll(const std::vector<engine::Text*>& views, const std::string& text) {
    for (engine::Text* view : views) Show(view, text);
}

// The amount as typed, as a number; nothing when it is not one.
std::optional<double> ReadAmount(const std::string& text) {
    // Only spaces are trimmed. For "  250 " begin is 2 and end is 4, so the 3 characters "250" are
    // parsed. Text of spaces alone has no begin and returns before the positions are used.
    const size_t begin = text.find_first_not_of(' ');
    const size_t end = text.find_last_not_of(' ');
    if (begin == std::string::npos) return std::nullopt;
    double value = 0;
    if (!engine::ParseDecimal(std::string_view(text).substr(begin, end + 1 - begin), &value)) return std::nullopt;
    return value;
}

// A fresh id for one withdrawal request: the server pays a request id once, however often it arrives.
std::string NewRequestId() {
    // 12 random bytes become 24 hex digits after "wd-".
    std::array<uint8_t, 12> bytes{};
    ludo::crypto::RandomBytes(bytes);
    return "wd-" + ludo::crypto::ToHex(bytes);
}

// An answer without "s" counts as a failure.
bool Succeeded(const gs::Params& params) { return params.GetBool("s").ValueOr(false); }
std::string Message(const gs::Params& params) { return params.GetUtfString("m").ValueOr(""); }

}  // namespace

void Withdraw::VisitRefs(const engine::RefVisitor& v) {
    // The list holds the addresses of the members, so that the visitor is given each member itself
    // and not a copy of its pointer; the `auto*&` in the loop below does the same for the vectors.
    for (engine::InputField** field : {&amountText, &upiIdText, &upiHolderNameText, &accoutNumText,
                                       &confirmAccoutNumText, &IFSCCodeText, &holderNameText})
        v(*field);
    v(withdrawButton);
    v(addUpiButton);
    v(verifyBankButton);
    v(finalAmountText);
    for (auto* views : {&withdrawalFeeText, &withdrawalFeeAboveText, &minWithdrawalText, &maxWithdrawalText}) {
        for (auto*& view : *views) v(view);
    }
    v(upiObject);
    v(userUpiId);
    v(userUpiUsername);
    v(addUpiButtonObject);
    v(bankObject);
    v(userbankAccount);
    v(userbankIFSCode);
    v(userbankName);
    v(addBankButtonObject);
    v(upiPanel);
    v(bankPanel);
    v(withdrawPanel);
    v(kycPanel);
    v(tdsInfoPanel);
    v(tdsInfoParent);
    v(tdsInfoTemplate);
}

void Withdraw::OnEnable() {
    // The same text OnAmountValueChange shows for an empty field.
    Show(finalAmountText, "0");
    responseListener_ = ServerLink::ExtensionResponseReceived.AddListener(
        [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room) {
            OnExtensionResponseRecieved(cmd, params, room);
        });
    // The fee and limit views are filled on this event, and the stored UPI and bank details on the
    // next one.
    tablesListener_ = LobbyManager::OnAdminTableUpdate.AddListener([this] { UpdateData(); });
    userListener_ = LobbyManager::playerDataUpdated.AddListener([this] { OnUserUpdate(); });
    if (withdrawButton) withdrawClick_ = withdrawButton->onClick.AddListener([this] { WithdrawAmount(); });
    if (addUpiButton) addUpiClick_ = addUpiButton->onClick.AddListener([this] { AddUpiId(); });
    if (verifyBankButton) verifyBankClick_ = verifyBankButton->onClick.AddListener([this] { AddBank(); });
    if (amountText)
        amountChanged_ =
            amountText->onValueChanged.AddListener([this](const std::string& v) { OnAmountValueChange(v); });
}

// Mirrors OnEnable: the handlers capture `this`, so a listener added there needs its removal here.
void Withdraw::OnDisable() {
    ServerLink::ExtensionResponseReceived.RemoveListener(responseListener_);
    LobbyManager::OnAdminTableUpdate.RemoveListener(tablesListener_);
    LobbyManager::playerDataUpdated.RemoveListener(userListener_);
    if (withdrawButton) withdrawButton->onClick.RemoveListener(withdrawClick_);
    if (addUpiButton) addUpiButton->onClick.RemoveListener(addUpiClick_);
    if (verifyBankButton) verifyBankButton->onClick.RemoveListener(verifyBankClick_);
    if (amountText) amountText->onValueChanged.RemoveListener(amountChanged_);
}

// ---- Controls ----

void Withdraw::OnOpenWithdraw() {
    const auto& user = UserStats::userDetail;
    // One verified document is enough. Without user details the user counts as unverified and gets
    // the KYC panel.
    const bool verified = user && (user->isAdharCardVerified || user->isPanCardVerified);
    Panel* open = verified ? withdrawPanel : kycPanel;
    if (open) open->Activate();
}

// Must be called before WithdrawAmount, which checks the matching method and sends this choice as
// "isUpi".
void Withdraw::OnUpiOpen(bool isUpi) { isUpiPanelRequest = isUpi; }

// Nothing opens yet; the panel is activated by HandleTdsDedcution once the figures have arrived.
void Withdraw::OnGetTdsInfo() { ServerLink::SendExtensionRequest(kTdsInfo, gs::Params()); }

void Withdraw::OnAmountValueChange(const std::string& value) {
    if (value.empty()) {
        Show(finalAmountText, "0");
        return;
    }
    const std::optional<double> amount = ReadAmount(value);
    if (!amount) {
        Show(finalAmountText, "0");
        return;
    }
    // The comparison is strict, so an amount equal to kFeeThreshold still takes the lower band's
    // commission. The view gets the commission of the band as it stands, without any calculation
    // on the amount.
    const double fee =
        *amount > kFeeThreshold ? UserStats::withdrawalCommissionAboveThousand : UserStats::withdrawalCommission;
    Show(finalAmountText, util::PlainNumberText(fee));
}

// Each check shows its own warning and returns, and the loading indicator goes up only after the
// last one, so a refused attempt does not leave it on screen with no answer to come. The order
// decides which warning the user sees when several apply: the amount first, then the payout
// method.
void Withdraw::WithdrawAmount() {
    const std::string text = TextOf(amountText);
    if (text.empty()) {
        Popup::ShowWarning("Enter amount");
        return;
    }
    const std::optional<double> amount = ReadAmount(text);
    if (!amount) {
        Popup::ShowWarning("Enter a valid amount");
        return;
    }
    // The limits are compared with the whole part: with a minimum of 100, 99.99 becomes 99 and is
    // refused.
    const double whole = std::trunc(*amount);
    if (whole < UserStats::minWithdraw || whole > UserStats::maxWithdraw) {
        Popup::ShowWarning("Amount should be in between min and max limit!");
        return;
    }
    const auto& user = UserStats::userDetail;
    const bool hasUpi = user && user->userUpiDetail.HasUpi();
    const bool hasBank = user && user->userBankDetail.HasBank();
    if (!hasUpi && !hasBank) {
        Popup::ShowWarning("Verify your Bank or UPI");
        return;
    }
    // Having some method is not enough, it must be the chosen one: a user with only a UPI id is
    // stopped here while isUpiPanelRequest is false.
    if (isUpiPanelRequest ? !hasUpi : !hasBank) {
        Popup::ShowWarning("Select withdraw method!");
        return;
    }
    LoadingIndicator::StaticInstance()->AddProccess(kProcess, kHidden);
    gs::Params params;
    // The amount goes out as typed, with its decimals; `whole` serves only the check above.
    params.SetBool("isUpi", isUpiPanelRequest).SetDouble("amount", *amount).SetUtfString("rid", NewRequestId());
    ServerLink::SendExtensionRequest(kWithdraw, params);
}

// The fields are sent without a check here; the server's answer decides and HandleAddUpiId shows
// its message.
void Withdraw::AddUpiId() {
    LoadingIndicator::StaticInstance()->AddProccess(kProcess, kHidden);
    gs::Params params;
    params.SetUtfString("uId", TextOf(upiIdText)).SetUtfString("uN", TextOf(upiHolderNameText));
    ServerLink::SendExtensionRequest(kAddUpi, params);
}

void Withdraw::AddBank() {
    // The confirmation must repeat the number when it is filled in; a typo there costs a payout.
    const std::string confirm = TextOf(confirmAccoutNumText);
    // An empty confirmation passes. The check comes before the indicator is shown, so a mismatch
    // leaves the form ready to correct.
    if (!confirm.empty() && confirm != TextOf(accoutNumText)) {
        Popup::ShowWarning("Account numbers do not match");
        return;
    }
    LoadingIndicator::StaticInstance()->AddProccess(kProcess, kHidden);
    gs::Params params;
    params.SetUtfString("bac", TextOf(accoutNumText))
        .SetUtfString("uN", TextOf(holderNameText))
        .SetUtfString("ifsc", TextOf(IFSCCodeText));
    ServerLink::SendExtensionRequest(kAddBank, params);
}

// ---- Events and answers ----

void Withdraw::UpdateData() {
    // A figure can appear in several places on the screen, so each goes to a whole list of views.
    // The fees are shown with two decimals.
    ShowAll(withdrawalFeeAboveText, util::FormatFixed(UserStats::withdrawalCommissionAboveThousand, 2));
    ShowAll(withdrawalFeeText, util::FormatFixed(UserStats::withdrawalCommission, 2));
    ShowAll(minWithdrawalText, std::to_string(UserStats::minWithdraw));
    ShowAll(maxWithdrawalText, std::to_string(UserStats::maxWithdraw));
}

// For each method either its details or its "add" button is shown, never both. The texts are
// written only when the method exists; otherwise the object that holds them is hidden. Without
// user details the views stay as they are.
void Withdraw::OnUserUpdate() {
    const auto& user = UserStats::userDetail;
    if (!user) return;
    const WithdrawBankUtil& upi = user->userUpiDetail;
    const bool hasUpi = upi.HasUpi();
    if (hasUpi) {
        Show(userUpiId, upi.vpa);
        Show(userUpiUsername, upi.vpaHolderName);
    }
    if (upiObject) upiObject->SetActive(hasUpi);
    if (addUpiButtonObject) addUpiButtonObject->SetActive(!hasUpi);

    const WithdrawBankUtil& bank = user->userBankDetail;
    const bool hasBank = bank.HasBank();
    if (hasBank) {
        Show(userbankAccount, bank.accountNumber);
        Show(userbankIFSCode, bank.ifscCode);
        Show(userbankName, bank.bankHolderName);
    }
    if (bankObject) bankObject->SetActive(hasBank);
    if (addBankButtonObject) addBankButtonObject->SetActive(!hasBank);
}

// ServerLink's event also brings answers to other requests; a command not named here is ignored.
void Withdraw::OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params, const gs::RoomPtr&) {
    if (cmd == kWithdraw) {
        HandleWithdrawal(params);
    } else if (cmd == kTdsInfo) {
        HandleTdsDedcution(params);
    } else if (cmd == kAddUpi) {
        HandleAddUpiId(params);
    } else if (cmd == kAddBank) {
        HandleAddBank(params);
    }
}

void Withdraw::HandleWithdrawal(const gs::Params& params) {
    LoadingIndicator::StaticInstance()->RemoveProccess(kProcess);
    // The server's message is shown for success and failure alike. After a failure the panel stays
    // open with the typed amount, so the user can try again.
    Popup::ShowWarning(Message(params));
    if (!Succeeded(params)) return;
    if (withdrawPanel) withdrawPanel->Deactivate();
    for (engine::InputField* field : {upiIdText, upiHolderNameText, accoutNumText, IFSCCodeText, holderNameText})
        Clear(field);
    Clear(amountText);
}

// On success the panel closes and a fixed text is shown; on failure the panel stays open with its
// fields and the server's message explains why. The new id itself is not drawn here: that happens
// in OnUserUpdate when the player data changes.
void Withdraw::HandleAddUpiId(const gs::Params& params) {
    LoadingIndicator::StaticInstance()->AutoRemoveLoader();
    if (Succeeded(params)) {
        if (upiPanel) upiPanel->Deactivate();
        Popup::Show("Update", "Upi Verification successful!", "OK", [] { Popup::Dismiss(); });
        return;
    }
    Popup::Show("Update", Message(params), "OK", [] { Popup::Dismiss(); });
}

// Works as HandleAddUpiId does, for the bank panel; the account views likewise wait for
// OnUserUpdate.
void Withdraw::HandleAddBank(const gs::Params& params) {
    LoadingIndicator::StaticInstance()->AutoRemoveLoader();
    if (Succeeded(params)) {
        if (bankPanel) bankPanel->Deactivate();
        Popup::Show("Update", "Bank Verification successful!", "OK", [] { Popup::Dismiss(); });
        return;
    }
    Popup::Show("Update", Message(params), "OK", [] { Popup::Dismiss(); });
}

void Withdraw::HandleTdsDedcution(const gs::Params& params) {
    LoadTdsData data;
    // A missing "d" becomes empty text, which is not a JSON object, so the old rows stay and the
    // panel is not opened.
    if (!LoadTdsData::FromText(params.GetUtfString("d").ValueOr(""), &data)) {
        engine::Log::Warning("tds summary: \"d\" is not a JSON object");
        return;
    }
    if (tdsInfoParent) {
        // Collected first: outside a frame a destruction happens at once and shifts the children.
        std::vector<engine::GameObject*> old;
        // Child 0 is kept; the rows of the previous answer start at 1. Without this removal each
        // request would add five more rows below the old ones.
        for (std::size_t i = 1; i < tdsInfoParent->childCount(); ++i) old.push_back(tdsInfoParent->GetChild(i));
        for (engine::GameObject* row : old) engine::Destroy(row);
    }
    if (tdsInfoParent && tdsInfoTemplate) {
        // The order here is the order on the screen, since the rows are created one after another
        // under the same parent.
        const std::pair<const char*, double> rows[] = {{"TDS Paid", data.tdsPaid},
                                                       {"TDS Liability", data.tdsLiability},
                                                       {"Total Deposit", data.totalDeposit},
                                                       {"Total Withdraw", data.totalWithdraw},
                                                       {"Withdraw without TDS", data.withdrawableAmount}};
        for (const auto& [label, value] : rows) {
            engine::GameObject* row =
                engine::Engine::Current()->Instantiate(*tdsInfoTemplate->gameObject(), tdsInfoParent);
            // Activated explicitly, so the row shows even when the template's own object is
            // inactive.
            row->SetActive(true);
            auto* item = row->GetComponent<TdsInfoItem>();
            item->SetKey(label);
            item->SetValue(util::PlainNumberText(value));
        }
    }
    // Comes last, so that the panel opens with the new rows already in place.
    if (tdsInfoPanel) tdsInfoPanel->Activate();
}
