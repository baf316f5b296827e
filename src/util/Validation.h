#pragma once

#include <string_view>

// Checks of what the user typed. Lengths count characters, not bytes.
namespace Validation {

// Exactly one "word@word.word" in the text (at least two characters after "@" and after ".").
bool IsEmail(std::string_view text);
// The whole text is one address: a dotted local part or a word; "@"; a dotted IPv4 address
// (each part 0-255) or dotted host names ending in a top-level name of 2 to 4 letters.
bool IsValidEmail(std::string_view text);

// 8 to 15 characters, no space, line feed, form feed or backspace, and at least one upper-case
// letter, one lower-case letter and one digit.
bool IsStrongPassword(std::string_view text);

// A character that is neither an ASCII letter, a digit nor white space.
bool HasSpecialChar(std::string_view text);
bool HasUpperCaseAlphabet(std::string_view text);
bool HasLowerCaseAlphabet(std::string_view text);
bool HasNumber(std::string_view text);
// A space, line feed, form feed or backspace.
bool HasEmptyChars(std::string_view text);
// Inclusive at both ends.
bool HasLengthBetween(std::string_view text, int min, int max);
bool IsNullOrEmpty(std::string_view text);
bool IsNotEmpty(std::string_view text);

}  // namespace Validation
