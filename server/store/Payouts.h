#pragma once

// A user's identity verification, saved payout destinations and withdrawals. A withdrawal is one SQLite
// transaction: the repeat check, the verification, the destination, the balance and the ledger movement
// (winnings out; payout to the gateway, fee to commission, tax to the TDS account) stand or fall together.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "server/store/Store.h"

namespace server::store {

struct KycState {
    bool aadhaarVerified = false;
    std::string aadhaarLast4;
    bool panVerified = false;
    std::string panNumber;
    std::string panName;
    bool Verified() const { return aadhaarVerified || panVerified; }
};

// One saved destination; the unused fields of its kind stay empty.
struct PayoutMethod {
    std::string beneId;
    std::string vpa;
    std::string accountNumber;
    std::string ifsc;
    std::string holderName;
    int64_t savedAt = 0;
    bool Exists() const { return !beneId.empty(); }
};

struct PayoutMethods {
    PayoutMethod upi;
    PayoutMethod bank;
};

DbResult<KycState> LoadKyc(Store& store, int64_t account);
DbResult<void> MarkAadhaarVerified(Store& store, int64_t account, std::string_view last4, int64_t now);
DbResult<void> MarkPanVerified(Store& store, int64_t account, std::string_view pan, std::string_view name, int64_t now);

DbResult<PayoutMethods> LoadPayoutMethods(Store& store, int64_t account);
// Saves (replacing the account's earlier one) a UPI id or a bank account under a new beneficiary id.
DbResult<void> SaveUpi(Store& store, int64_t account, std::string_view vpa, std::string_view holder, int64_t now);
DbResult<void> SaveBank(Store& store, int64_t account, std::string_view accountNumber, std::string_view ifsc,
                        std::string_view holder, int64_t now);

// Paise moved by the user so far: deposits in, gross withdrawals out, and the tax withheld.
struct WithdrawalTotals {
    int64_t deposited = 0;
    int64_t withdrawn = 0;
    int64_t tdsPaid = 0;
};
DbResult<WithdrawalTotals> WithdrawalTotalsOf(Store& store, int64_t account);

enum class WithdrawalMethod : uint8_t { Upi, Bank };

struct WithdrawalOrder {
    int64_t account = 0;
    std::string requestId;  // the client's id of this request; a second request with it pays nothing
    WithdrawalMethod method = WithdrawalMethod::Upi;
    int64_t amount = 0;  // paise taken from the winnings
    int64_t fee = 0;
    int64_t tds = 0;
};

enum class WithdrawalStatus : uint8_t { Paid, Repeated, NotVerified, NoMethod, Insufficient, TooSmall, Failed };

struct WithdrawalResult {
    WithdrawalStatus status = WithdrawalStatus::Failed;
    int64_t amount = 0, fee = 0, tds = 0, payout = 0;  // of the paid (or the earlier, repeated) withdrawal
    std::string destination;                           // the UPI id or account number it went to
    int64_t withdrawalId = 0;
};

// Sets the order's fee and tax from the user's totals, read inside the withdrawal's transaction.
using FigureFn = std::function<void(const WithdrawalTotals& totals, WithdrawalOrder& order)>;
// Pays the order out of the winnings, unless its request id was paid before (Repeated, with the earlier
// figures), the user is not verified, no destination of its method is saved, the winnings are short, or
// nothing would be left to pay after the fee and tax (TooSmall).
WithdrawalResult Withdraw(Store& store, WithdrawalOrder order, const FigureFn& figures, int64_t now);

}  // namespace server::store
