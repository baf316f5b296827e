/*
 * Builds the offline game's button on the home page and the set-up overlay it opens. Each choice
 * is a button with a component that holds its value and its tick badge, while the name fields and
 * the play button are handed to a PlayerLocalPreference on the card. The code here wires opening,
 * closing and the colour clicks; the other buttons are passed to their components without a
 * listener. The overlay's root is inactive before those components are added, so their fields are
 * set before the panel is first shown.
 */
#include "scenes/lobby/LocalGamePanel.h"

#include <string>

#include "game/board/BoardPicture.h"
#include "game/board/SpriteRecords.h"
#include "game/local/LocalChoiceItems.h"
#include "game/local/PlayerLocalPreference.h"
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
using engine::Vec2;
using kit::Place;
namespace colors = kit::colors;

constexpr Color kChip{0.05f, 0.07f, 0.16f, 0.85f};

engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size, Vec2 at, Vec2 box,
                    FontStyle style = FontStyle::Normal, Color colour = colors::kText) {
    engine::Text* label = kit::MakeText(parent, name, text, size, style);
    Place(label->gameObject(), at, box);
    label->color = colour;
    return label;
}

using kit::Picture;

// A gold tick badge on the corner of a choice, shown while it is the chosen one.
GameObject* Indicator(GameObject* item, Vec2 size) {
    // The badge's centre lies 10 inside the top right corner. On a 270 by 84 button that is (125,
    // 32), and as the badge is 40 wide it sticks out 10 past both edges.
    engine::Image* badge = kit::MakeImage(item, "indicator", "", colors::kTitle);
    Place(badge->gameObject(), {size.x / 2 - 10, size.y / 2 - 10}, {40, 40});
    badge->shape = engine::Shape::Circle;
    // Without this the badge would catch taps meant for the button beneath it.
    badge->raycastTarget = false;
    engine::Image* tick = Picture(badge->gameObject(), "tick", "icon_check", {0, 0}, {28, 28});
    tick->color = Color::Hex(0x1C2742);
    // Starts hidden for every choice; the component that receives the pointer decides when it
    // shows.
    badge->gameObject()->SetActive(false);
    return badge->gameObject();
}

// Returns the button and gives its badge back through `indicator`, because the caller needs both
// to fill in the choice's component.
engine::Button* Choice(GameObject* parent, const std::string& name, const std::string& text, Vec2 at, Vec2 size,
                       const char* sprite, GameObject** indicator) {
    engine::Button* button = kit::MakeButton(parent, name, text, sprite);
    Place(button->gameObject(), at, size);
    *indicator = Indicator(button->gameObject(), size);
    return button;
}

GameObject* Caption(GameObject* card, const std::string& name, const std::string& text, float y) {
    return Label(card, name, text, 24, {0, y}, {560, 36}, FontStyle::Bold, colors::kTextDim)->gameObject();
}

}  // namespace

