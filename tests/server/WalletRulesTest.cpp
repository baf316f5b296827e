// The checks on identity and payout details and the figures of a withdrawal, as tables of cases.

#include <gtest/gtest.h>

#include <limits>

#include "server/zone/WalletRules.h"

namespace server::zone {
namespace {

// One row of a table: the input and the verdict the check must give. The text goes into a
// string_view through its terminating zero, so it must never be null.
struct Case {
    const char* text;
    bool valid;
};

// Takes a plain function pointer, so one helper serves every check of this shape. EXPECT lets the
// remaining rows run after a failure, and since all rows fail at the same source line, the quoted
// text is what tells them apart, the empty one included.
void ExpectAll(bool (*check)(std::string_view), std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(check(c.text), c.valid) << '"' << c.text << '"';
}

// The swapped row ends in 64 instead of 46. It has the same digits and the same sum as the valid
// number, so the check digit must depend on position as well.
TEST(WalletRulesTest, AadhaarNeedsTwelveDigitsNotStartingWithZeroOrOneAndItsCheckDigit) {
    ExpectAll(ValidAadhaar, {{"234123412346", true},
                             {"499182345674", true},
                             {"876543210988", true},
                             {"234123412345", false},   // wrong check digit
                             {"234123412364", false},   // two digits swapped
                             {"134123412346", false},   // starts with 1
                             {"034123412346", false},   // starts with 0
                             {"23412341234", false},    // eleven digits
                             {"2341234123466", false},  // thirteen
                             {"2341 2341 2346", false},
                             {"23412341234a", false},
                             {"", false}});
}

// The fourth letter tells the kind of holder, and only P passes here: ABCPE1234F is accepted and
// ABCCE1234F is not. The check doesn't fold case itself, so a caller must upper-case the text
// before asking.
TEST(WalletRulesTest, PanIsFiveLettersFourDigitsALetterOfAPerson) {
    ExpectAll(ValidPan, {{"ABCPE1234F", true},
                         {"ZZZPZ0000Z", true},
                         {"ABCCE1234F", false},  // a company's card
                         {"abcpe1234f", false},  // the server upper-cases first
                         {"ABCPE12345", false},
                         {"ABCP1234F", false},
                         {"ABCPE1234FG", false},
                         {"1BCPE1234F", false},
                         {"", false}});
}

// The fifth letter, E here, is compared with the first letter of the last word of the name. Outer
// spaces, case and middle initials don't matter, a single word counts as the surname, and an empty
// name matches nothing.
TEST(WalletRulesTest, PanCarriesTheSurnameInitialInItsFifthLetter) {
    EXPECT_TRUE(PanMatchesName("ABCPE1234F", "ASHA EAPEN"));
    EXPECT_TRUE(PanMatchesName("ABCPE1234F", "  asha k eapen "));
    EXPECT_TRUE(PanMatchesName("ABCPE1234F", "EAPEN"));
    EXPECT_FALSE(PanMatchesName("ABCPE1234F", "ASHA RAO"));
    EXPECT_FALSE(PanMatchesName("ABCPE1234F", ""));
}

TEST(WalletRulesTest, HolderNamesUpiIdsAccountNumbersAndIfscCodes) {
    ExpectAll(ValidHolderName, {{"Asha Rao", true},
                                {"D'Souza", true},
                                {"R. K. Nair", true},
                                {"A", false},
                                {"..", false},
                                {"Asha1", false},
                                {"", false},
                                {"Asha<script>", false}});
    // The part before the @ needs more than one character, so a@upi fails while a_b@ybl passes.
    // Dots are fine before the @ but not after it.
    ExpectAll(ValidUpiId, {{"asha.rao@okbank", true},
                           {"98765-43210@upi", true},
                           {"a_b@ybl", true},
                           {"asha@", false},
                           {"@upi", false},
                           {"a@upi", false},
                           {"asha@ok.bank", false},
                           {"asha rao@upi", false},
                           {"asha@@upi", false},
                           {"ashaupi", false}});
    // Both ends of the range are pinned: 9 and 18 digits pass, 8 and 19 fail.
    ExpectAll(ValidAccountNumber, {{"123456789", true},
                                   {"123456789012345678", true},
                                   {"12345678", false},
                                   {"1234567890123456789", false},
                                   {"12345678901a", false},
                                   {"", false}});
    // Four capital letters, a zero, then six letters or digits: HDFC, 0, ABC123.
    ExpectAll(ValidIfsc, {{"SBIN0001234", true},
                          {"HDFC0ABC123", true},
                          {"SBIN1001234", false},  // fifth character must be 0
                          {"sbin0001234", false},
                          {"SBI00001234", false},
                          {"SBIN000123", false},
                          {"SBIN00012345", false}});
}

// Rupees come in as a double, and 100.57 has no exact binary form, so the conversion must tolerate
// that tiny error and still give 10057. A real half paisa, as in 100.005, is refused rather than
// rounded. 2e9 is whole and finite but too large.
TEST(WalletRulesTest, AmountsAreWholePaise) {
    EXPECT_EQ(PaiseOf(100), 10000);
    EXPECT_EQ(PaiseOf(100.57), 10057);
    EXPECT_EQ(PaiseOf(0.01), 1);
    EXPECT_FALSE(PaiseOf(100.005));
    EXPECT_FALSE(PaiseOf(0));
    EXPECT_FALSE(PaiseOf(-5));
    EXPECT_FALSE(PaiseOf(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(PaiseOf(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(PaiseOf(2e9));
}

// Fee 1% up to ₹1000, 2% above; TDS 30% on net winnings.
TEST(WalletRulesTest, FeeFollowsTheBandOfTheAmountAndTdsOnlyTheNetWinnings) {
    // Rates are in hundredths of a percent and the band's edge is in paise: 100 is 1%, 3000 is
    // 30%, and 100000 is ₹1000.
    const WithdrawalRates rates{100, 200, 3000, 100000};
    struct Row {
        // All figures are in paise, and the history is what was deposited and then what was
        // withdrawn earlier. In each row the payout is the amount less fee and TDS, as in 50000 -
        // 500 - 15000 = 34500. The higher rate applies to the whole amount, not just the part
        // above the edge: 100001 pays 2000.
        int64_t amount;
        TaxHistory history;
        int64_t fee, tds, payout;
    };
    const Row rows[] = {
        // Nothing deposited: the whole amount is net winnings.
        {50000, {0, 0}, 500, 15000, 34500},
        // ₹1000 is still the lower band; a paisa above is not.
        {100000, {0, 0}, 1000, 30000, 69000},
        {100001, {0, 0}, 2000, 30000, 68001},
        // ₹800 deposited: of ₹1000, only ₹200 are net winnings.
        {100000, {80000, 0}, 1000, 6000, 93000},
        // Deposits already used up by earlier withdrawals: all of it is taxed.
        {20000, {80000, 90000}, 200, 6000, 13800},
        // Deposits cover it all: no tax.
        {30000, {80000, 10000}, 300, 0, 29700},
        // Half-paisa shares round up: 1% of ₹1.50 is 1.5 paise.
        {150, {150, 0}, 2, 0, 148},
    };
    for (const Row& r : rows) {
        const WithdrawalFigures f = FiguresOf(r.amount, r.history, rates);
        EXPECT_EQ(f.amount, r.amount);
        EXPECT_EQ(f.fee, r.fee) << r.amount;
        EXPECT_EQ(f.tds, r.tds) << r.amount;
        EXPECT_EQ(f.payout, r.payout) << r.amount;
    }
    // Deposits less earlier withdrawals, held at zero. A negative result would make the taxed part
    // larger than the withdrawal itself.
    EXPECT_EQ(TaxFreePaise({80000, 10000}), 70000);
    EXPECT_EQ(TaxFreePaise({80000, 90000}), 0);
}

TEST(WalletRulesTest, MasksShowOnlyTheLastFour) {
    EXPECT_EQ(MaskTail("ABCPE1234F"), "XXXXXX234F");
    EXPECT_EQ(MaskTail("1234"), "1234");
}

// An @ decides the form: each character before it becomes an X and the handle stays. Without one
// the text is masked like an account number, down to its last four.
TEST(WalletRulesTest, AUpiIdKeepsOnlyItsHandle) {
    EXPECT_EQ(MaskPayoutDestination("ashaverma@okbank"), "XXXXXXXXX@okbank");
    EXPECT_EQ(MaskPayoutDestination("a@ybl"), "X@ybl");
    EXPECT_EQ(MaskPayoutDestination("123456789012"), "XXXXXXXX9012");
}

}  // namespace
}  // namespace server::zone
