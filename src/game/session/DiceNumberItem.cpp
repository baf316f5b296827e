/*
 * Stores a die's number and active state and mirrors them in whichever widgets are set; the stored
 * values change even without widgets.
 */
#include "game/session/DiceNumberItem.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

void DiceNumberItem::SetIsActive(bool active) {
    isActive_ = active;
    if (disableObject) disableObject->SetActive(!active);
    // Both colours are reset for either state, so the overlay alone marks the difference.
    if (numberText) numberText->color = engine::Color::White();
    if (bg) bg->color = defaultColor;
}

void DiceNumberItem::SetNumber(std::string value) {
    number_ = std::move(value);
    if (numberText) numberText->text = number_;
}
