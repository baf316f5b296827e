// The wallet page's "Play responsibly" panel (deposit limits, taking a break, the reality check and the
// 18+ confirmation: wallet/PlayResponsibly) and its "Tax statement" panel (wallet/TaxStatementPage), each
// opened from a button on the wallet page.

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
#include "wallet/PlayResponsibly.h"
#include "wallet/TaxStatementPage.h"

namespace scenes::lobby {

namespace {

using engine::FontStyle;
using engine::GameObject;
using engine::TextAnchor;
using namespace kit2;
namespace colors = kit::colors;

// The 600-wide box is centred on the card and its text is left-aligned, so every heading starts at
// x = -300. The caller gives only the height.
void Heading(GameObject* card, const std::string& name, const std::string& text, float y) {
    Label(card, name, text, 28, {0, y}, {600, 40}, FontStyle::Bold, TextAnchor::MiddleLeft, colors::kTitle);
}

}  // namespace

// Lays the controls on the card and hands each to the PlayResponsibly component through its
// pointers and arrays. The builder adds click handlers only for closing and opening the panel;
// what the limit, break, reality and age buttons do is left to the component.
Panel* BuildResponsiblePanel(GameObject* canvas, GameObject* walletPage) {
    GameObject* card = nullptr;
    Panel* panel = Overlay(canvas, "responsiblePanel", {680, 1080}, &card);
    // The page asks the server for the player's settings whenever it opens.
    GameObject* body = kit::Stretch(engine::NewObject("body", card));
    // The component sits on an empty body beside the controls, not above them. Switching the body
    // on and off therefore starts and stops the page without hiding any control.
    auto* page = body->AddComponent<PlayResponsibly>();
    Label(card, "titleText", "Play responsibly", 40, {0, 490}, {560, 60}, FontStyle::Bold, TextAnchor::MiddleCenter,
          colors::kTitle);
    CloseButton(card, panel, {290, 490});
    Label(card, "captionText", "Ludo is a game. Set limits, take breaks, and play for fun.", 22, {0, 444}, {620, 34},
          FontStyle::Normal, TextAnchor::MiddleCenter, colors::kTextDim);

    Heading(card, "limitsHeading", "Deposit limits", 392);
    Label(card, "limitsNote", "Lowering holds at once; raising after 24 hours.", 20, {0, 358}, {600, 30},
          FontStyle::Normal, TextAnchor::MiddleLeft, colors::kTextDim);
    // The index ties a period to its slot in limitTexts, limitInputs and limitButtons: 0 is day, 1
    // week, 2 month. Reordering the names without changing PlayResponsibly to match would put a
    // limit under the wrong period.
    const char* names[] = {"day", "week", "month"};
    for (int i = 0; i < 3; ++i) {
        // Rows are centred at 300, 208 and 116. With a height of 84 and a step of 92 there is a
        // gap of 8, and the last row ends at 74, above the next heading.
        const float y = 300.f - 92.f * static_cast<float>(i);
        GameObject* row = Shape(card, std::string(names[i]) + "Limit", kChip, {0, y}, {640, 84}, 16)->gameObject();
        page->limitTexts[i] = Label(row, "limitText", "", 20, {-130, 0}, {360, 76}, FontStyle::Bold,
                                    TextAnchor::MiddleLeft, colors::kText);
        engine::InputField* input =
            kit::MakeInputField(row, "limitInput", "\u20B9", engine::InputField::ContentType::IntegerNumber);
        kit::Place(input->gameObject(), {140, 0}, {140, 60});
        // Eight digits allow at most 99999999, which fits a 32-bit integer.
        input->characterLimit = 8;
        page->limitInputs[i] = input;
        page->limitButtons[i] = Button(row, "setButton", "Set", {262, 0}, {96, 60}, kit::kBlueButton);
    }

    Heading(card, "breakHeading", "Take a break", 0);
    page->exclusionText = Label(card, "exclusionText", "", 20, {0, -38}, {620, 34}, FontStyle::Normal,
                                TextAnchor::MiddleLeft, colors::kText);
    const char* breaks[] = {"24 hours", "7 days", "30 days", "For good"};
    // Captions and object names are parallel arrays, and the same index picks the slot in
    // excludeButtons, so an entry has to move in all of them together.
    const char* breakNames[] = {"exclude1Button", "exclude7Button", "exclude30Button", "excludeForGoodButton"};
    for (int i = 0; i < 4; ++i) {
        // The centres fall at -237, -79, 79 and 237. Buttons 148 wide on a step of 158 leave gaps
        // of 10 and span -311 to 311, inside the 680-wide card. Only the last one, the permanent
        // choice, is red.
        page->excludeButtons[i] = Button(card, breakNames[i], breaks[i], {-237.f + 158.f * static_cast<float>(i), -96},
                                         {148, 68}, i == 3 ? kit::kRedButton : kit::kOrangeButton);
    }

    Heading(card, "realityHeading", "Reality check", -168);
    page->realityText = Label(card, "realityText", "", 20, {0, -206}, {620, 34}, FontStyle::Normal,
                              TextAnchor::MiddleLeft, colors::kText);
    const char* reality[] = {"Off", "30 min", "60 min", "120 min"};
    // Index 0 is "Off", so the timed choices start at 1 in realityButtons.
    const char* realityNames[] = {"realityOffButton", "reality30Button", "reality60Button", "reality120Button"};
    for (int i = 0; i < 4; ++i) {
        // The same columns as the break buttons above, so the two rows line up.
        page->realityButtons[i] = Button(card, realityNames[i], reality[i],
                                         {-237.f + 158.f * static_cast<float>(i), -264}, {148, 68}, kit::kBlueButton);
    }

    Heading(card, "ageHeading", "Age", -336);
    page->adultText = Label(card, "adultText", "", 20, {0, -374}, {620, 34}, FontStyle::Normal, TextAnchor::MiddleLeft,
                            colors::kText);
    page->adultButton = Button(card, "adultButton", "I am 18 or older", {0, -440}, {420, 72}, kit::kGreenButton);
    // Switched off only after all the widget pointers are set, so each opening finds them filled.
    // From here on the two listeners keep the body in step with the panel.
    body->SetActive(false);
    panel->Activated.AddListener([body] { body->SetActive(true); });
    panel->Deactivated.AddListener([body] { body->SetActive(false); });

    engine::Button* open =
        Button(walletPage, "playResponsiblyButton", "Play responsibly", {0, 0}, {320, 72}, kit::kBlueButton);
    // Button places it at the centre first; this moves it to the bottom edge of the wallet page.
    // At 320 wide and 168 left of centre it spans -328 to -8, which leaves 16 between it and the
    // tax button.
    kit::Anchor(open->gameObject(), {0.5f, 0}, {-168, 290});
    open->onClick.AddListener([panel] { panel->Activate(); });
    return panel;
}

// Follows the same pattern as the responsible-play panel: the component lives on an empty body
// that is active only while the panel is open, and the controls belong to the card.
Panel* BuildTaxPanel(GameObject* canvas, GameObject* walletPage) {
    GameObject* card = nullptr;
    Panel* panel = Overlay(canvas, "taxPanel", {640, 760}, &card);
    GameObject* body = kit::Stretch(engine::NewObject("body", card));
    auto* page = body->AddComponent<TaxStatementPage>();
    Label(card, "titleText", "Tax statement", 40, {0, 330}, {520, 60}, FontStyle::Bold, TextAnchor::MiddleCenter,
          colors::kTitle);
    CloseButton(card, panel, {270, 330});
    page->previousButton = Button(card, "previousYearButton", "\u2190", {-240, 250}, {90, 64}, kit::kBlueButton);
    page->yearText = Label(card, "yearText", "", 26, {0, 250}, {360, 40}, FontStyle::Bold);
    page->nextButton = Button(card, "nextYearButton", "\u2192", {240, 250}, {90, 64}, kit::kBlueButton);
    // The statement is two multi-line labels side by side, meeting at x = 90. Height, font size
    // and vertical centring agree, so line n of the amounts stands beside line n of the figures
    // only while both texts have the same number of lines.
    GameObject* table = Shape(card, "figures", kChip, {0, -10}, {580, 400}, 16)->gameObject();
    page->figuresText = Label(table, "figuresText", "", 24, {-90, 0}, {360, 380}, FontStyle::Normal,
                              TextAnchor::MiddleLeft, colors::kText);
    page->amountsText = Label(table, "amountsText", "", 24, {180, 0}, {180, 380}, FontStyle::Bold,
                              TextAnchor::MiddleRight, colors::kTitle);
    Label(card, "noteText", "Net winnings are withdrawals less deposits, as TDS counts them.", 18, {0, -250}, {580, 30},
          FontStyle::Normal, TextAnchor::MiddleCenter, colors::kTextDim);
    page->printButton = Button(card, "printButton", "Printable page", {0, -320}, {320, 72}, kit::kGreenButton);
    // As in the other panel, the body goes off once its pointers are filled and comes back with
    // each opening.
    body->SetActive(false);
    panel->Activated.AddListener([body] { body->SetActive(true); });
    panel->Deactivated.AddListener([body] { body->SetActive(false); });

    engine::Button* open =
        Button(walletPage, "taxStatementButton", "Tax statement", {0, 0}, {320, 72}, kit::kBlueButton);
    // Mirrors the "Play responsibly" button: the same height above the bottom edge, 168 to the
    // right instead of the left.
    kit::Anchor(open->gameObject(), {0.5f, 0}, {168, 290});
    open->onClick.AddListener([panel] { panel->Activate(); });
    return panel;
}

}  // namespace scenes::lobby
