#pragma once

// The checks and figures of identity verification and withdrawals, as pure functions: which Aadhaar, PAN,
// UPI and bank details are well formed, and what a withdrawal costs (the fee and the tax deducted at
// source). Money is integer paise; rates are basis points (1% = 100).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/Settings.h"

namespace server::zone {

// Twelve digits, the first neither 0 nor 1, the last the Verhoeff check digit of the others.
bool ValidAadhaar(std::string_view number);
// Five letters, four digits and a letter, upper case, the fourth letter 'P' (the card of a person).
bool ValidPan(std::string_view pan);
// A person's PAN carries the initial of the surname (the name's last word) as its fifth letter.
bool PanMatchesName(std::string_view pan, std::string_view name);
// 2 to 80 characters of letters, spaces, dots and apostrophes, with a letter among them.
bool ValidHolderName(std::string_view name);
// "name@bank": 2 to 256 letters, digits, '.', '-' or '_', then '@' and 2 to 64 letters.
bool ValidUpiId(std::string_view id);
// 9 to 18 digits.
bool ValidAccountNumber(std::string_view number);
// Four letters, '0', then six letters or digits, upper case ("SBIN0001234").
bool ValidIfsc(std::string_view ifsc);

// Without leading and trailing blanks; UpperAscii changes only a to z.
std::string Trimmed(std::string_view text);
std::string UpperAscii(std::string_view text);
// "XXXX XXXX 1234" style masks for messages and records: all but the last four characters hidden.
std::string MaskTail(std::string_view text);
// A payout destination for messages: a UPI id keeps its handle and hides the name ("XXXXXXX@okbank"); any
// other number is masked by MaskTail.
std::string MaskPayoutDestination(std::string_view destination);

struct WithdrawalRates {
    int64_t feeBasisPoints = 0;       // up to and including the threshold
    int64_t feeAboveBasisPoints = 0;  // strictly above the threshold
    int64_t tdsBasisPoints = 0;       // on net winnings
    int64_t feeThresholdPaise = 100000;
};
WithdrawalRates RatesOf(const Settings& settings);

// What the user has moved in and out so far (gross withdrawals), for the tax on net winnings.
struct TaxHistory {
    int64_t depositedPaise = 0;
    int64_t withdrawnPaise = 0;
};

struct WithdrawalFigures {
    int64_t amount = 0;  // taken from the winnings
    int64_t fee = 0;
    int64_t tds = 0;
    int64_t payout = 0;  // sent to the user: amount - fee - tds
};

// The fee on an amount: the rate of its band, rounded half up to the paisa.
int64_t FeeOf(int64_t amountPaise, const WithdrawalRates& rates);
// The tax on the part of the amount that is net winnings: withdrawals beyond what was deposited, counting
// earlier withdrawals first. Rounded half up to the paisa.
int64_t TdsOf(int64_t amountPaise, const TaxHistory& history, const WithdrawalRates& rates);
WithdrawalFigures FiguresOf(int64_t amountPaise, const TaxHistory& history, const WithdrawalRates& rates);
// How much may be withdrawn before tax applies: what was deposited and not yet withdrawn.
int64_t TaxFreePaise(const TaxHistory& history);

// A rupee amount as whole paise: positive, finite, at most two decimals and below 10^9 rupees.
std::optional<int64_t> PaiseOf(double rupees);

}  // namespace server::zone
