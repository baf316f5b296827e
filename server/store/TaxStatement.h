#pragma once

// The yearly tax statement of an account for one financial year (1 April to 31 March, in the
// operator's time zone), from the ledger: deposits, withdrawals, prizes won, entry fees (less refunds),
// the net winnings as the withholding counts them (withdrawals less deposits, not below zero), and the
// TDS deducted from withdrawals in the year (which the operator pays to the government as it deducts).

#include <cstdint>

#include "server/store/Store.h"

namespace server::store {

struct TaxYear {
    int startYear = 0;   // the financial year startYear-(startYear+1)
    int64_t from = 0;    // unix seconds, 1 April startYear 00:00 local
    int64_t until = 0;   // 1 April startYear+1 00:00 local
    int64_t depositedPaise = 0;
    int64_t withdrawnPaise = 0;
    int64_t prizesPaise = 0;
    int64_t entryFeesPaise = 0;  // net of refunds
    int64_t netWinningsPaise = 0;
    int64_t tdsPaise = 0;
    int withdrawals = 0;
};

// The financial year (its first calendar year) of a moment.
int FinancialYearOf(int64_t unixSeconds, int utcOffsetMinutes);
DbResult<TaxYear> TaxStatementOf(Store& store, int64_t account, int startYear, int utcOffsetMinutes);

}  // namespace server::store
