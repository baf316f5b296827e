/*
 * Connects the items of the choice screens to the stored preferences. For player count, token
 * colour and opponents, a tap only reports the item's value to PlayerLocalPreference; the
 * indicator changes when the choice is announced, so items listening to the same announcement
 * agree on what is selected. ColorSelectionItem works without an announcement: its toggle writes
 * straight to UserStats. Subscriptions last from OnEnable to OnDisable.
 */
#include "game/local/LocalChoiceItems.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Toggle.h"

namespace {

void Show(engine::GameObject* indicator, bool on) {
    if (indicator) indicator->SetActive(on);
}

// Subscribes an item to its announcement and its button; Unbind undoes both.
template <class T>
void Bind(engine::Event<T>& announced, engine::Button* button, int& setListener, int& clickListener, T own,
          engine::GameObject* indicator, void (*select)(T)) {
    // The item's value and indicator are captured by copy, so a change to either field takes
    // effect only after the item is enabled again. Any announced value other than its own turns
    // the indicator off.
    setListener = announced.AddListener([indicator, own](T chosen) { Show(indicator, chosen == own); });
    if (button) clickListener = button->onClick.AddListener([select, own] { select(own); });
}

template <class T>
void Unbind(engine::Event<T>& announced, engine::Button* button, int& setListener, int& clickListener) {
    if (setListener) announced.RemoveListener(setListener);
    if (button && clickListener) button->onClick.RemoveListener(clickListener);
    // Zeroed ids mark the item as unsubscribed, so a repeated disable removes nothing.
    setListener = clickListener = 0;
}

}  // namespace

void TotalPlayerItemList::VisitRefs(const engine::RefVisitor& v) {
    v(button);
    v(indicator);
}

void TotalPlayerItemList::OnEnable() {
    // The screen may have announced its choice before this item was enabled.
    if (PlayerLocalPreference* p = PlayerLocalPreference::instance()) Show(indicator, p->player_ == player_);
    Bind(PlayerLocalPreference::OnPlayerSet, button, setListener_, clickListener_, player_, indicator,
         &PlayerLocalPreference::OnPlayerSelect);
}

void TotalPlayerItemList::OnDisable() {
    Unbind(PlayerLocalPreference::OnPlayerSet, button, setListener_, clickListener_);
}

void TokenSelection::VisitRefs(const engine::RefVisitor& v) {
    v(tokenButton);
    v(indicator);
}

void TokenSelection::OnEnable() {
    // Without a preference object the indicator keeps its state until the first announcement.
    if (PlayerLocalPreference* p = PlayerLocalPreference::instance()) Show(indicator, p->color_ == color_);
    Bind(PlayerLocalPreference::OnColorSet, tokenButton, setListener_, clickListener_, color_, indicator,
         &PlayerLocalPreference::OnTokenColorSelect);
}

void TokenSelection::OnDisable() {
    Unbind(PlayerLocalPreference::OnColorSet, tokenButton, setListener_, clickListener_);
}

void ColorSelectionItem::VisitRefs(const engine::RefVisitor& v) { v(toggle); }

void ColorSelectionItem::OnTokenColorSelect() { UserStats::tokenColor = tokenColor; }

void ColorSelectionItem::OnEnable() {
    if (!toggle) return;
    toggleListener_ = toggle->onValueChanged.AddListener([this](bool on) {
        // Only switching on stores a colour. When the choice passes from one toggle to another,
        // the one going off must not write its own colour.
        if (on) OnTokenColorSelect();
    });
    // Shows the stored colour on opening; if this triggers the listener above, it just writes back
    // the value already stored.
    if (tokenColor == UserStats::tokenColor) toggle->SetIsOn(true);
}

void ColorSelectionItem::OnDisable() {
    if (toggle && toggleListener_) toggle->onValueChanged.RemoveListener(toggleListener_);
    toggleListener_ = 0;
}

void OpponentSelectionItem::VisitRefs(const engine::RefVisitor& v) {
    v(button);
    v(indicator);
}

void OpponentSelectionItem::OnEnable() {
    // Catches up with a choice announced earlier, because the subscription below reports only
    // later ones.
    if (PlayerLocalPreference* p = PlayerLocalPreference::instance()) Show(indicator, p->opponents == opponents);
    Bind(PlayerLocalPreference::OnOpponentsSet, button, setListener_, clickListener_, opponents, indicator,
         &PlayerLocalPreference::OnOpponentsSelect);
}

void OpponentSelectionItem::OnDisable() {
    Unbind(PlayerLocalPreference::OnOpponentsSet, button, setListener_, clickListener_);
}
