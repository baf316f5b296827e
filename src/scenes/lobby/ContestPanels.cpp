/*
 * Builds the private-table and tournament panels of the lobby and the two home-page buttons that
 * open them. PrivateTable and Contest sit on their main panels, and the builders fill their fields
 * with the texts, buttons and objects they work on. Each also has a second panel, the code panel
 * and the join dialog, which is a child of the canvas and not of the main panel, so it can stay
 * visible after that panel closes. Some buttons get their listeners here and others are just
 * stored in the component.
 */
#include "scenes/lobby/ContestPanels.h"

#include <string>

#include "lobby/Contest.h"
#include "lobby/ContestItem.h"
#include "lobby/PrivateTable.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "scenes/common/SceneKit.h"
#include "ui/panels/Panel.h"

namespace scenes {
namespace {

using engine::Color;
using engine::FontStyle;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vec2;
namespace colors = kit::colors;

using kit::kChip;
constexpr Color kSection = Color::Hex(0x2A3A66, 0.9f);  // lighter than the fields it holds
// Sets the amount to be won apart from the entry fee, which keeps the default text colour.
constexpr Color kPrize = Color::Hex(0x4CE07A);
// Kept apart from the amounts: the sign stands in a caption or a label of its own, so the text
// that changes holds nothing but the number.
constexpr const char* kRupee = "\u20B9";

using kit::Button;
using kit::Label;
using kit::Overlay;

engine::Text* Title(GameObject* card, const std::string& text, float y) {
    return Label(card, "titleText", text, 40, {0, y}, {480, 60}, FontStyle::Bold, TextAnchor::MiddleCenter,
                 colors::kTitle);
}

// The panel that shows an opened table's code until its creator enters the table.
void BuildCodePanel(GameObject* canvas, PrivateTable* table) {
    // The table component lives on the private-table panel, yet its code is shown on this separate
    // one, so the builder takes the component as a parameter and sets its fields across the two.
    GameObject* card = nullptr;
    Panel* panel = Overlay(canvas, "privateCodePanel", {600, 620}, &card);
    Title(card, "Table Ready!", 242);
    kit::Picture(card, "crown", "crown", {0, 150}, {96, 96});
    Label(card, "shareCaption", "Share this code with your friend", 26, {0, 72}, {520, 40}, FontStyle::Normal,
          TextAnchor::MiddleCenter, colors::kTextDim);
    GameObject* chip = kit::Shape(card, "codeChip", kChip, {0, -4}, {420, 96}, 26)->gameObject();
    // Starts empty, since there is no code to show until a table has been opened.
    table->privateCodeText = Label(chip, "privateCodeText", "", 52, {0, 0}, {400, 80}, FontStyle::Bold,
                                   TextAnchor::MiddleCenter, colors::kTitle);
    table->copyCodeButton = Button(card, "copyCodeButton", "Copy", {-128, -112}, {236, 80}, kit::kBlueButton);
    table->shareCodeButton = Button(card, "shareCodeButton", "Share", {128, -112}, {236, 80}, kit::kOrangeButton);
    table->enterTableButton = Button(card, "enterTableButton", "Enter Table", {0, -226}, {500, 92});
    table->copyCodeButton->onClick.AddListener([table] { table->CopyCode(); });
    table->shareCodeButton->onClick.AddListener([table] { table->ShareCode(); });
    // The panel is closed before the table is entered, so EnterTable runs with the code panel
    // already dismissed. Both pointers are captured by value because the locals end with this
    // function.
    table->enterTableButton->onClick.AddListener([table, panel] {
        panel->Deactivate(false);
        table->EnterTable();
    });
    // Gives the component the panel itself, so that it can bring up the code when there is one.
    table->privateCodePanel = panel;
}

Panel* BuildPrivateTablePanel(GameObject* canvas) {
    GameObject* card = nullptr;
    Panel* panel = Overlay(canvas, "privateTablePanel", {640, 900}, &card);
    // Added before any widget is made, as the rest of the function and BuildCodePanel write into
    // its fields.
    auto* table = panel->gameObject()->AddComponent<PrivateTable>();
    Title(card, "Private Table", 392);
    kit::CloseButton(card, panel, {262, 392});

    GameObject* create = kit::Shape(card, "createSection", kSection, {0, 160}, {580, 370}, 28)->gameObject();
    Label(create, "createCaption", "Open a table for you and a friend", 26, {0, 146}, {540, 40}, FontStyle::Bold);
    Label(create, "feeCaption", "Entry fee", 22, {0, 92}, {300, 34}, FontStyle::Normal, TextAnchor::MiddleCenter,
          colors::kTextDim);
    // Minus and plus stand at equal distances from the fee chip: the chip reaches to x = 118 on
    // either side and the buttons begin at 142, which leaves 24 units.
    table->minusButton = Button(create, "minusButton", "-", {-190, 26}, {96, 88}, kit::kRedButton);
    table->plusButton = Button(create, "plusButton", "+", {190, 26}, {96, 88});
    GameObject* fee = kit::Shape(create, "feeChip", colors::kInput, {0, 26}, {236, 88}, 24)->gameObject();
    Label(fee, "rupee", kRupee, 38, {-78, 0}, {40, 60}, FontStyle::Bold, TextAnchor::MiddleCenter, colors::kTitle);
    // The 500 is just the text the label starts with; it sets no fee in PrivateTable, so the two
    // have to be kept in step.
    table->currentEntryFreeText = Label(fee, "currentEntryFreeText", "500", 40, {18, 0}, {150, 60}, FontStyle::Bold,
                                        TextAnchor::MiddleCenter, colors::kTitle);
    Label(create, "rulesText", "2 players \u2022 classic \u2022 winner takes the pot", 22, {0, -42}, {540, 34},
          FontStyle::Normal, TextAnchor::MiddleCenter, colors::kTextDim);
    table->createPrivateTableButton = Button(create, "createPrivateTableButton", "Create Table", {0, -122}, {420, 92});

    // Sits between the sections: the upper one ends at y = 160 - 185 = -25, the lower one starts
    // at -240 + 150 = -90, and this label covers -32 to -72.
    Label(card, "orText", "OR", 26, {0, -52}, {120, 40}, FontStyle::Bold, TextAnchor::MiddleCenter, colors::kTextDim);

    GameObject* join = kit::Shape(card, "joinSection", kSection, {0, -240}, {580, 300}, 28)->gameObject();
    Label(join, "joinCaption", "Join a friend's table", 26, {0, 110}, {540, 40}, FontStyle::Bold);
    table->joinField = kit::MakeInputField(join, "joinField", "Enter table code");
    // Input stops at 12 characters, so table codes longer than that could not be typed in.
    table->joinField->characterLimit = 12;
    kit::Place(table->joinField->gameObject(), {0, 24}, {460, 88});
    table->joinPrivateTableButton =
        Button(join, "joinPrivateTableButton", "Join Table", {0, -88}, {420, 92}, kit::kBlueButton);
    // The join button is wired here as well as stored, whereas the minus, plus and create buttons
    // are handed over through their fields without a listener.
    table->joinPrivateTableButton->onClick.AddListener([table] { table->join(); });

    // Comes after the private-table panel, so the code panel is the later sibling on the canvas
    // and lies over it.
    BuildCodePanel(canvas, table);
    return panel;
}

// The row template of the contest list.
ContestItem* ContestRow(GameObject* parent) {
    // Lays out one contest in three columns: player count and countdown on the left, prize and
    // entry fee in the middle, joining on the right. Captions are fixed here, and the texts that
    // vary are stored in ContestItem.
    GameObject* row = kit::Shape(parent, "contestItem", kChip, {0, 0}, {620, 176}, 24)->gameObject();
    auto* item = row->AddComponent<ContestItem>();
    kit::Picture(row, "trophy", "trophy", {-256, 30}, {72, 72});
    item->totalPlayerText = Label(row, "totalPlayerText", "", 28, {-120, 52}, {200, 40}, FontStyle::Bold,
                                  TextAnchor::MiddleLeft, colors::kTitle);
    Label(row, "startsCaption", "Starts in", 18, {-120, 18}, {200, 26}, FontStyle::Normal, TextAnchor::MiddleLeft,
          colors::kTextDim);
    item->timerText = Label(row, "timerText", "", 26, {-120, -10}, {200, 36}, FontStyle::Bold, TextAnchor::MiddleLeft);

    Label(row, "prizeCaption", std::string("Prize pool ") + kRupee, 18, {70, 52}, {160, 26}, FontStyle::Normal,
          TextAnchor::MiddleLeft, colors::kTextDim);
    item->totalWinningText =
        Label(row, "totalWinningText", "", 30, {70, 20}, {160, 40}, FontStyle::Bold, TextAnchor::MiddleLeft, kPrize);
    Label(row, "entryCaption", std::string("Entry ") + kRupee, 18, {70, -14}, {160, 26}, FontStyle::Normal,
          TextAnchor::MiddleLeft, colors::kTextDim);
    item->entryFeeText =
        Label(row, "entryFeeText", "", 26, {70, -44}, {160, 36}, FontStyle::Bold, TextAnchor::MiddleLeft);

    // Black at 0.3 opacity darkens the row behind the player count instead of giving it a colour
    // of its own.
    GameObject* players =
        kit::Shape(row, "playersChip", Color::Hex(0x000000, 0.3f), {-150, -60}, {200, 40}, 20)->gameObject();
    kit::Picture(players, "token", "token_blue", {-78, 0}, {26, 26});
    Label(players, "playersCaption", "Joined", 18, {-14, 0}, {90, 30}, FontStyle::Normal, TextAnchor::MiddleCenter,
          colors::kTextDim);
    // Holds the number alone; the word "Joined" beside it is a separate caption.
    item->joinedPlayerText =
        Label(players, "joinedPlayerText", "0", 22, {64, 0}, {60, 30}, FontStyle::Bold, TextAnchor::MiddleCenter);

    // The button covers y = -28 to 52 and the joined mark below it -34 to -74, so the two can be
    // visible together without touching.
    item->join = Button(row, "join", "Join", {222, 12}, {150, 80});
    // Despite its name this is a shape with a check and a label and has no Button component, so it
    // shows a state and cannot be pressed.
    GameObject* joined =
        kit::Shape(row, "joinedButton", Color::Hex(0x2FB24C, 0.9f), {222, -54}, {150, 40}, 20)->gameObject();
    kit::Picture(joined, "check", "icon_check", {-46, 0}, {28, 28});
    Label(joined, "label", "Joined", 20, {14, 0}, {90, 30}, FontStyle::Bold);
    joined->SetActive(false);
    item->joinedButton = joined;
    // The row is a pattern for the list and stays hidden; a copy made from it has to be switched
    // on before it can be seen.
    row->SetActive(false);
    return item;
}

// The dialog's fee text and confirm button belong to Contest, which sits on the tournament panel,
// so the component is passed in and filled from here.
Panel* BuildJoinDialog(GameObject* canvas, Contest* contest) {
    GameObject* card = nullptr;
    Panel* panel = Overlay(canvas, "joinNowObject", {560, 460}, &card);
    Title(card, "Join Tournament", 168);
    kit::Picture(card, "coin", "coin", {0, 82}, {80, 80});
    contest->entryFreeText = Label(card, "entryFreeText", "", 34, {0, 6}, {480, 52}, FontStyle::Bold,
                                   TextAnchor::MiddleCenter, colors::kTitle);
    Label(card, "hintText", "You are seated when the contest starts.", 22, {0, -46}, {480, 34}, FontStyle::Normal,
          TextAnchor::MiddleCenter, colors::kTextDim);
    // Cancelling needs nothing from Contest, so the button is wired on the spot and its pointer is
    // not kept.
    Button(card, "cancelButton", "Cancel", {-124, -148}, {220, 84}, kit::kBlueButton)->onClick.AddListener([panel] {
        panel->Deactivate();
    });
    // Stored without a listener, because what it confirms depends on the contest that was chosen.
    contest->joinNowButton = Button(card, "joinNowButton", "Join Now", {124, -148}, {220, 84});
    return panel;
}

Panel* BuildTournamentPanel(GameObject* canvas) {
    GameObject* card = nullptr;
    Panel* panel = Overlay(canvas, "tournamentPanel", {680, 1040}, &card);
    auto* contest = panel->gameObject()->AddComponent<Contest>();
    Title(card, "Tournaments", 462);
    kit::CloseButton(card, panel, {282, 462});
    contest->tournamentButton = Button(card, "tournamentButton", "Refresh", {-236, 462}, {150, 64}, kit::kBlueButton);

    // The 14 is the last argument of ScrollList; the object it returns serves both as the header's
    // parent and as the tournamentParent given to Contest.
    GameObject* list = kit::ScrollList(card, "tournamentParent", {0, -40}, {640, 860}, 14);
    // The header is added before any contest, so it leads the list. It shares its parent with the
    // rows, so clearing the list must leave it alone.
    GameObject* header = kit::Place(engine::NewObject("listHeader", list), {0, 0}, {620, 44});
    Label(header, "text", "Win big in timed contests. Join before the clock runs out!", 22, {0, 0}, {600, 44},
          FontStyle::Normal, TextAnchor::MiddleCenter, colors::kTextDim);
    contest->tournamentParent = list;
    // The template hangs from the card and not from the list, so it does not count as an entry.
    // Contest receives the ContestItem component here rather than its object.
    contest->contestItem = ContestRow(card);
    engine::Text* processing = Label(card, "processingObject", "Finding your table\u2026", 26, {0, -470}, {560, 40},
                                     FontStyle::Bold, TextAnchor::MiddleCenter, colors::kTitle);
    // Hidden until a search is running; Contest gets the object, not the Text, so showing it is a
    // matter of SetActive.
    processing->gameObject()->SetActive(false);
    contest->processingObject = processing->gameObject();
    // Built after the tournament panel on the same canvas, so the dialog opens over the list.
    contest->joinNowObject = BuildJoinDialog(canvas, contest);
    return panel;
}

}  // namespace

// Builds the panels first, because the table of entries below holds their pointers.
void BuildContestEntries(GameObject* canvas, GameObject* homePage) {
    Panel* privatePanel = BuildPrivateTablePanel(canvas);
    Panel* tournamentPanel = BuildTournamentPanel(canvas);
    // One row per button; the loop runs over the whole array, so another entry needs a row with a
    // free x position and no change to the loop.
    const struct {
        const char* name;
        const char* text;
        const char* icon;
        const char* sprite;
        float x;
        Panel* panel;
    } entries[] = {{"privateTableButton", "PRIVATE TABLE", "crown", kit::kOrangeButton, -174, privatePanel},
                   {"tournamentsButton", "TOURNAMENTS", "trophy", kit::kRedButton, 174, tournamentPanel}};
    for (const auto& e : entries) {
        engine::Button* button = kit::MakeButton(homePage, e.name, e.text, e.sprite);
        // At x = -174 and 174 with a width of 332, the buttons end 8 units from the middle on each
        // side, leaving 16 between them.
        kit::Anchor(button->gameObject(), {0.5f, 0}, {e.x, 10}, {332, 60});
        // The label moves 24 units to the right to leave room for the icon at x = -130.
        kit::Place(button->Label()->gameObject(), {24, 0}, {250, 48});
        button->Label()->fontSize = 26;
        kit::Picture(button->gameObject(), "icon", e.icon, {-130, 0}, {46, 46});
        // The pointer is copied into the listener, since the entries are local and gone once this
        // function returns.
        button->onClick.AddListener([panel = e.panel] { panel->Activate(); });
    }
}

}  // namespace scenes
