#pragma once

// The checks the zone makes on what players choose for their own profile: the nickname, the e-mail
// address (also at sign-up) and the avatar number.

#include <optional>
#include <string>
#include <vector>

namespace server::zone {

// The avatar numbers the client's catalogue holds: 0 to kAvatarCount - 1.
inline constexpr int kAvatarCount = 12;
// Nicknames are 3 to 20 characters once the blanks around them are dropped.
inline constexpr size_t kNicknameMin = 3;
inline constexpr size_t kNicknameMax = 20;

// One "@", something before it, a dotted domain after it, no blanks or control characters, at most 254
// bytes.
bool ValidEmail(const std::string& email);

// The nickname to store (the text without the blanks around it), or the refusal text in `refusal`.
// Allowed: ASCII letters and digits, single spaces between words, '.', '_' and '-'; at least one letter;
// none of the `reserved` names (the bots'), compared without regard to case and blanks.
std::optional<std::string> CleanNickname(const std::string& text, const std::vector<std::string>& reserved,
                                         std::string* refusal);

bool ValidAvatar(int avatar);

}  // namespace server::zone
