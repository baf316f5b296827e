/*
 * Builds a game scene's chat picker and profile card in code and hands their widgets to the
 * components that use them. BuildTableChat creates one holder object for AvatarSelection,
 * PublicMessageData and GameProfile, while the two panels hang directly from the canvas and start
 * closed. Both panels come from Overlay, which supplies the veil, the card and the ways to close.
 * Emoji are tied together by a zero-based index: button i, sprite emoji_i and entry i of the
 * display's emoji list belong together, so their order must stay the same.
 */
#include "scenes/game/TableChat.h"

#include <iterator>
#include <string>
#include <vector>

#include "account/AvatarSelection.h"
#include "game/session/ChatMessageItem.h"
#include "game/session/EmojiItem.h"
#include "game/session/GameProfile.h"
#include "game/session/PublicMessageData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectMask.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Text.h"
#include "scenes/BoardBuilder.h"
#include "scenes/common/SceneKit.h"
#include "ui/panels/Panel.h"

namespace scenes {
namespace {

using engine::Color;
using engine::FontStyle;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vec2;
using kit::Place;
namespace colors = kit::colors;

// Sizes both the picker's buttons and the display's pictures; with two separate counts a button
// could carry an index that has no picture.
constexpr int kEmojiCount = 12;
constexpr Color kChip = Color::Hex(0x0B1222, 0.9f);

// The ready-made phrases, in the order of the picker.
const char* const kPhrases[] = {"Hello!",    "Good luck!", "Well played", "Nice move!", "Hurry up!",  "Oops!",
                                "Thank you", "Good game",  "Well done!",  "Bad luck!",  "Your turn!", "See you again"};
// Counted from the array, so a new phrase gets its button and its share of the scroll height
// without another edit.
constexpr int kPhraseCount = static_cast<int>(std::size(kPhrases));
constexpr float kPhraseRow = 70;

// Object names count from one while indices count from zero: field "emojiItem" with i = 0 gives
// "emojiItem (1)".
std::string EntryName(const std::string& field, int i) { return field + " (" + std::to_string(i + 1) + ")"; }

engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size, Vec2 at, Vec2 box,
                    FontStyle style = FontStyle::Normal, Color colour = colors::kText,
                    TextAnchor align = TextAnchor::MiddleCenter) {
    engine::Text* label = kit::MakeText(parent, name, text, size, style, align);
    Place(label->gameObject(), at, box);
    label->color = colour;
    return label;
}

using kit::Picture;

// The chip is a background and takes no raycasts, so taps are left to the buttons placed on it.
engine::Image* Chip(GameObject* parent, const std::string& name, Vec2 at, Vec2 size, float radius = 20) {
    engine::Image* image = kit::MakeImage(parent, name, "", kChip);
    Place(image->gameObject(), at, size);
    image->shape = engine::Shape::RoundedRect;
    image->cornerRadius = radius;
    image->raycastTarget = false;
    return image;
}

// A closed panel over the whole screen: a veil that closes it when tapped and a card of `size` at `at`.
Panel* Overlay(GameObject* canvas, const std::string& name, Vec2 at, Vec2 size, GameObject** card) {
    GameObject* root = kit::Stretch(engine::NewObject(name, canvas));
    // The veil is created before the card, so the card is the later sibling and lies over it.
    engine::Image* veil = kit::MakeImage(root, "veil", "", colors::kBackdrop);
    kit::Stretch(veil->gameObject());
    auto* closeOnTap = veil->gameObject()->AddComponent<engine::Button>();
    closeOnTap->targetGraphic = veil;
    *card = kit::MakePanel(root, "card", size);
    Place(*card, at);
    // The root is switched off before its Panel is added, so the overlay stays hidden until
    // something calls Activate on that Panel.
    root->SetActive(false);
    auto* panel = root->AddComponent<Panel>();
    panel->closesOnBack = true;
    // The listener is added last because it needs the Panel, which does not exist yet when the
    // button is made. It holds the pointer by value, as the local variable is gone by the time of
    // a tap.
    closeOnTap->onClick.AddListener([panel] { panel->Deactivate(); });
    return panel;
}

engine::Button* CloseButton(GameObject* card, Vec2 at, Panel* panel) {
    GameObject* o = Place(engine::NewObject("closeButton", card), at, {64, 64});
    auto* disc = o->AddComponent<engine::Image>();
    disc->shape = engine::Shape::Circle;
    disc->color = kChip;
    auto* button = o->AddComponent<engine::Button>();
    button->targetGraphic = disc;
    Picture(o, "icon", "icon_close", {0, 0}, {36, 36});
    button->onClick.AddListener([panel] { panel->Deactivate(); });
    return button;
}

// A row of emoji buttons, `perRow` to a row, from the top-left cell at `origin`.
void EmojiButtons(GameObject* parent, int count, int perRow, Vec2 origin, float step, float size) {
    for (int i = 0; i < count; ++i) {
        // The column is i % perRow and the row is i / perRow, with y falling for later rows. With
        // 6 to a row, step 104.8 and origin {-262, 46}, item 7 is in column 1 of row 1, at
        // {-157.2, -58.8}.
        const Vec2 at = origin + Vec2{step * static_cast<float>(i % perRow), -step * static_cast<float>(i / perRow)};
        engine::Button* button = kit::MakeButton(parent, EntryName("emojiItem", i), "", "");
        Place(button->gameObject(), at, {size, size});
        if (auto* image = button->gameObject()->GetComponent<engine::Image>()) {
            // The button was made without a label or sprite name, so its picture is set here;
            // white leaves the emoji's own colours untinted.
            image->sprite = "emoji_" + std::to_string(i);
            image->color = Color::White();
            image->preserveAspect = true;
        }
        auto* item = button->gameObject()->AddComponent<EmojiItem>();
        // Zero-based, to match the number in the sprite name rather than the one in the object
        // name.
        item->index = i;
        item->button = button;
    }
}

// Fills the card in two parts: a masked phrase list that scrolls, and an emoji strip that is a
// child of the card itself and so stays put while the phrases move.
Panel* BuildChatPanel(GameObject* canvas) {
    GameObject* card = nullptr;
    Panel* panel = Overlay(canvas, "chatPanel", {0, -300}, {680, 600}, &card);
    Label(card, "titleText", "Table Chat", 36, {0, 252}, {420, 52}, FontStyle::Bold, colors::kTitle);
    CloseButton(card, {284, 252}, panel);
    // The phrases scroll in two columns inside their part of the card.
    GameObject* view = Place(engine::NewObject("phrasesView", card), {0, 80}, {640, 280});
    view->AddComponent<engine::RectMask>();
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    GameObject* phrases = engine::NewObject("phrases", view);
    // Adding one before halving rounds up, so an odd last phrase still gets a row. Twelve phrases
    // give 6 rows and a height of 420, against a view of 280, which leaves 140 to scroll; thirteen
    // would give 7 rows and 490.
    const float height = kPhraseRow * static_cast<float>((kPhraseCount + 1) / 2);
    // The content is anchored across the view's top edge with its pivot at the top, so the list
    // starts at its first row and extra height extends downwards. The zero in sizeDelta keeps it
    // as wide as the view.
    phrases->SetAnchors({0, 1}, {1, 1});
    phrases->rect().pivot = {0.5f, 1};
    phrases->rect().sizeDelta = {0, height};
    phrases->AddComponent<engine::Image>()->color = Color::Clear();  // drags over the gaps scroll too
    scroll->content = phrases;
    for (int i = 0; i < kPhraseCount; ++i) {
        // Even entries go left and odd ones right, with y measured from the middle of the content.
        // At height 420, phrase 0 is at 210 - 35 = 175, phrase 3 is in row 1 at 105, and phrase 11
        // is in row 5 at -175.
        const Vec2 at{i % 2 == 0 ? -160.f : 160.f,
                      height / 2 - kPhraseRow / 2 - kPhraseRow * static_cast<float>(i / 2)};
        engine::Button* button = kit::MakeButton(phrases, EntryName("chatMessageItem", i), kPhrases[i],
                                                 i % 2 == 0 ? kit::kBlueButton : kit::kGreenButton);
        Place(button->gameObject(), at, {300, 62});
        button->Label()->fontSize = 24;
        auto* item = button->gameObject()->AddComponent<ChatMessageItem>();
        // The message comes from the same entry as the button's label, so the two cannot drift
        // apart.
        item->message = kPhrases[i];
        item->button = button;
    }
    GameObject* emoji = Chip(card, "emojis", {0, -170}, {640, 200}, 28)->gameObject();
    EmojiButtons(emoji, kEmojiCount, 6, {-262, 46}, 104.8f, 86);
    return panel;
}

// GameProfile goes on the holder, not on the panel it fills, so closing the card does not switch
// off the component's own object.
GameProfile* BuildProfileCard(GameObject* canvas, GameObject* holder) {
    auto* profile = holder->AddComponent<GameProfile>();
    GameObject* card = nullptr;
    Panel* panel = Overlay(canvas, "profilePanel", {0, 0}, {620, 820}, &card);
    profile->profilePanel = panel;
    CloseButton(card, {254, 354}, panel);
    // Made before the avatar and 10 units wider, so a rim of 5 units shows around the picture.
    engine::Image* ring = kit::MakeImage(card, "avatarRing", "", colors::kTitle);
    Place(ring->gameObject(), {0, 282}, {150, 150});
    ring->shape = engine::Shape::Circle;
    ring->raycastTarget = false;
    profile->avatarImage = Picture(card, "avatarImage", "avatar_0", {0, 282}, {140, 140});
    profile->nickanmeText = Label(card, "nickanmeText", "", 34, {0, 180}, {520, 48}, FontStyle::Bold);
    profile->usernameText =
        Label(card, "usernameText", "", 22, {0, 142}, {520, 32}, FontStyle::Normal, colors::kTextDim);

    struct Stat {
        const char* caption;
        const char* name;
        // A pointer to member names the GameProfile field that receives this row's text, which
        // lets one loop fill nine different fields.
        engine::Text* GameProfile::*view;
        bool rupees;
    };
    const Stat stats[] = {{"Games", "totalGamesText", &GameProfile::totalGamesText, false},
                          {"Won", "gameWonText", &GameProfile::gameWonText, false},
                          {"Classic wins", "classicGameWonText", &GameProfile::classicGameWonText, false},
                          {"Score wins", "pointGameWonText", &GameProfile::pointGameWonText, false},
                          {"Quick wins", "quickGameWonText", &GameProfile::quickGameWonText, false},
                          {"Other wins", "otherGameWonText", &GameProfile::otherGameWonText, false},
                          {"Winnings", "winnningText", &GameProfile::winnningText, true},
                          {"Fees paid", "feeText", &GameProfile::feeText, true},
                          {"Table entry", "amountText", &GameProfile::amountText, true}};
    // The bound must match the number of entries in stats: a larger one reads past the array, a
    // smaller one leaves GameProfile fields unset.
    for (int i = 0; i < 9; ++i) {
        const Stat& s = stats[i];
        // Two columns, with rows 64 apart. Entry 5 lands at {142, -44}; entry 8, the ninth, stands
        // alone on the left at {-142, -172}.
        const Vec2 at{i % 2 == 0 ? -142.f : 142.f, 84.f - 64.f * static_cast<float>(i / 2)};
        GameObject* chip = Chip(card, std::string(s.name) + "Row", at, {270, 56}, 18)->gameObject();
        Label(chip, "caption", s.caption, 20, {-60, 0}, {140, 40}, FontStyle::Normal, colors::kTextDim,
              TextAnchor::MiddleLeft);
        if (s.rupees) Label(chip, "rupee", "\u20B9", 22, {30, 0}, {20, 40}, FontStyle::Bold, colors::kTitle);
        // The rupee sign is a separate label, so this text holds the bare number, starting at "0".
        profile->*(s.view) = Label(chip, s.name, "0", 24, {84, 0}, {90, 40}, FontStyle::Bold,
                                   s.rupees ? colors::kTitle : colors::kText, TextAnchor::MiddleLeft);
    }
    Label(card, "emojiCaption", "Send a reaction", 22, {0, -258}, {520, 32}, FontStyle::Normal, colors::kTextDim);
    GameObject* emoji = Chip(card, "emojis", {0, -334}, {580, 100}, 26)->gameObject();
    // Six buttons at six to a row make a single row from x = -225 to 225, showing emoji_0 to
    // emoji_5, the first half of the picker's set.
    EmojiButtons(emoji, 6, 6, {-225, 0}, 90, 78);
    return profile;
}

}  // namespace

