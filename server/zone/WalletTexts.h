/*
 * Holds the fixed texts with which the Aadhaar, PAN, payout and withdrawal commands refuse a
 * request; inline constexpr lets several source files include them without duplicate definitions.
 */
#pragma once

// The texts of the identity-verification and withdrawal refusals, sent in "m" and shown as they are.

namespace server::zone::wtext {
inline constexpr const char* kBadAadhaar = "Enter a valid 12-digit Aadhaar number.";
// Used when the stored account has no phone number, which is found out before a code is issued.
inline constexpr const char* kNoMobile = "A mobile number is needed on your account to verify Aadhaar.";
// Used when a code arrives while no Aadhaar digits are remembered for the visitor.
inline constexpr const char* kAadhaarFirst = "Please enter your Aadhaar number first.";
inline constexpr const char* kBadPan = "Enter a valid PAN of a person (like ABCPE1234F).";
inline constexpr const char* kBadName = "Enter the name as it is written on the card.";
// Both values are well formed here, but the surname's initial differs from the PAN's fifth letter.
inline constexpr const char* kPanName = "The name does not match this PAN.";
inline constexpr const char* kBadUpi = "Enter a valid UPI id (like name@bank).";
inline constexpr const char* kBadHolder = "Enter the account holder's name.";
inline constexpr const char* kBadAccount = "Enter a valid bank account number (9 to 18 digits).";
inline constexpr const char* kBadIfsc = "Enter a valid IFSC code (like SBIN0001234).";
inline constexpr const char* kPlayMoney = "Withdrawals are not available: this game is played with play money.";
inline constexpr const char* kBadAmount = "Enter a valid amount.";
// Serves for amounts below the minimum and above the maximum alike.
inline constexpr const char* kLimits = "Amount should be in between min and max limit!";
inline constexpr const char* kNotVerified = "Please verify your identity with Aadhaar or PAN before withdrawing.";
inline constexpr const char* kNoUpi = "Please add a UPI id before withdrawing to UPI.";
inline constexpr const char* kNoBank = "Please add a bank account before withdrawing to a bank.";
inline constexpr const char* kShort = "You can withdraw only your winnings, and your winnings balance is too low.";
// Used while an earlier request of the same visitor is still waiting for the store.
inline constexpr const char* kBusy = "Your last withdrawal is still being processed.";
inline constexpr const char* kTooSmall = "This amount is too small after the fee and TDS.";

}  // namespace server::zone::wtext
