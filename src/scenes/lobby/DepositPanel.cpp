/*
 * Builds the wallet's deposit card: an amount field with its limits, preset amounts, an on-screen
 * keypad and two ways to pay. The overlay and its DepositManager come first, because the helpers
 * then store widgets in that manager or bind buttons to its methods. Preset and digit buttons work
 * differently: they carry an item component that holds a value and the button, and get no click
 * listener here. No amount is computed or checked in this code; it supplies the widgets and
 * forwards the clicks.
 */
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "scenes/lobby/PanelKit.h"
#include "scenes/lobby/WalletPanels.h"
#include "ui/panels/Panel.h"
#include "wallet/DepositItemList.h"
#include "wallet/DepositManager.h"
#include "wallet/DepositNumberItem.h"

namespace scenes::lobby {

namespace {

using engine::FontStyle;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vec2;
using namespace kit2;
namespace colors = kit::colors;

// Hands the manager three widgets it works with: the input field and the two limit texts. The
// limits read "0" until something writes to them, so they are not real bounds at build time.
void BuildAmountEntry(GameObject* card, DepositManager* deposit) {
    Label(card, "amountCaption", "Enter amount", 26, {0, 346}, {560, 40}, FontStyle::Normal, TextAnchor::MiddleCenter,
          colors::kTextDim);
    engine::InputField* field =
        kit::MakeInputField(card, "amountText", "Amount", engine::InputField::ContentType::IntegerNumber);
    kit::Place(field->gameObject(), {0, 270}, {560, 100});
    // Nine digits give at most 999999999, which still fits a signed 32-bit integer (2147483647); a
    // tenth digit could exceed it.
    field->characterLimit = 9;
    // The rupee sign stands at the left; the text and its placeholder begin after it.
    for (engine::Text* text : {field->textComponent, field->placeholder}) {
        // The field spans -280 to 280, so the left inset of 84 starts the text at -196, clear of
        // the rupee label, whose box ends at -209. Changing the inset means checking that label
        // too.
        if (text) kit::Stretch(text->gameObject(), 84, 8, 24, 8);
    }
    if (field->textComponent) field->textComponent->fontSize = 44;
    Label(field->gameObject(), "rupee", "\u20B9", 44, {-234, 0}, {50, 70}, FontStyle::Bold, TextAnchor::MiddleCenter,
          colors::kTitle);
    deposit->amountText = field;

    GameObject* limits = Shape(card, "limitsRow", kChip, {0, 184}, {560, 52}, 26)->gameObject();
    Label(limits, "minCaption", "Min \u20B9", 22, {-190, 0}, {100, 36}, FontStyle::Normal, TextAnchor::MiddleRight,
          colors::kTextDim);
    deposit->minDespositText =
        Label(limits, "minDespositText", "0", 24, {-84, 0}, {110, 36}, FontStyle::Bold, TextAnchor::MiddleLeft);
    Label(limits, "maxCaption", "Max \u20B9", 22, {86, 0}, {100, 36}, FontStyle::Normal, TextAnchor::MiddleRight,
          colors::kTextDim);
    deposit->maxDespositText =
        Label(limits, "maxDespositText", "0", 24, {210, 0}, {130, 36}, FontStyle::Bold, TextAnchor::MiddleLeft);
}

// The amount appears in the button's name, its caption and its item's value, all taken from the
// same array entry, so they cannot drift apart. Centres step by 142 from -213 (-213, -71, 71,
// 213), which leaves 10 between buttons 132 wide. A fifth amount needs a new loop bound and new
// spacing.
void BuildPresets(GameObject* card) {
    const int presets[] = {100, 200, 500, 1000};
    for (int i = 0; i < 4; ++i) {
        const std::string text = "\u20B9" + std::to_string(presets[i]);
        engine::Button* button = Button(card, "preset" + std::to_string(presets[i]) + "Button", text,
                                        {-213.f + 142.f * static_cast<float>(i), 100}, {132, 76}, kit::kOrangeButton);
        auto* item = button->gameObject()->AddComponent<DepositItemList>();
        // The item gets the bare number; the rupee sign is in the caption alone.
        item->value = presets[i];
        item->button = button;
    }
}

void BuildKeypad(GameObject* card, DepositManager* deposit) {
    // Digits 1-9 in three rows, then clear, 0 and back.
    for (int digit = 1; digit <= 9; ++digit) {
        // Digits are shifted to start at zero before they are split: 6 gives (6 - 1) % 3 = 2 and
        // (6 - 1) / 3 = 1, so it lands in the right column of the middle row, at (190, -84).
        const int column = (digit - 1) % 3;
        const int row = (digit - 1) / 3;
        engine::Button* key =
            Button(card, "key" + std::to_string(digit), std::to_string(digit),
                   {-190.f + 190.f * static_cast<float>(column), 8.f - 92.f * static_cast<float>(row)}, {176, 80},
                   kit::kBlueButton);
        auto* item = key->gameObject()->AddComponent<DepositNumberItem>();
        item->value = digit;
        item->button = key;
    }
    // Row index 3 of the same grid: 8 - 276 = -268. It repeats the start and step of the digit
    // rows, so a change to either has to be made in both places.
    const float lastRow = 8.f - 92.f * 3;
    engine::Button* clear = Button(card, "clearButton", "C", {-190, lastRow}, {176, 80}, kit::kRedButton);
    clear->onClick.AddListener([deposit] { deposit->ClearAmount(); });
    engine::Button* zero = Button(card, "key0", "0", {0, lastRow}, {176, 80}, kit::kBlueButton);
    // Zero takes the same item component as the other digits, while clear and back call the
    // manager directly, as they have no digit to carry.
    auto* item = zero->gameObject()->AddComponent<DepositNumberItem>();
    item->value = 0;
    item->button = zero;
    engine::Button* back = Button(card, "removeButton", "\u2190", {190, lastRow}, {176, 80}, kit::kRedButton);
    back->onClick.AddListener([deposit] { deposit->RemoveAmount(); });
}

}  // namespace

Panel* BuildDepositPanel(GameObject* canvas) {
    GameObject* card = nullptr;
    // Overlay hands the card back through its last argument, so this call has to come before
    // anything that is parented to the card.
    Panel* panel = Overlay(canvas, "depositPanel", {680, 1000}, &card);
    auto* deposit = panel->gameObject()->AddComponent<DepositManager>();
    Label(card, "titleText", "Add Cash", 42, {0, 430}, {480, 64}, FontStyle::Bold, TextAnchor::MiddleCenter,
          colors::kTitle);
    CloseButton(card, panel, {282, 430});
    BuildAmountEntry(card, deposit);
    BuildPresets(card);
    BuildKeypad(card, deposit);
    engine::Button* upi = Button(card, "upiPayButton", "Pay with UPI", {-152, -390}, {290, 96});
    // Both pay buttons capture the manager by pointer and pass no amount; the manager sits on the
    // panel's own object and has the input field from BuildAmountEntry.
    upi->onClick.AddListener([deposit] { deposit->WithdrawAmount(); });
    engine::Button* web = Button(card, "webPayButton", "Pay on web", {152, -390}, {290, 96}, kit::kBlueButton);
    web->onClick.AddListener([deposit] { deposit->WithdrawAmountWeb(); });
    Label(card, "safeText", "Payments are confirmed by the gateway before your wallet is credited", 18, {0, -458},
          {600, 30}, FontStyle::Normal, TextAnchor::MiddleCenter, colors::kTextDim);
    return panel;
}

}  // namespace scenes::lobby
