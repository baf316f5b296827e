/*
 * Checks identity and payout details, masks them for display, and works out what a withdrawal
 * costs. The functions keep no state and depend only on their arguments. The validators neither
 * trim nor change case, so text must be cleaned before it reaches them, for instance with Trimmed
 * and UpperAscii. Money is integer paise and rates are basis points: RatesOf converts the settings
 * once, and FiguresOf joins the fee and the tax into one set of figures.
 */
#include "server/zone/WalletRules.h"

#include <algorithm>
#include <cmath>

namespace server::zone {

namespace {

// Plain range tests, unlike the <cctype> functions, do not depend on the locale and accept
// negative char values.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLetter(char c) { return IsUpper(c) || (c >= 'a' && c <= 'z'); }

bool AllOf(std::string_view text, bool (*test)(char)) { return std::all_of(text.begin(), text.end(), test); }

// The Verhoeff scheme: the dihedral group D5's multiplication and the position permutation.
constexpr int kMultiply[10][10] = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 0, 6, 7, 8, 9, 5},
                                   {2, 3, 4, 0, 1, 7, 8, 9, 5, 6}, {3, 4, 0, 1, 2, 8, 9, 5, 6, 7},
                                   {4, 0, 1, 2, 3, 9, 5, 6, 7, 8}, {5, 9, 8, 7, 6, 0, 4, 3, 2, 1},
                                   {6, 5, 9, 8, 7, 1, 0, 4, 3, 2}, {7, 6, 5, 9, 8, 2, 1, 0, 4, 3},
                                   {8, 7, 6, 5, 9, 3, 2, 1, 0, 4}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}};
constexpr int kPermute[8][10] = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 5, 7, 6, 2, 8, 3, 0, 9, 4},
                                 {5, 8, 0, 3, 7, 9, 6, 1, 4, 2}, {8, 9, 1, 6, 0, 4, 3, 5, 2, 7},
                                 {9, 4, 5, 3, 1, 2, 8, 7, 6, 0}, {4, 2, 8, 6, 5, 7, 3, 9, 0, 1},
                                 {2, 7, 9, 3, 8, 0, 6, 4, 1, 5}, {7, 0, 4, 6, 9, 1, 3, 2, 5, 8}};

// Runs from the last digit, the check digit, to the first; the number is valid when the running
// product ends at 0. For "2363" it goes 3, 1, 4, 0. The text must be digits only, because each
// character becomes a table index.
bool VerhoeffValid(std::string_view digits) {
    int check = 0;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        const int digit = digits[n - 1 - i] - '0';
        check = kMultiply[check][kPermute[i % 8][digit]];
    }
    return check == 0;
}

// Adding 5000, half the divisor, rounds halves up for amounts of zero or more: 12345 paise at 250
// basis points is 308.625 and gives 309.
int64_t RoundedShare(int64_t paise, int64_t basisPoints) { return (paise * basisPoints + 5000) / 10000; }

// Rounds because the product can fall just short: 1.15 * 100.0 is slightly below 115 as a double,
// and a cast would give 114.
int64_t BasisPoints(double percent) { return std::llround(percent * 100.0); }

}  // namespace

