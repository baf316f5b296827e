/*
 * Adds up an account's money movements and withdrawals over one financial year. The year's two
 * bounds are worked out once, at a fixed offset from UTC, and both queries use them as a half-open
 * range: a moment equal to the end belongs to the next year. Amounts stay in whole paise
 * throughout.
 */
#include "server/store/TaxStatement.h"

#include <ctime>

#include "server/store/Ledger.h"

namespace server::store {

namespace {

// Unix seconds of 1 April `year`, 00:00 at the offset.
int64_t AprilFirst(int year, int utcOffsetMinutes) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = 3;
    parts.tm_mday = 1;
    // timegm reads the fields as UTC whatever the machine's time zone, and the offset then moves
    // the result to local midnight. At 330 minutes that is 19800 seconds earlier, 18:30 UTC on 31
    // March.
    return static_cast<int64_t>(timegm(&parts)) - int64_t{utcOffsetMinutes} * 60;
}

}  // namespace

int FinancialYearOf(int64_t unixSeconds, int utcOffsetMinutes) {
    // Shifting the moment first makes the UTC fields of gmtime_r read as local time. Months count
    // from 0, so 3 is April: at 330 minutes, 31 March 2024 18:30 UTC gives 2024, and one second
    // earlier gives 2023.
    const std::time_t local = static_cast<std::time_t>(unixSeconds + int64_t{utcOffsetMinutes} * 60);
    std::tm parts{};
    gmtime_r(&local, &parts);
    const int year = parts.tm_year + 1900;
    return parts.tm_mon >= 3 ? year : year - 1;
}

DbResult<TaxYear> TaxStatementOf(Store& store, int64_t account, int startYear, int utcOffsetMinutes) {
    TaxYear t;
    t.startYear = startYear;
    t.from = AprilFirst(startYear, utcOffsetMinutes);
    t.until = AprilFirst(startYear + 1, utcOffsetMinutes);
    Database& db = store.Db();
    // Both purses are summed together, so money moved from one to the other within a transaction
    // cancels out.
    auto sums = db.Prepare(
        "SELECT t.kind, COALESCE(SUM(e.amount), 0) FROM ledger_txns t JOIN ledger_entries e ON e.txn = t.id "
        "JOIN ledger_accounts a ON a.id = e.ledger_account WHERE a.owner = ?1 AND a.purse IN ('deposit', 'winnings') "
        "AND t.created_at >= ?2 AND t.created_at < ?3 GROUP BY t.kind");
    if (!sums) return gs::MakeUnexpected(sums.Error());
    sums->Bind(1, account).Bind(2, t.from).Bind(3, t.until);
    for (;;) {
        auto row = sums->Step();
        if (!row) return gs::MakeUnexpected(row.Error());
        if (!*row) break;
        const std::string kind = sums->Text(0);
        const int64_t paise = sums->Int(1);
        // Amounts are signed from the account's side, so outgoing kinds are subtracted to become
        // positive. An entry of -500 and a refund of 200 leave fees of 500 - 200 = 300.
        if (kind == TxnKindName(TxnKind::Deposit)) t.depositedPaise += paise;
        if (kind == TxnKindName(TxnKind::Withdrawal)) t.withdrawnPaise -= paise;
        if (kind == TxnKindName(TxnKind::GameWin)) t.prizesPaise += paise;
        if (kind == TxnKindName(TxnKind::GameEntry)) t.entryFeesPaise -= paise;
        if (kind == TxnKindName(TxnKind::GameRefund)) t.entryFeesPaise -= paise;
    }
    auto tds = db.Prepare(
        "SELECT COALESCE(SUM(tds), 0), COUNT(*) FROM withdrawals WHERE account_id = ?1 AND created_at >= ?2 "
        "AND created_at < ?3");
    if (!tds) return gs::MakeUnexpected(tds.Error());
    auto row = tds->Bind(1, account).Bind(2, t.from).Bind(3, t.until).Step();
    if (!row) return gs::MakeUnexpected(row.Error());
    if (*row) {
        t.tdsPaise = tds->Int(0);
        t.withdrawals = static_cast<int>(tds->Int(1));
    }
    // Prizes and fees play no part here: 3000 withdrawn against 5000 deposited gives 0, not -2000.
    t.netWinningsPaise = std::max<int64_t>(0, t.withdrawnPaise - t.depositedPaise);
    return t;
}

}  // namespace server::store
