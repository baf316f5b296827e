/*
 * Stores one player's values and writes each to its widget at once; a missing widget is skipped
 * and the value kept for the getters.
 */
#include "community/LeaderboardItem.h"

#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "util/FormattedString.h"

void LeaderboardItem::SetUsername(const std::string& value) {
    username_ = value;
    if (usernameText) usernameText->SetText(value);
}

void LeaderboardItem::SetNickname(const std::string& value) {
    nickname_ = value;
    if (nicknameText) nicknameText->SetText(value);
}

void LeaderboardItem::SetAmount(double value) {
    amount_ = value;
    if (amountText) amountText->SetText(util::FormatFixed(value, 2));
}

void LeaderboardItem::SetAvatar(int value) {
    avatar_ = value;
    if (avatarImage) avatarImage->sprite = AvatarSprite(value);
}

void LeaderboardItem::SetRank(int value) {
    rank_ = value;
    if (rankText) rankText->SetText(std::to_string(value));
}

// Valid indexes run from 0 to 11: 11 gives "avatar_11", while 12 or -1 gives "avatar_0".
std::string LeaderboardItem::AvatarSprite(int index) {
    return "avatar_" + std::to_string(index >= 0 && index < kAvatarCount ? index : 0);
}