Panel* BuildLocalGameEntry(GameObject* homePage, GameObject* canvas) {
    engine::Button* entry = kit::MakeButton(homePage, "localGameButton", "PLAY OFFLINE", kit::kOrangeButton);
    Place(entry->gameObject(), {0, -399}, {672, 56});
    // The label is moved left to share the button with the hint: it spans -250 to 50, starting
    // just right of the icon, and the hint spans 40 to 320. A longer text in either would run into
    // the other.
    Place(entry->Label()->gameObject(), {-100, 0}, {300, 46});
    entry->Label()->fontSize = 28;
    entry->Label()->alignment = engine::TextAnchor::MiddleLeft;
    Picture(entry->gameObject(), "icon", "dice_6", {-296, 0}, {44, 44});
    engine::Text* hint = Label(entry->gameObject(), "subtitleText", "Friends or Computer", 22, {180, 0}, {280, 40});
    hint->alignment = engine::TextAnchor::MiddleRight;

    GameObject* root = kit::Stretch(engine::NewObject("localGamePanel", canvas));
    kit::Stretch(kit::MakeImage(root, "veil", "", colors::kBackdrop)->gameObject());
    // Made before the card so that it is drawn behind it, and 20 smaller on each side (620 by 1020
    // against 660 by 1060) so that its edges stay hidden.
    kit::MakeImage(root, "backing", "", colors::kCard)->gameObject();
    // The backing is looked up again by its name, so the string here and in the two lines below
    // must match the one it was created with.
    Place(root->Find("backing"), {0, 0}, {620, 1020});
    root->Find("backing")->GetComponent<engine::Image>()->shape = engine::Shape::RoundedRect;
    root->Find("backing")->GetComponent<engine::Image>()->cornerRadius = 36;
    GameObject* card = kit::MakePanel(root, "card", {660, 1060});
    auto* panel = root->AddComponent<Panel>();
    panel->closesOnBack = true;
    root->SetActive(false);
    entry->onClick.AddListener([panel] { panel->Activate(); });

    // Its nameSection, playerName and savebutton are filled in further down, as those objects are
    // made.
    auto* prefs = card->AddComponent<PlayerLocalPreference>();
    Label(card, "titleText", "Play Offline", 42, {0, 456}, {520, 60}, FontStyle::Bold, colors::kTitle);
    GameObject* close = kit::Place(engine::NewObject("closeButton", card), {282, 462}, {68, 68});
    auto* disc = close->AddComponent<engine::Image>();
    disc->shape = engine::Shape::Circle;
    disc->color = kChip;
    auto* closeButton = close->AddComponent<engine::Button>();
    closeButton->targetGraphic = disc;
    Picture(close, "icon", "icon_close", {0, 0}, {40, 40});
    closeButton->onClick.AddListener([panel] { panel->Deactivate(); });

    Caption(card, "opponentsCaption", "Play against", 380);
    const struct {
        const char* name;
        const char* text;
        LocalOpponents who;
        float x;
    } opponents[] = {{"friendsButton", "Friends", LocalOpponents::Friends, -150},
                     {"computerButton", "Computer", LocalOpponents::Computer, 150}};
    for (const auto& o : opponents) {
        // Declared inside the loop so that each choice gets its own badge pointer from Choice.
        GameObject* indicator = nullptr;
        engine::Button* b = Choice(card, o.name, o.text, {o.x, 310}, {270, 84}, kit::kBlueButton, &indicator);
        // The item receives the button itself, the value it stands for and the badge. No click
        // listener is added here, in contrast to the colour choices further down.
        auto* item = b->gameObject()->AddComponent<OpponentSelectionItem>();
        item->button = b;
        item->opponents = o.who;
        item->indicator = indicator;
    }

    Caption(card, "playersCaption", "Players", 220);
    const struct {
        const char* name;
        const char* text;
        TotalPlayer count;
        float x;
    } counts[] = {{"twoPlayerButton", "2", TotalPlayer::TWO, -190},
                  {"threePlayerButton", "3", TotalPlayer::THREE, 0},
                  {"fourPlayerButton", "4", TotalPlayer::FOUR, 190}};
    // Same pattern as the opponents, with the player count as the value. Buttons 160 wide at steps
    // of 190 leave gaps of 30.
    for (const auto& c : counts) {
        GameObject* indicator = nullptr;
        engine::Button* b = Choice(card, c.name, c.text, {c.x, 150}, {160, 84}, kit::kGreenButton, &indicator);
        b->Label()->fontSize = 40;
        auto* item = b->gameObject()->AddComponent<TotalPlayerItemList>();
        item->button = b;
        item->player_ = c.count;
        item->indicator = indicator;
    }

    Caption(card, "colourCaption", "Your colour", 60);
    // The order here is the order on screen, from left to right.
    const TokenColor colours[] = {TokenColor::RED, TokenColor::BLUE, TokenColor::GREEN, TokenColor::YELLOW};
    for (int i = 0; i < 4; ++i) {
        const TokenColor c = colours[i];
        // The word goes into both the object's name and the sprite's name, so what ColourWord
        // returns has to agree with the names of the token pictures.
        const std::string word = sprite_records::ColourWord(c);
        // Centres fall at -216, -72, 72 and 216, which leaves 32 between tiles 112 wide.
        GameObject* o = kit::Place(engine::NewObject(word + "TokenButton", card),
                                   {-216.f + 144.f * static_cast<float>(i), -24}, {112, 112});
        auto* disc = o->AddComponent<engine::Image>();
        disc->shape = engine::Shape::RoundedRect;
        disc->cornerRadius = 24;
        disc->color = kChip;
        auto* button = o->AddComponent<engine::Button>();
        button->targetGraphic = disc;
        Picture(o, "token", "token_" + word, {0, 4}, {84, 84});
        // Two components share the tile: TokenSelection holds the colour with the button and the
        // badge, and ColorSelectionItem holds the colour that a click stores. Both must be given
        // the same colour, or the badge and the stored choice would disagree.
        auto* shown = o->AddComponent<TokenSelection>();
        shown->color_ = c;
        shown->tokenButton = button;
        shown->indicator = Indicator(o, {112, 112});
        auto* stored = o->AddComponent<ColorSelectionItem>();
        stored->tokenColor = c;
        // The component sits on the same object as the button, so the captured pointer stays good
        // for as long as the button can be clicked.
        button->onClick.AddListener([stored] { stored->OnTokenColorSelect(); });
    }

    // The caption is handed over as an object so that it can be shown or hidden together with the
    // name fields.
    prefs->nameSection = Caption(card, "namesCaption", "Names", -122);
    // Four fields are made whatever the player count, since the count can change while the panel
    // is open.
    for (int i = 0; i < 4; ++i) {
        const std::string name = "playerName (" + std::to_string(i + 1) + ")";
        auto* field = kit::MakeInputField(card, name, "Player " + std::to_string(i + 1));
        field->characterLimit = 14;
        // Two columns, with the row from integer division: i = 2 gives (-150, -282) and i = 3
        // gives (150, -282). Rows 92 apart with fields 78 high leave 14 between them.
        Place(field->gameObject(), {i % 2 == 0 ? -150.f : 150.f, -190.f - 92.f * static_cast<float>(i / 2)}, {280, 78});
        // The position in the list is the player's number less one: playerName[0] is the field
        // with the placeholder "Player 1".
        prefs->playerName.push_back(field);
    }

    engine::Button* play = kit::MakeButton(card, "savebutton", "PLAY", kit::kGreenButton);
    Place(play->gameObject(), {0, -430}, {340, 100});
    play->Label()->fontSize = 40;
    // No listener is attached here; the button is passed to PlayerLocalPreference with the fields.
    prefs->savebutton = play;
    return panel;
}

}  // namespace scenes