std::string Trimmed(std::string_view text) {
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return "";
    const size_t end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// "123456789" becomes "XXXXX6789". Four characters or fewer come back as they are; the unsigned
// size() - 4 would wrap for anything shorter.
std::string MaskTail(std::string_view text) {
    if (text.size() <= 4) return std::string(text);
    return std::string(text.size() - 4, 'X') + std::string(text.substr(text.size() - 4));
}

// A destination with "@" keeps everything from the "@" on, so "name@bank" becomes "XXXX@bank";
// others are masked as account numbers.
std::string MaskPayoutDestination(std::string_view destination) {
    const size_t at = destination.find('@');
    if (at == std::string_view::npos) return MaskTail(destination);
    return std::string(at, 'X') + std::string(destination.substr(at));
}

// The order matters: VerhoeffValid may only see digits, and && stops before it otherwise.
bool ValidAadhaar(std::string_view number) {
    return number.size() == 12 && AllOf(number, IsDigit) && number[0] != '0' && number[0] != '1' &&
           VerhoeffValid(number);
}

// The length test comes first and keeps the later positions in range. The fourth letter 'P' marks
// a PAN of an individual; "ABCPD1234E" has the right shape.
bool ValidPan(std::string_view pan) {
    return pan.size() == 10 && AllOf(pan.substr(0, 5), IsUpper) && AllOf(pan.substr(5, 4), IsDigit) &&
           IsUpper(pan[9]) && pan[3] == 'P';
}

// Compares the PAN's fifth character with the initial of the name's last word: "jane doe" gives
// 'D', which fits "ABCPD1234E". A single word uses its own first letter. Trimming ensures that a
// character follows the last space. The PAN itself must already be upper case.
bool PanMatchesName(std::string_view pan, std::string_view name) {
    const std::string clean = UpperAscii(Trimmed(name));
    if (pan.size() < 5 || clean.empty()) return false;
    const size_t space = clean.find_last_of(' ');
    const char initial = clean[space == std::string::npos ? 0 : space + 1];
    return initial == pan[4];
}

bool ValidHolderName(std::string_view name) {
    if (name.size() < 2 || name.size() > 80) return false;
    bool letter = false;
    for (char c : name) {
        if (IsLetter(c)) {
            letter = true;
        } else if (c != ' ' && c != '.' && c != '\'') {
            return false;
        }
    }
    return letter;
}

bool ValidUpiId(std::string_view id) {
    const size_t at = id.find('@');
    if (at == std::string_view::npos) return false;
    const std::string_view user = id.substr(0, at);
    const std::string_view handle = id.substr(at + 1);
    const bool userOk = user.size() >= 2 && user.size() <= 256 && std::all_of(user.begin(), user.end(), [](char c) {
                            return IsLetter(c) || IsDigit(c) || c == '.' || c == '-' || c == '_';
                        });
    return userOk && handle.size() >= 2 && handle.size() <= 64 && AllOf(handle, IsLetter);
}

bool ValidAccountNumber(std::string_view number) {
    return number.size() >= 9 && number.size() <= 18 && AllOf(number, IsDigit);
}

bool ValidIfsc(std::string_view ifsc) {
    return ifsc.size() == 11 && AllOf(ifsc.substr(0, 4), IsUpper) && ifsc[4] == '0' &&
           std::all_of(ifsc.begin() + 5, ifsc.end(), [](char c) { return IsUpper(c) || IsDigit(c); });
}

// feeThresholdPaise is not set from the settings here; it keeps the value WithdrawalRates starts
// with.
WithdrawalRates RatesOf(const Settings& settings) {
    WithdrawalRates rates;
    rates.feeBasisPoints = BasisPoints(settings.withdrawalCommission);
    rates.feeAboveBasisPoints = BasisPoints(settings.withdrawalCommissionAbove);
    rates.tdsBasisPoints = BasisPoints(settings.tdsPercent);
    return rates;
}

// An amount exactly at the threshold still pays the lower band's rate. Above it, the other rate
// applies to the whole amount, not just the excess.
int64_t FeeOf(int64_t amountPaise, const WithdrawalRates& rates) {
    const int64_t rate = amountPaise > rates.feeThresholdPaise ? rates.feeAboveBasisPoints : rates.feeBasisPoints;
    return RoundedShare(amountPaise, rate);
}

// Taxes only the growth in net winnings that this withdrawal causes. With 100000 paise deposited
// and 80000 withdrawn, taking 50000 moves the net from 0 to 30000, so 30000 is taxed. Clamping at
// 0 keeps withdrawals that only return deposits free of tax.
int64_t TdsOf(int64_t amountPaise, const TaxHistory& history, const WithdrawalRates& rates) {
    const int64_t before = std::max<int64_t>(0, history.withdrawnPaise - history.depositedPaise);
    const int64_t after = std::max<int64_t>(0, history.withdrawnPaise + amountPaise - history.depositedPaise);
    return RoundedShare(after - before, rates.tdsBasisPoints);
}

// Fee and tax are both taken on the full amount, and the payout is what remains, so the three
// parts add up exactly despite rounding.
WithdrawalFigures FiguresOf(int64_t amountPaise, const TaxHistory& history, const WithdrawalRates& rates) {
    WithdrawalFigures f;
    f.amount = amountPaise;
    f.fee = FeeOf(amountPaise, rates);
    f.tds = TdsOf(amountPaise, history, rates);
    f.payout = amountPaise - f.fee - f.tds;
    return f;
}

// The mirror of TdsOf: up to this amount its net stays at 0. With 100000 deposited and 80000
// withdrawn it is 20000.
int64_t TaxFreePaise(const TaxHistory& history) {
    return std::max<int64_t>(0, history.depositedPaise - history.withdrawnPaise);
}

// The upper bound keeps the cast within int64_t. The small tolerance absorbs binary error, so
// 19.99 gives 1999, while 10.005 is half a paisa off and is rejected.
std::optional<int64_t> PaiseOf(double rupees) {
    if (!std::isfinite(rupees) || rupees <= 0 || rupees >= 1e9) return std::nullopt;
    const double paise = rupees * 100.0;
    const double whole = std::round(paise);
    if (std::fabs(paise - whole) > 1e-3) return std::nullopt;
    return static_cast<int64_t>(whole);
}

}  // namespace server::zone
