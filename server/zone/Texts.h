/*
 * Holds the fixed wording sent to players, one constant per situation, so that commands which fail
 * for the same reason say the same thing. As inline constexpr pointers to string literals, they
 * have one definition across all sources that include them and stay valid for the whole run, also
 * in a coroutine that is waiting. Not every text goes with a failure: the deposit command sends
 * some of them in an answer whose "s" is true.
 */
#pragma once

// The texts the zone's refusals carry in "m"; the client shows them as they are.

namespace server::zone::text {

inline constexpr const char* kSignInFirst = "Please sign in first.";
inline constexpr const char* kBadRequest = "Invalid request.";
inline constexpr const char* kUpdateNeeded = "A newer version of the game is available. Please update to continue.";
inline constexpr const char* kBadPhone = "Enter a valid 10-digit mobile number.";
inline constexpr const char* kOtpWait = "Please wait a little before asking for another OTP.";
inline constexpr const char* kOtpTooMany = "Too many OTP requests. Please try again later.";
inline constexpr const char* kOtpNotSent = "The OTP could not be sent. Please try again.";
inline constexpr const char* kWrongOtp = "Wrong OTP. Please try again.";
inline constexpr const char* kOtpLocked = "Too many wrong attempts. Please ask for a new OTP.";
inline constexpr const char* kOtpExpired = "This OTP has expired. Please ask for a new one.";
inline constexpr const char* kVerifyAgain = "Please verify your mobile number again.";
inline constexpr const char* kNameNeeded = "Please enter your name.";
inline constexpr const char* kBadEmail = "Please enter a valid e-mail address.";
inline constexpr const char* kStateNeeded = "Please select your state.";
inline constexpr const char* kEmailTaken = "This e-mail address is already in use.";
inline constexpr const char* kUnknownUser = "Please sign in with your mobile number.";
inline constexpr const char* kSessionExpired = "Your session has expired. Please sign in again.";
inline constexpr const char* kBlocked = "This account is blocked.";
inline constexpr const char* kTableUnknown = "This table is not available.";
inline constexpr const char* kNoMoney = "You don't have enough balance to join this table.";
inline constexpr const char* kNoPrivate = "Private tables are not available from here.";
// Sent only for amounts outside the limits; exactly the minimum or the maximum is accepted.
inline constexpr const char* kDepositLimits = "Amount should be in between min and max limit!";
// Tested before the limits, so a fractional amount below the minimum gets this text.
inline constexpr const char* kWholeRupees = "Please enter a whole number of rupees.";
// Used when no payment gateway is set up, and by the "Deposit" command also when there is no
// settlement object.
inline constexpr const char* kNoDeposits = "Deposits are not available right now.";
// Also the answer to a repeated report of an order already paid, when nothing more is credited.
inline constexpr const char* kDepositCredited = "Money added to your wallet.";
// Goes out with "s" true: the order is finished, though without money.
inline constexpr const char* kDepositNotPaid = "The payment did not go through. Nothing was added to your wallet.";
// Goes out as a refusal, since the order is still open and a later report can end differently.
inline constexpr const char* kDepositPending = "The payment is not confirmed yet. Please check again shortly.";
inline constexpr const char* kDepositUnknown = "This payment order is not known.";
inline constexpr const char* kNoBonus = "There is no daily bonus right now.";
inline constexpr const char* kBonusCollected = "You have already collected today's bonus. Come back tomorrow!";
inline constexpr const char* kNicknameLength = "Your nickname must be 3 to 20 characters long.";
inline constexpr const char* kNicknameCharacters =
    "Your nickname can use letters, digits, single spaces, '.', '_' and '-'.";
inline constexpr const char* kNicknameLetter = "Your nickname needs at least one letter.";
inline constexpr const char* kNicknameReserved = "This nickname is taken. Please choose another one.";
inline constexpr const char* kBadAvatar = "Please choose one of the avatars.";
inline constexpr const char* kProfileSaved = "Your profile is saved.";
inline constexpr const char* kNoSuchPlayer = "This player is not at your table.";
inline constexpr const char* kReferralUnknown =
    "This referral code is not known. Please check it, or leave the field empty.";
// The general text for failures on the server's side; where a store or gateway call fails, the log
// gets the detail and the player only this.
inline constexpr const char* kTryAgain = "Something went wrong. Please try again.";

}  // namespace server::zone::text
