/*
 * Checks profile input without touching the store or any shared state, so the results depend on
 * the arguments alone. CleanNickname trims, then tests characters, length, letters and reserved
 * names in that order, and reports the first rule broken.
 */
#include "server/zone/ProfileChecks.h"

#include <algorithm>
#include <cctype>

#include "server/zone/Texts.h"

namespace server::zone {

bool ValidEmail(const std::string& email) {
    size_t at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos || email.size() > 254) {
        return false;
    }
    size_t dot = email.find('.', at + 2);
    return dot != std::string::npos && dot + 1 < email.size() &&
           std::none_of(email.begin(), email.end(), [](unsigned char c) { return std::isspace(c) || c < 0x20; });
}

namespace {

// Letters and digits only, in lower case: "Robo Veer" and "roboveer" are the same name.
std::string Comparable(const std::string& name) {
    // '.', '_' and '-' are dropped too, so "Robo_Veer" also matches "roboveer".
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
    }
    return out;
}

}  // namespace

std::optional<std::string> CleanNickname(const std::string& text, const std::vector<std::string>& reserved,
                                         std::string* refusal) {
    // A text of blanks only becomes an empty name, which passes the character test and is refused
    // for its length.
    const size_t begin = text.find_first_not_of(" \t\r\n");
    const std::string name =
        begin == std::string::npos ? "" : text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
    // Any byte above 0x7f belongs to a character outside the allowed set, so bytes count as characters here.
    const bool allowed = std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == ' ' || c == '.' || c == '_' || c == '-';
    });
    if (!allowed || name.find("  ") != std::string::npos) {
        *refusal = text::kNicknameCharacters;
        return std::nullopt;
    }
    if (name.size() < kNicknameMin || name.size() > kNicknameMax) {
        *refusal = text::kNicknameLength;
        return std::nullopt;
    }
    // Also guarantees that the comparable form below is not empty.
    if (std::none_of(name.begin(), name.end(), [](unsigned char c) { return std::isalpha(c); })) {
        *refusal = text::kNicknameLetter;
        return std::nullopt;
    }
    const std::string comparable = Comparable(name);
    for (const std::string& taken : reserved) {
        if (Comparable(taken) == comparable) {
            *refusal = text::kNicknameReserved;
            return std::nullopt;
        }
    }
    return name;
}

bool ValidAvatar(int avatar) { return avatar >= 0 && avatar < kAvatarCount; }

}  // namespace server::zone
