/*
 * Fills one result row: a setter keeps its value and updates the matching label or picture if that
 * is assigned, and the place also decides the styling of the whole row.
 */
#include "game/session/WinnerItemList.h"

#include "game/board/BoardSupport.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "util/FormattedString.h"

void WinnerItemList::VisitRefs(const engine::RefVisitor& v) {
    v(usernameText);
    v(winPlaceText);
    v(winAmountText);
    v(avatarImage);
    v(bg);
    v(winTextbg);
    v(amountTextBg);
}

void WinnerItemList::SetUsername(std::string name) {
    username_ = std::move(name);
    if (usernameText) usernameText->text = username_;
}

void WinnerItemList::SetWinPlace(int place) {
    winPlace_ = place;
    if (winPlaceText) winPlaceText->text = std::to_string(place);
    // Both looks are written in full on each call, so a row changed from place 1 to place 2 loses
    // the white name and the winner's pictures again.
    const bool first = place == 1;
    if (bg) bg->sprite = first ? winSprite : defaultBgSprite;
    if (usernameText) usernameText->color = first ? engine::Color::White() : engine::Color::Black();
    if (winTextbg) winTextbg->sprite = first ? winTextbgWinSprite : winTextDefaultBgSprite;
    if (amountTextBg) amountTextBg->sprite = first ? amountTextWinSprite : amountTextDefaultBgSprite;
}

void WinnerItemList::SetAmount(double value) {
    amount_ = value;
    // Formatted with two decimals.
    if (winAmountText) winAmountText->text = util::FormatFixed(value, 2);
}

void WinnerItemList::SetAvatar(int value) {
    avatar_ = value;
    if (avatarImage) avatarImage->sprite = board_support::AvatarSprite(value);
}
