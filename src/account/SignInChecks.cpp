/*
 * Tests and cleans typed text without sending or storing it; the outcome goes back to the caller.
 */
#include "account/SignInChecks.h"

#include <cctype>
#include <regex>

#include "platform/engine/Utf8.h"

namespace SignInChecks {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: a byte above 127 may be negative as a char, which tolower does not accept.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::size_t CharacterCount(std::string_view text) { return engine::utf8::Length(text); }

Phone CheckPhoneNumber(std::string_view text, std::string_view testNumber) {
    if (text.empty()) return Phone::Empty;
    if (!testNumber.empty() && SameIgnoringCase(text, testNumber)) return Phone::Ok;
    // Code points are counted, not bytes or digits: "12345 67890" has 11 characters and gives
    // WrongLength, while ten letters pass.
    return CharacterCount(text) == 10 ? Phone::Ok : Phone::WrongLength;
}

bool validateEmail(const std::string& email) {
    if (email.empty()) return false;
    // Built on the first call and reused, since compiling a regular expression is costly.
    static const std::regex pattern(MatchEmailPattern);
    return std::regex_match(email, pattern);
}

std::string WithoutBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    return out;
}

}  // namespace SignInChecks