void BuildTableChat(GameObject* canvas, const BuiltBoard& board) {
    GameObject* holder = engine::NewObject("TableChat", canvas);
    holder->AddComponent<AvatarSelection>();
    auto* display = holder->AddComponent<PublicMessageData>();
    GameObject* templates = engine::NewObject("emojiTemplates", holder);
    // Switching off the parent hides the pictures together, while none of them is switched off
    // itself.
    templates->SetActive(false);
    for (int i = 0; i < kEmojiCount; ++i) {
        engine::Image* image =
            Picture(templates, "emoji_" + std::to_string(i), "emoji_" + std::to_string(i), {0, 0}, {84, 84});
        // Appended in index order, so position i in the list holds emoji_i.
        display->emoji.push_back(image->gameObject());
    }
    display->chatPanel = BuildChatPanel(canvas);
    GameProfile* profile = BuildProfileCard(canvas, holder);
    // The display and the profile component share one Panel, so both act on the same card.
    display->profilePanel = profile->profilePanel;
    // The board may have no chat icon, or one without a Button; the panel is still built then, but
    // nothing here opens it.
    if (board.gameChatIcon) {
        if (auto* button = board.gameChatIcon->GetComponent<engine::Button>()) {
            Panel* chat = display->chatPanel;
            button->onClick.AddListener([chat] { chat->Activate(); });
        }
    }
}

}  // namespace scenes
