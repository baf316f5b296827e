#pragma once

#include <string>
#include <string_view>

// The checks the sign-in forms make before anything is sent.
namespace SignInChecks {

// The pattern an e-mail address must match (`\w` is a word character).
inline constexpr const char* MatchEmailPattern =
    R"re(^(([\w-]+\.)+[\w-]+|([a-zA-Z]{1}|[\w-]{2,}))@((([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])){1}|([a-zA-Z]+[\w-]+\.)+[a-zA-Z]{2,4})$)re";

enum class Phone { Ok, Empty, WrongLength };

// The phone field: empty, or not exactly 10 characters unless it equals `testNumber` (compared
// ignoring case; an empty test number matches nothing). The characters themselves are the
// server's to judge.
Phone CheckPhoneNumber(std::string_view text, std::string_view testNumber);

// Whether `email` matches MatchEmailPattern; an empty text fails.
bool validateEmail(const std::string& email);

// The text with every blank (space, tab, line break) removed.
std::string WithoutBlanks(std::string_view text);

// Characters (UTF-8 code points) in `text`.
std::size_t CharacterCount(std::string_view text);

}  // namespace SignInChecks
