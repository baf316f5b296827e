/*
 * Keeps identity checks and payout destinations per account, and turns winnings into recorded
 * withdrawals. Tax id numbers, UPI ids and account numbers are sealed with the store's cipher
 * before they are written and opened when loaded. A withdrawal reads the verification, the saved
 * destination and the running totals through the same loaders that other callers use, then posts
 * one ledger movement and writes one row, both in a single transaction. That row later answers
 * repeated requests and supplies the tax total.
 */
#include "server/store/Payouts.h"

#include "server/store/Crypto.h"

namespace server::store {

namespace {

// Both words are stored in the database, as the kind of a saved method and the method of a
// withdrawal, so changing one would cut off the rows already written.
constexpr std::string_view kUpiKind = "upi";
constexpr std::string_view kBankKind = "bank";

std::string_view KindOf(WithdrawalMethod method) { return method == WithdrawalMethod::Upi ? kUpiKind : kBankKind; }

// The row of the account in kyc, created empty when missing.
DbResult<void> EnsureKycRow(Database& db, int64_t account) {
    // OR IGNORE leaves an existing row alone, so a verification recorded earlier is not reset.
    auto insert = db.Prepare("INSERT OR IGNORE INTO kyc(account_id) VALUES(?1)");
    if (!insert) return gs::MakeUnexpected(insert.Error());
    return insert->Bind(1, account).Run();
}

// There is one row per account and kind: saving a bank account replaces the earlier bank account
// and leaves the UPI id as it was.
DbResult<void> SaveMethod(Store& store, int64_t account, std::string_view kind, std::string_view vpa,
                          std::string_view accountNumber, std::string_view ifsc, std::string_view holder, int64_t now) {
    auto save = store.Db().Prepare(
        "INSERT INTO payout_methods(account_id, kind, bene_id, vpa, account_number, ifsc, holder_name, saved_at) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(account_id, kind) DO UPDATE SET "
        "bene_id = excluded.bene_id, vpa = excluded.vpa, account_number = excluded.account_number, "
        "ifsc = excluded.ifsc, holder_name = excluded.holder_name, saved_at = excluded.saved_at");
    if (!save) return gs::MakeUnexpected(save.Error());
    // Drawn anew on each save, even when the details are unchanged. It must not be empty, because
    // PayoutMethod::Exists goes by it.
    const std::string beneId = "BEN" + RandomDigits(12);
    return save->Bind(1, account)
        .Bind(2, kind)
        .Bind(3, beneId)
        .Bind(4, store.Cipher().Seal(vpa))
        .Bind(5, store.Cipher().Seal(accountNumber))
        .Bind(6, ifsc)
        .Bind(7, holder)
        .Bind(8, now)
        .Run();
}

// Relies on the default status of WithdrawalResult being Failed.
WithdrawalResult Failed() { return WithdrawalResult{}; }

WithdrawalResult WithStatus(WithdrawalStatus status) {
    WithdrawalResult r;
    r.status = status;
    return r;
}

}  // namespace

// An account without a row is no error: it yields the default state, which is unverified.
DbResult<KycState> LoadKyc(Store& store, int64_t account) {
    auto select = store.Db().Prepare(
        "SELECT aadhaar_verified, aadhaar_last4, pan_verified, pan_number, pan_name FROM kyc WHERE account_id = ?1");
    if (!select) return gs::MakeUnexpected(select.Error());
    select->Bind(1, account);
    auto row = select->Step();
    if (!row) return gs::MakeUnexpected(row.Error());
    KycState state;
    if (*row) {
        state.aadhaarVerified = select->Int(0) != 0;
        state.aadhaarLast4 = select->Text(1);
        state.panVerified = select->Int(2) != 0;
        state.panNumber = store.Cipher().OpenOrEmpty(select->Text(3));
        state.panName = select->Text(4);
    }
    return state;
}

DbResult<void> MarkAadhaarVerified(Store& store, int64_t account, std::string_view last4, int64_t now) {
    // The row has to exist first, since an UPDATE that matches no row succeeds without storing
    // anything.
    if (auto made = EnsureKycRow(store.Db(), account); !made) return made;
    auto update = store.Db().Prepare(
        "UPDATE kyc SET aadhaar_verified = 1, aadhaar_last4 = ?2, aadhaar_verified_at = ?3 WHERE account_id = ?1");
    if (!update) return gs::MakeUnexpected(update.Error());
    return update->Bind(1, account).Bind(2, last4).Bind(3, now).Run();
}

DbResult<void> MarkPanVerified(Store& store, int64_t account, std::string_view pan, std::string_view name,
                               int64_t now) {
    if (auto made = EnsureKycRow(store.Db(), account); !made) return made;
    // Touches only the PAN columns, so an Aadhaar verification stays; either of the two is enough
    // for KycState::Verified.
    auto update = store.Db().Prepare(
        "UPDATE kyc SET pan_verified = 1, pan_number = ?2, pan_name = ?3, pan_verified_at = ?4 "
        "WHERE account_id = ?1");
    if (!update) return gs::MakeUnexpected(update.Error());
    return update->Bind(1, account).Bind(2, store.Cipher().Seal(pan)).Bind(3, name).Bind(4, now).Run();
}

DbResult<PayoutMethods> LoadPayoutMethods(Store& store, int64_t account) {
    auto select = store.Db().Prepare(
        "SELECT kind, bene_id, vpa, account_number, ifsc, holder_name, saved_at FROM payout_methods "
        "WHERE account_id = ?1");
    if (!select) return gs::MakeUnexpected(select.Error());
    select->Bind(1, account);
    PayoutMethods methods;
    for (;;) {
        auto row = select->Step();
        if (!row) return gs::MakeUnexpected(row.Error());
        if (!*row) break;
        // Any kind other than "upi" fills the bank entry. A kind with no row keeps its empty
        // beneficiary id and so does not exist.
        PayoutMethod& m = select->Text(0) == kUpiKind ? methods.upi : methods.bank;
        m.beneId = select->Text(1);
        m.vpa = store.Cipher().OpenOrEmpty(select->Text(2));
        m.accountNumber = store.Cipher().OpenOrEmpty(select->Text(3));
        m.ifsc = select->Text(4);
        m.holderName = select->Text(5);
        m.savedAt = select->Int(6);
    }
    return methods;
}

DbResult<void> SaveUpi(Store& store, int64_t account, std::string_view vpa, std::string_view holder, int64_t now) {
    return SaveMethod(store, account, kUpiKind, vpa, "", "", holder, now);
}

DbResult<void> SaveBank(Store& store, int64_t account, std::string_view accountNumber, std::string_view ifsc,
                        std::string_view holder, int64_t now) {
    return SaveMethod(store, account, kBankKind, "", accountNumber, ifsc, holder, now);
}

// Deposits and withdrawals come from the ledger, the tax from the withdrawals table, because a
// withdrawal's tax leg is booked to owner 0 and not to the user.
DbResult<WithdrawalTotals> WithdrawalTotalsOf(Store& store, int64_t account) {
    auto totals = store.Money().TotalsOf(account);
    if (!totals) return gs::MakeUnexpected(totals.Error());
    // SUM over no rows is NULL, which COALESCE turns into 0 for a user's first withdrawal.
    auto tds = store.Db().Prepare("SELECT COALESCE(SUM(tds), 0) FROM withdrawals WHERE account_id = ?1");
    if (!tds) return gs::MakeUnexpected(tds.Error());
    tds->Bind(1, account);
    auto row = tds->Step();
    if (!row) return gs::MakeUnexpected(row.Error());
    WithdrawalTotals t;
    t.deposited = (*totals)[static_cast<size_t>(TxnKind::Deposit)];
    // Withdrawals leave the account as negative amounts, so a ledger total of -1000 is reported as
    // 1000 withdrawn. This is the gross amount, before fee and tax.
    t.withdrawn = -(*totals)[static_cast<size_t>(TxnKind::Withdrawal)];
    t.tdsPaid = *row ? tds->Int(0) : 0;
    return t;
}

// Takes the order by value because the figures callback writes the fee and tax into it. Each
// refusal returns before the commit.
WithdrawalResult Withdraw(Store& store, WithdrawalOrder order, const FigureFn& figures, int64_t now) {
    Database& db = store.Db();
    Transaction txn(db);
    if (!txn.Began()) return Failed();

    // Runs before the other checks so that a retry gets its earlier answer even if the balance or
    // saved method has changed since. Request ids count per account. A refused attempt leaves no
    // row, so its id can be used again.
    auto earlier = db.Prepare(
        "SELECT id, amount, fee, tds, payout, destination FROM withdrawals WHERE account_id = ?1 AND request_id = ?2");
    if (!earlier) return Failed();
    earlier->Bind(1, order.account).Bind(2, order.requestId);
    auto found = earlier->Step();
    if (!found) return Failed();
    if (*found) {
        WithdrawalResult r = WithStatus(WithdrawalStatus::Repeated);
        // The figures are those of the stored withdrawal; an amount in the repeated order is
        // ignored.
        r.withdrawalId = earlier->Int(0);
        r.amount = earlier->Int(1);
        r.fee = earlier->Int(2);
        r.tds = earlier->Int(3);
        r.payout = earlier->Int(4);
        r.destination = store.Cipher().OpenOrEmpty(earlier->Text(5));
        return r;
    }

    auto kyc = LoadKyc(store, order.account);
    if (!kyc) return Failed();
    if (!kyc->Verified()) return WithStatus(WithdrawalStatus::NotVerified);
    auto methods = LoadPayoutMethods(store, order.account);
    if (!methods) return Failed();
    const PayoutMethod& method = order.method == WithdrawalMethod::Upi ? methods->upi : methods->bank;
    if (!method.Exists()) return WithStatus(WithdrawalStatus::NoMethod);
    const std::string destination = order.method == WithdrawalMethod::Upi ? method.vpa : method.accountNumber;

    auto winnings = store.Money().BalanceOf(order.account, Purse::Winnings);
    if (!winnings) return Failed();
    // The winnings must cover the gross amount; fee and tax are taken out of it, not added on top.
    if (*winnings < order.amount) return WithStatus(WithdrawalStatus::Insufficient);
    auto totals = WithdrawalTotalsOf(store, order.account);
    if (!totals) return Failed();
    // The totals do not yet include this withdrawal, so the callback has to add the order's amount
    // itself where its rule needs it.
    figures(*totals, order);
    const int64_t payout = order.amount - order.fee - order.tds;
    // A negative fee or tax would pay out more than was taken: 1000 with a fee of -50 would give
    // 1050.
    if (order.fee < 0 || order.tds < 0) return Failed();
    // With fee and tax known not to be negative, this also turns away orders whose amount is zero
    // or below.
    if (payout <= 0) return WithStatus(WithdrawalStatus::TooSmall);

    Movement movement;
    movement.kind = TxnKind::Withdrawal;
    movement.account = order.account;
    movement.orderId = "WD" + RandomDigits(12);
    // The legs sum to zero: an amount of 1000 with fee 20 and tax 300 gives -1000, +680, +20 and
    // +300. Zero fee or tax adds no leg.
    movement.legs = {Leg{order.account, Purse::Winnings, -order.amount}, Leg{0, Purse::Gateway, payout}};
    if (order.fee > 0) movement.legs.push_back(Leg{0, Purse::Commission, order.fee});
    if (order.tds > 0) movement.legs.push_back(Leg{0, Purse::Tds, order.tds});
    auto posted = store.Money().Post(movement, now);
    if (!posted) {
        // The ledger may still find the balance short, which the user sees as the same status as
        // the check above.
        return WithStatus(posted.Error() == PostError::Insufficient ? WithdrawalStatus::Insufficient
                                                                    : WithdrawalStatus::Failed);
    }
    // Stores what later calls depend on: the request id for the repeat check, the tax for the
    // totals, and the destination as it was now, even if the saved method is replaced afterwards.
    auto record = db.Prepare(
        "INSERT INTO withdrawals(account_id, request_id, method, destination, amount, fee, tds, payout, txn, "
        "created_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    if (!record) return Failed();
    auto saved = record->Bind(1, order.account)
                     .Bind(2, order.requestId)
                     .Bind(3, KindOf(order.method))
                     .Bind(4, store.Cipher().Seal(destination))
                     .Bind(5, order.amount)
                     .Bind(6, order.fee)
                     .Bind(7, order.tds)
                     .Bind(8, payout)
                     .Bind(9, *posted)
                     .Bind(10, now)
                     .Run();
    if (!saved) return Failed();
    // Read straight after the insert, before another one on this connection can change it.
    const int64_t id = db.LastInsertId();
    // Paid is reported only once the commit has succeeded.
    if (!txn.Commit()) return Failed();
    WithdrawalResult r = WithStatus(WithdrawalStatus::Paid);
    r.withdrawalId = id;
    r.amount = order.amount;
    r.fee = order.fee;
    r.tds = order.tds;
    r.payout = payout;
    r.destination = destination;
    return r;
}

}  // namespace server::store
