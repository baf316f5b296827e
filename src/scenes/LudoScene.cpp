/*
 * Builds the whole object tree of the game scene in code and stores pointers to its widgets in the
 * fields of the session components that use them. Small helpers make placed labels, pictures,
 * shapes and overlays; above them sits one builder for each region of the screen. BuildGameScene
 * runs these in a fixed order: the board comes first because the session components take sprites
 * and seats from it, and those components come before the bars and panels, whose builders write
 * into their fields. Button listeners hold raw pointers to the components, so the components must
 * live as long as the buttons. Many panels and notices are built inactive and wait to be switched
 * on through the stored pointers.
 */
#include "scenes/LudoScene.h"

#include <string>
#include <vector>

#include "game/board/PlayerProfile_Multiplayer.h"
#include "game/board/Player_Multiplayer.h"
#include "game/session/CollectBootData.h"
#include "game/session/DiceNumberData.h"
#include "game/session/DiceNumberItem.h"
#include "game/session/GameEventHandler.h"
#include "game/session/GameRoom.h"
#include "game/session/InfoData.h"
#include "game/session/LagBanners.h"
#include "game/session/MissCountData.h"
#include "game/session/MoveManager.h"
#include "game/session/OnWinner.h"
#include "game/session/PlayerWaitItemList.h"
#include "game/session/TimedHide.h"
#include "game/session/TurnData.h"
#include "game/session/WaitingScreen.h"
#include "game/session/WinnerItemList.h"
#include "lobby/StackLayout.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/ParticleSystem.h"
#include "platform/engine/ui/Text.h"
#include "scenes/BoardBuilder.h"
#include "scenes/common/SceneKit.h"
#include "scenes/game/TableChat.h"
#include "services/AppLogsManager.h"
#include "services/audio/GameAudio.h"
#include "services/audio/UIClickSound.h"
#include "ui/panels/Panel.h"

namespace scenes {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using kit::Place;
using kit::Stretch;
namespace colors = kit::colors;

constexpr Color kGold = Color::Hex(0xFFD54A);
// The alpha of 0.82 leaves the board faintly visible behind an overlay that does not pass its own
// backdrop colour.
constexpr Color kDark{0.02f, 0.03f, 0.08f, 0.82f};
constexpr Color kPill{0.03f, 0.05f, 0.12f, 0.78f};
// These two tint the signal pictures only. The wide connection banners in BuildNotices spell out
// nearly the same colours themselves, so a change here does not reach them.
constexpr Color kWeak = Color::Hex(0xF2B705);
constexpr Color kPoor = Color::Hex(0xE0413A);

GameObject* Child(GameObject* parent, const std::string& name) { return engine::NewObject(name, parent); }

// The name of entry `i` of an array field with `count` entries.
std::string EntryName(const std::string& field, int i, int count) {
    // The index counts from 0 but the name counts from 1: entry 0 of 4 in "waitPlayers" becomes
    // "waitPlayers (1)", while a field with a single entry keeps its bare name.
    return count == 1 ? field : field + " (" + std::to_string(i + 1) + ")";
}

// Makes a text, then sets its place and colour. The returned pointer is what callers store in a
// component field when the text has to change later; fixed captions drop it.
engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size, Vec2 at, Vec2 box,
                    engine::FontStyle style = engine::FontStyle::Normal, Color colour = colors::kText) {
    engine::Text* label = kit::MakeText(parent, name, text, size, style);
    Place(label->gameObject(), at, box);
    label->color = colour;
    return label;
}

engine::Image* Picture(GameObject* parent, const std::string& name, const std::string& sprite, Vec2 at, Vec2 size,
                       Color colour = Color::White()) {
    engine::Image* image = kit::MakeImage(parent, name, sprite, colour);
    Place(image->gameObject(), at, size);
    // The size is a frame to fit into, not a stretch: a sprite that is not square keeps its
    // proportions inside it.
    image->preserveAspect = true;
    // Pictures are decoration and stay out of hit testing, so an icon laid on a button does not
    // become a tap target of its own.
    image->raycastTarget = false;
    return image;
}

// Draws a plain coloured form with no sprite. The radius matters for rounded rectangles, and half
// the height gives a full pill: the 150 by 32 clock passes 16.
engine::Image* Shape(GameObject* parent, const std::string& name, engine::Shape shape, Color colour, Vec2 at, Vec2 size,
                     float radius = 18) {
    engine::Image* image = kit::MakeImage(parent, name, "", colour);
    Place(image->gameObject(), at, size);
    image->shape = shape;
    image->cornerRadius = radius;
    image->raycastTarget = false;
    return image;
}

// A full-screen layer with a dark backdrop that takes every tap beneath it.
GameObject* Overlay(GameObject* parent, const std::string& name, Color backdrop = kDark) {
    GameObject* layer = Stretch(Child(parent, name));
    // The veil is added before any content, so cards and labels join the layer after it. Its
    // raycastTarget is not cleared, unlike in Picture and Shape, because the veil is what has to
    // catch the taps.
    engine::Image* veil = kit::MakeImage(layer, "backdrop", "", backdrop);
    Stretch(veil->gameObject());
    return layer;
}

// Makes a 76-unit square button with an empty caption and a 44-unit icon at its middle. The colour
// is applied through Skin, and only if the button object carries an Image. A caller may place the
// button again to resize it, but the icon keeps its size.
engine::Button* IconButton(GameObject* parent, const std::string& name, const std::string& icon, Vec2 at,
                           Color colour) {
    engine::Button* button = kit::MakeButton(parent, name, "", kit::kBlueButton);
    Place(button->gameObject(), at, {76, 76});
    if (auto* back = button->gameObject()->GetComponent<engine::Image>()) kit::Skin(back, kit::kBlueButton, colour);
    Picture(button->gameObject(), "icon", icon, {0, 0}, {44, 44});
    return button;
}

// A banner that hides itself after `seconds`.
GameObject* Banner(GameObject* parent, const std::string& name, const std::string& text, Color colour, Vec2 at,
                   Vec2 size, float seconds) {
    // The radius of half the height makes a pill, and the text box is 24 narrower and 8 lower than
    // it: a 560 by 64 banner gets a 536 by 56 text. BuildNotices looks the label up by the name
    // "text", so that name must stay.
    engine::Image* pill = Shape(parent, name, engine::Shape::RoundedRect, colour, at, size, size.y / 2);
    Label(pill->gameObject(), "text", text, 24, {0, 0}, size - Vec2{24, 8}, engine::FontStyle::Bold);
    pill->gameObject()->AddComponent<TimedHide>()->seconds = seconds;
    // Starts inactive, so nothing shows until the returned object is activated.
    pill->gameObject()->SetActive(false);
    return pill->gameObject();
}

// ---- The bar above the board ----

void BuildTopBar(GameObject* canvas, GameRoom* room, InfoData* info, GameSceneKind kind, engine::Button** exitButton) {
    // Everything in the bar stays above the top seats' panels (which begin 2 units below the
    // bar's centre): the exit button, the titles and the clock row must never cover a seat.
    GameObject* bar = kit::Anchor(Child(canvas, "topBar"), {0.5f, 1}, {0, -50}, {720, 100});
    *exitButton = IconButton(bar, "exitButton", "icon_back", {-306, 40}, colors::kBlue);
    // Shrinks the 76-unit square from IconButton to 68. Centred at 40, its lower edge is then at
    // 40 - 34 = 6, above the line where the seats begin.
    Place((*exitButton)->gameObject(), {-306, 40}, {68, 68});
    room->roomIdText = Label(bar, "roomIdText", "", 18, {0, 74}, {380, 26}, engine::FontStyle::Bold);
    // The kind decides only the starting text here: a contest reads "Tournament" at once, and a
    // table starts with an empty line.
    room->gameTypeText = Label(bar, "gameTypeText", kind == GameSceneKind::Contest ? "Tournament" : "", 18, {0, 48},
                               {380, 24}, engine::FontStyle::Normal, colors::kTextDim);
    Picture(bar, "signal", "signal_4", {258, 60}, {34, 34});
    room->pingText = Label(bar, "pingText", "", 18, {306, 60}, {90, 28}, engine::FontStyle::Bold, {0, 1, 0, 1});
    // The weak and poor icons sit on the same spot and each hides itself after 4 seconds. If both
    // are on, they overlap.
    room->weakSmallObject = Picture(bar, "weakSmallObject", "signal_2", {258, 24}, {30, 30}, kWeak)->gameObject();
    room->weakSmallObject->AddComponent<TimedHide>()->seconds = 4;
    room->weakSmallObject->SetActive(false);
    room->poorSmallObject = Picture(bar, "poorSmallObject", "signal_0", {258, 24}, {30, 30}, kPoor)->gameObject();
    room->poorSmallObject->AddComponent<TimedHide>()->seconds = 4;
    room->poorSmallObject->SetActive(false);

    // The contest clock and the private-table code share the row under the titles.
    engine::Image* clock =
        Shape(bar, "tournamentTimerObject", engine::Shape::RoundedRect, kPill, {0, 18}, {150, 32}, 16);
    // The clock is 32 high and centred at 18, so it covers 2 to 34 and stays clear of the seats,
    // which begin at -2.
    Picture(clock->gameObject(), "icon", "icon_info", {-52, 0}, {22, 22}, kGold);
    room->tournamentTimerText = Label(clock->gameObject(), "tournamentTimerText", "00:00", 22, {12, 0}, {100, 28},
                                      engine::FontStyle::Bold, kGold);
    room->tournamentTimerObject = clock->gameObject();
    // Hidden for both kinds at first, contests included; the room holds the object so that it can
    // be shown later.
    clock->gameObject()->SetActive(false);

    engine::Image* code =
        Shape(bar, "privateTableObject", engine::Shape::RoundedRect, kPill, {-170, 18}, {170, 32}, 16);
    // Unlike the clock, the code belongs to InfoData. The two pills can be visible together: this
    // one spans -255 to -85 and the clock -75 to 75, which leaves a gap of 10.
    info->privateTableCodeText =
        Label(code->gameObject(), "privateTableCodeText", "", 18, {0, 0}, {160, 28}, engine::FontStyle::Bold, kGold);
    info->privateTableObject = code->gameObject();
    code->gameObject()->SetActive(false);
}

// ---- The bar under the board: version, time, move counter, dealt dice, admin dice ----

void BuildBottomBar(GameObject* canvas, GameRoom* room, MoveManager* moves, PlayerProfile_Multiplayer* localPanel) {
    // The local player's panel is passed in only for the admin dice, whose taps go straight to it.
    // The move counter and dealt dice are handed to MoveManager, the other texts and the admin bar
    // to the room.
    GameObject* bar = kit::Anchor(Child(canvas, "bottomBar"), {0.5f, 0}, {0, 60}, {720, 120});
    room->timeText =
        Label(bar, "timeText", "", 16, {-250, -44}, {220, 24}, engine::FontStyle::Normal, colors::kTextDim);
    room->versionText =
        Label(bar, "versionText", "", 16, {290, -44}, {120, 24}, engine::FontStyle::Normal, colors::kTextDim);

    engine::Image* counter = Shape(bar, "movesObject", engine::Shape::RoundedRect, kPill, {-262, 12}, {170, 48}, 24);
    Label(counter->gameObject(), "movesLabel", "Moves", 18, {-34, 0}, {90, 30}, engine::FontStyle::Normal,
          colors::kTextDim);
    moves->moveText =
        Label(counter->gameObject(), "moveText", "0", 26, {44, 0}, {70, 36}, engine::FontStyle::Bold, kGold);
    // The whole pill is stored beside its number, so the counter can be hidden or shown without
    // touching the text.
    moves->movesObject = counter->gameObject();
    counter->gameObject()->SetActive(false);

    // The dealt dice of a ninja game: the ones still to use, and every one of the game.
    GameObject* rows = Place(Child(bar, "diceObject"), {70, 14}, {420, 100});
    // Builds one inactive sample die with the fields of its DiceNumberItem already wired. The
    // digit scales with the tile, at 0.6 of its size: 24 for the 40-unit die and 15.6 for the
    // 26-unit one.
    const auto dieTemplate = [](GameObject* holder, const std::string& name, float size) {
        engine::Image* bg = Shape(holder, name, engine::Shape::RoundedRect, Color::White(), {0, 0}, {size, size}, 8);
        auto* die = bg->gameObject()->AddComponent<DiceNumberItem>();
        die->defaultColor = Color::Hex(0x2F7CF6);
        die->bg = bg;
        die->numberText =
            Label(bg->gameObject(), "numberText", "", size * 0.6f, {0, 0}, {size, size}, engine::FontStyle::Bold);
        // Added after the number so that this translucent black cover lies over the whole tile,
        // digit included, when it is switched on.
        die->disableObject = Shape(bg->gameObject(), "disableObject", engine::Shape::RoundedRect, {0, 0, 0, 0.6f},
                                   {0, 0}, {size, size}, 8)
                                 ->gameObject();
        die->disableObject->SetActive(false);
        bg->gameObject()->SetActive(false);
        return bg->gameObject();
    };
    moves->diceParent = Place(Child(rows, "diceParent"), {0, 22}, {420, 44});
    // Each row begins with an empty object, so dice added behind it start at child index 1. Code
    // that counts or clears the children has to allow for it.
    Child(moves->diceParent, "rowStart");
    moves->allDiceParent = Place(Child(rows, "allDiceParent"), {0, -24}, {420, 30});
    Child(moves->allDiceParent, "rowStart");
    // The templates hang beside the two row holders, not inside them, so they are not among the
    // children of either row.
    moves->diceTemplate = dieTemplate(rows, "diceTemplate", 40);
    moves->allDiceTemplate = dieTemplate(rows, "allDiceTemplate", 26);
    moves->diceObject = rows;
    rows->SetActive(false);

    // The admin dice: a roll of a chosen face on the local player's own turn.
    engine::Image* admin = Shape(bar, "preBuildDice", engine::Shape::RoundedRect, kPill, {0, -40}, {420, 50}, 25);
    // Six tiles of 44 at a step of 66: face 1 lands at -165, face 6 at 165, with gaps of 22. The
    // outer edges at 187 either way fit the 420-wide pill. EntryName adds 1 to its index, hence
    // face - 1.
    for (int face = 1; face <= 6; ++face) {
        engine::Button* die = kit::MakeButton(admin->gameObject(), EntryName("diceFace", face - 1, 6), "", "");
        Place(die->gameObject(), {-165.f + 66.f * static_cast<float>(face - 1), 0}, {44, 44});
        if (auto* image = die->gameObject()->GetComponent<engine::Image>()) {
            image->sprite = "dice_" + std::to_string(face);
            image->color = Color::White();
        }
        // The face is captured by value, so each button keeps its own number after the loop moves
        // on. The panel pointer must be valid whenever a tap arrives.
        die->onClick.AddListener([localPanel, face] { localPanel->GetTestDiceNumber(face); });
    }
    room->preBuildDice = admin->gameObject();
    admin->gameObject()->SetActive(false);
}

// ---- Notices over the board ----

void BuildNotices(GameObject* canvas, GameRoom* room, MoveManager* moves) {
    room->missObject = Banner(canvas, "missObject", "", Color::Hex(0xB3261E, 0.94f), {0, 250}, {560, 64}, 3);
    // The label has to be fetched before it is renamed in the next step; afterwards a search for
    // "text" under this banner no longer finds it.
    room->missTurnText = room->missObject->Find("text")->GetComponent<engine::Text>();
    room->missObject->Find("text")->SetName("missTurnText");
    moves->extraMoveObject =
        Banner(canvas, "extraMoveObject", "Extra move!", Color::Hex(0x2FB24C, 0.94f), {0, -250}, {300, 60}, 2);
    // Weak and poor banners share one place and size, so they cover each other if both are active.
    room->weakConnectionObject = Banner(canvas, "weakConnectionObject", "Weak connection",
                                        Color(0.95f, 0.72f, 0.02f, 0.95f), {0, 480}, {360, 56}, 3);
    room->poorConenctionObject = Banner(canvas, "poorConenctionObject", "Poor connection",
                                        Color(0.88f, 0.25f, 0.23f, 0.95f), {0, 480}, {360, 56}, 3);
}

// ---- The waiting screen ----

WaitingScreen* BuildWaitingScreen(GameObject* canvas, InfoData* info, GameSceneKind kind) {
    GameObject* holder = Stretch(Child(canvas, "WaitingScreen"));
    // The component sits on the outer holder, which stays active, while only the inner screen is
    // switched off. Hiding the screen therefore does not deactivate the component with it.
    auto* wait = holder->AddComponent<WaitingScreen>();
    GameObject* screen = Overlay(holder, "waitScreen", {0.02f, 0.03f, 0.1f, 0.9f});
    wait->waitScreen = screen;
    GameObject* card = kit::MakePanel(screen, "card", {660, 900});
    Place(card, {0, 0});
    Label(screen, "title", kind == GameSceneKind::Contest ? "Tournament Table" : "Finding Players", 40, {0, 385},
          {600, 60}, engine::FontStyle::Bold, colors::kTitle);
    // The text fields of WaitingScreen are lists, and this layout supplies one entry for each of
    // them.
    wait->gameTypeText.push_back(Label(screen, "gameTypeText", "", 26, {0, 335}, {600, 40}, engine::FontStyle::Bold));
    wait->counterText = Label(screen, "counterText", "", 64, {0, 250}, {400, 90}, engine::FontStyle::Bold, kGold);

    // The pot in the middle: where the coins fly, with the prize.
    engine::Image* pot = Picture(screen, "midPos", "coin", {0, 0}, {120, 120});
    wait->midPos = pot->gameObject();
    Label(screen, "prizeLabel", "Prize Pool", 22, {0, -86}, {300, 32}, engine::FontStyle::Normal, colors::kTextDim);
    wait->winText.push_back(Label(screen, "winText", "0", 34, {0, -124}, {300, 46}, engine::FontStyle::Bold, kGold));

    // Four cards round the pot; a two-player table shows the first two, left and right.
    const Vec2 at[4] = {{-205, 40}, {205, 40}, {-205, -250}, {205, -250}};
    // The order matters: indices 0 and 1 are the upper left and upper right cards, the pair for a
    // two-player table. Indices 2 and 3 are the lower ones.
    for (int i = 0; i < 4; ++i) {
        GameObject* c = Place(Child(screen, EntryName("waitPlayers", i, 4)), at[i], {230, 250});
        Shape(c, "cardBg", engine::Shape::RoundedRect, Color::Hex(0x1C2742, 0.96f), {0, 0}, {230, 250}, 24);
        auto* item = c->AddComponent<PlayerWaitItemList>();
        // The ring is 132 across and the avatar over it 120, which leaves a gold rim of 6 all
        // round.
        Shape(c, "avatarRing", engine::Shape::Circle, kGold, {0, 40}, {132, 132});
        item->playerImage = Picture(c, "playerImage", "avatar_0", {0, 40}, {120, 120});
        item->usernameText = Label(c, "usernameText", "Searching...", 24, {0, -52}, {210, 36}, engine::FontStyle::Bold);
        engine::Image* found = Shape(c, "stopObject", engine::Shape::Circle, colors::kGreen, {70, 94}, {40, 40});
        Picture(found->gameObject(), "tick", "icon_check", {0, 0}, {26, 26});
        // The green tick is built but hidden, because a card starts out as "Searching...".
        found->gameObject()->SetActive(false);
        item->stopObject = found->gameObject();
        for (int k = 0; k < 3; ++k) {
            GameObject* coin =
                Picture(c, EntryName("coins", k, 3), "coin", {-40.f + 40.f * static_cast<float>(k), -100}, {36, 36})
                    ->gameObject();
            coin->SetActive(false);
            item->coins.push_back(coin);
        }
        c->SetActive(false);
        // Each card is registered twice, as an object with the waiting screen and as a component
        // with InfoData. Both lists are filled in the same pass, so one index means the same card
        // in both.
        wait->waitPlayers.push_back(c);
        info->waitPlayers.push_back(item);
    }

    // The escape takes exactly four hex digits, so the literal is the rupee sign followed by the
    // digit 0, the starting amount.
    wait->bootText.push_back(
        Label(screen, "bootText", "Entry Fee : \u20B90", 28, {0, -400}, {500, 42}, engine::FontStyle::Bold));
    Label(screen, "searchText", "Waiting for players", 22, {0, -350}, {400, 32}, engine::FontStyle::Normal,
          colors::kTextDim);
    // Three dots follow the waiting text at 150, 172 and 194, all dark at first. The list keeps
    // them in left-to-right order.
    for (int i = 0; i < 3; ++i) {
        engine::Image* dot = Shape(screen, EntryName("obj", i, 3), engine::Shape::Circle, kGold,
                                   {150.f + 22.f * static_cast<float>(i), -350}, {12, 12});
        dot->gameObject()->SetActive(false);
        wait->obj.push_back(dot->gameObject());
    }
    screen->SetActive(false);
    return wait;
}

// ---- The result screen ----

WinnerItemList* ResultRow(GameObject* parent, const std::string& name, Vec2 size) {
    // Shared by the list template and the single row at the bottom of the result screen. Positions
    // derive from the given size: at 600 by 72 the place badge is centred at -258, the avatar at
    // -188 and the amount at 214, under the "Prize" heading.
    engine::Image* bg = kit::MakeImage(parent, name, "", Color::Hex(0xEEF1FA));
    Place(bg->gameObject(), {0, 0}, size);
    bg->shape = engine::Shape::RoundedRect;
    bg->cornerRadius = size.y / 2;
    bg->raycastTarget = false;
    auto* row = bg->gameObject()->AddComponent<WinnerItemList>();
    row->bg = bg;
    // The sprite names come in pairs, one for a win and one as the default. The row is built in
    // its default look, with the star and the blue amount plate.
    row->winSprite = "button_orange";
    row->defaultBgSprite = "";  // a plain light card, so that the dark names read on it
    row->winTextbgWinSprite = "crown";
    row->winTextDefaultBgSprite = "star";
    row->amountTextWinSprite = "button_green";
    row->amountTextDefaultBgSprite = "button_blue";
    const float h = size.y;
    row->winTextbg = Picture(bg->gameObject(), "winTextbg", "star", {-size.x / 2 + 42, 0}, {h - 16, h - 16});
    row->winPlaceText = Label(row->winTextbg->gameObject(), "winPlaceText", "0", 24, {0, -2}, {40, 30},
                              engine::FontStyle::Bold, Color::Hex(0x1C2742));
    row->avatarImage = Picture(bg->gameObject(), "avatarImage", "avatar_0", {-size.x / 2 + 112, 0}, {h - 14, h - 14});
    // Taking 340 off the width leaves the name a box of 260 in a 600-wide row, from -140 to 120.
    // That clears the avatar on the left and the amount plate, which starts at 144.
    row->usernameText = Label(bg->gameObject(), "usernameText", "", 24, {-10, 0}, {size.x - 340, h - 8},
                              engine::FontStyle::Bold, Color::Black());
    row->amountTextBg = kit::MakeImage(bg->gameObject(), "amountTextBg", "button_blue");
    Place(row->amountTextBg->gameObject(), {size.x / 2 - 86, 0}, {140, h - 18});
    row->amountTextBg->raycastTarget = false;
    // The currency sign is a label of its own, so winAmountText holds the number alone.
    Label(row->amountTextBg->gameObject(), "rupee", "\u20B9", 22, {-46, 0}, {30, 30}, engine::FontStyle::Bold);
    row->winAmountText =
        Label(row->amountTextBg->gameObject(), "winAmountText", "0", 22, {10, 0}, {90, 30}, engine::FontStyle::Bold);
    return row;
}

OnWinner* BuildResultScreen(GameObject* canvas) {
    GameObject* holder = Child(canvas, "OnWinner");
    // The component lives on a separate active holder and the popup is a sibling under the canvas,
    // so hiding the popup leaves the component's object active.
    auto* result = holder->AddComponent<OnWinner>();
    GameObject* popup = Overlay(canvas, "winPopup", {0.02f, 0.03f, 0.1f, 0.92f});
    result->winPopup = popup;
    GameObject* card = kit::MakePanel(popup, "card", {660, 1060});
    Place(card, {0, -20});

    // The win and lose headers fill the same area and both start hidden. Only one of them should
    // be on at a time.
    GameObject* win = Place(Child(popup, "youWin"), {0, 380}, {600, 260});
    Picture(win, "trophy", "trophy", {0, 30}, {200, 200});
    Label(win, "title", "You Won!", 48, {0, -110}, {500, 64}, engine::FontStyle::Bold, colors::kTitle);
    result->youWin = win;
    GameObject* lose = Place(Child(popup, "youLoose"), {0, 380}, {600, 260});
    Picture(lose, "avatar", "avatar_3", {0, 40}, {170, 170});
    Label(lose, "title", "Game Over", 48, {0, -110}, {500, 64}, engine::FontStyle::Bold, colors::kTextDim);
    result->youLoose = lose;
    win->SetActive(false);
    lose->SetActive(false);
    // The emitters stand at -200, 0 and 200 above the header. They are set to loop, so their
    // objects stay inactive until wanted; the list holds the components, and the object is reached
    // through them.
    for (int i = 0; i < 3; ++i) {
        GameObject* p =
            Place(Child(popup, EntryName("system", i, 3)), {-200.f + 200.f * static_cast<float>(i), 420}, {10, 10});
        auto* particles = p->AddComponent<engine::ParticleSystem>();
        particles->count = 40;
        particles->duration = 1.6f;
        particles->loop = true;
        particles->size = 12;
        p->SetActive(false);
        result->system.push_back(particles);
    }

    result->wonText = Label(popup, "wonText", "", 30, {0, 200}, {600, 44}, engine::FontStyle::Bold);
    result->myRankText = Label(popup, "myRankText", "", 26, {0, 156}, {600, 38}, engine::FontStyle::Bold, kGold);
    Label(popup, "winnerLabel", "Winner", 20, {-120, 116}, {160, 30}, engine::FontStyle::Normal, colors::kTextDim);
    result->winnerNameText = Label(popup, "winnerNameText", "", 22, {60, 116}, {300, 30}, engine::FontStyle::Bold);

    GameObject* rows = Place(Child(popup, "parent"), {0, -80}, {600, 330});
    // The header goes in as the first child of the stacked list, so result rows added later follow
    // it, 10 apart. Clearing the list without sparing that child would remove the headings too.
    rows->AddComponent<StackLayout>()->spacing = 10;
    GameObject* header = Place(Child(rows, "header"), {0, 0}, {600, 34});
    Label(header, "rankHead", "Rank", 20, {-250, 0}, {90, 30}, engine::FontStyle::Bold, colors::kTextDim);
    Label(header, "playerHead", "Player", 20, {-40, 0}, {200, 30}, engine::FontStyle::Bold, colors::kTextDim);
    Label(header, "prizeHead", "Prize", 20, {214, 0}, {120, 30}, engine::FontStyle::Bold, colors::kTextDim);
    result->parent = rows;
    // The template is a child of the popup and not of the stacked list, so it takes no slot there.
    WinnerItemList* tmpl = ResultRow(popup, "rowTemplate", {600, 72});
    tmpl->gameObject()->SetActive(false);
    result->rowTemplate = tmpl->gameObject();

    result->winnerItemList = ResultRow(popup, "winnerItemList", {600, 96});
    // ResultRow puts its row at the centre, so this one has to be moved to its place near the
    // bottom. It is also taller, 96 against 72, which enlarges its badge and avatar.
    Place(result->winnerItemList->gameObject(), {0, -330}, {600, 96});
    result->winnerItemList->usernameText->fontSize = 22;

    result->menuButton = kit::MakeButton(popup, "menuButton", "Lobby", kit::kGreenButton);
    Place(result->menuButton->gameObject(), {0, -460}, {320, 92});
    kit::SavePictureButton(popup, {230, -460});
    // Switched off last, once its contents are in place. The headers and particles inside have
    // their own inactive state, so activating the popup alone does not show them.
    popup->SetActive(false);
    return result;
}

// ---- The exit panel and the reconnecting panel ----

Panel* BuildExitPanel(GameObject* canvas, GameEventHandler* handler) {
    GameObject* layer = Overlay(canvas, "exitPanel");
    // The Panel component is on the full-screen layer, so it covers the backdrop together with the
    // card. The caller stores it in the room for the exit button to open.
    auto* panel = layer->AddComponent<Panel>();
    GameObject* card = kit::MakePanel(layer, "card", {560, 460});
    Label(card, "titleText", "Game Menu", 38, {0, 160}, {480, 60}, engine::FontStyle::Bold, colors::kTitle);
    Label(card, "msgText", "Leaving ends the battle for you.", 24, {0, 92}, {480, 40});
    engine::Button* resume = kit::MakeButton(card, "resumeButton", "Resume", kit::kGreenButton);
    Place(resume->gameObject(), {0, 4}, {340, 92});
    resume->onClick.AddListener([panel] { panel->Deactivate(); });
    engine::Button* leave = kit::MakeButton(card, "exitGameButton", "Exit Game", kit::kRedButton);
    Place(leave->gameObject(), {0, -116}, {340, 92});
    // The menu is closed first and only then is the game left, so the panel is not still open when
    // ExitGame runs.
    leave->onClick.AddListener([panel, handler] {
        panel->Deactivate();
        handler->ExitGame();
    });
    layer->SetActive(false);
    return panel;
}

GameObject* BuildConnectionLostPanel(GameObject* canvas, GameRoom* room) {
    GameObject* layer = Overlay(canvas, "connectionLostPopUp");
    GameObject* card = kit::MakePanel(layer, "card", {580, 560});
    Picture(card, "signal", "signal_0", {0, 186}, {90, 90}, kPoor);
    Label(card, "titleText", "Connection Lost", 38, {0, 104}, {500, 60}, engine::FontStyle::Bold, colors::kTitle);
    Label(card, "msgText", "Reconnecting to your table...", 26, {0, 46}, {500, 40});
    engine::Button* retry = kit::MakeButton(card, "retryButton", "Retry", kit::kGreenButton);
    Place(retry->gameObject(), {0, -48}, {340, 88});
    // A tap runs both room calls in this order. The listener does not hide the panel itself.
    retry->onClick.AddListener([room] {
        room->OnRetry();
        room->Encrypt();
    });
    engine::Button* lobby = kit::MakeButton(card, "lobbyButton", "Lobby", kit::kBlueButton);
    Place(lobby->gameObject(), {-90, -160}, {170, 80});
    // Lobby and Quit are separate ways out, and both are left to the room; the buttons carry no
    // logic of their own.
    lobby->onClick.AddListener([room] { room->MoveLobbyError(); });
    engine::Button* quit = kit::MakeButton(card, "quitButton", "Quit", kit::kRedButton);
    Place(quit->gameObject(), {90, -160}, {170, 80});
    quit->onClick.AddListener([room] { room->Quit(); });
    layer->SetActive(false);
    return layer;
}

}  // namespace

// The ordinary table is the shared scene with the Table kind. The kind changes only titles in this
// code: the line in the top bar and the heading of the waiting screen.
void BuildLudoScene() { BuildGameScene(GameSceneKind::Table); }

void BuildGameScene(GameSceneKind kind) {
    GameObject* canvas = kit::MakeCanvas("Canvas", "bg_game");
    // A root of its own: the log keeper survives scene loads, and it takes its whole root along.
    if (!AppLogsManager::instance()) engine::NewObject("AppLogsManager")->AddComponent<AppLogsManager>();
    // Every control clicks; the app's one sound player carries on from the last screen.
    AddClickSounds(canvas);
    GameAudio::EnsurePlayer();

    // The board is built before the session because its sprites, colours and seats are handed to
    // the components below. It is a local value, so whatever they need must be passed on before
    // this function returns.
    BuiltBoard board = BuildBoard(canvas);
    // Every session component gets a named child object of its own under this one node.
    GameObject* session = Stretch(Child(canvas, "GameSession"));
    auto* room = Child(session, "GameRoom")->AddComponent<GameRoom>();
    room->diceSpriteList = board.diceSpriteList;
    room->diceAnimSprite = board.diceAnimSprite;
    auto* handler = Child(session, "GameEventHandler")->AddComponent<GameEventHandler>();
    handler->boardColor = board.boardColor;
    handler->tokenSprite = board.tokenSprite;
    handler->mainBoardBg = board.boardImage;
    auto* info = Child(session, "InfoData")->AddComponent<InfoData>();
    info->fourPlayers = board.fourPlayers;
    Child(session, "TurnData")->AddComponent<TurnData>();
    Child(session, "DiceNumberData")->AddComponent<DiceNumberData>();
    Child(session, "MissCountData")->AddComponent<MissCountData>();
    auto* moves = Child(session, "MoveManager")->AddComponent<MoveManager>();
    // LagBanners needs the room pointer, so the room has to exist by this point.
    Child(session, "LagBanners")->AddComponent<LagBanners>()->room = room;

    // BuildTopBar returns the button through this pointer because the panel it opens does not
    // exist yet; the listener is attached further down.
    engine::Button* exitButton = nullptr;
    BuildTopBar(canvas, room, info, kind, &exitButton);
    // Seat 0 is treated as the local player's, so the admin dice act on that seat's profile.
    BuildBottomBar(canvas, room, moves, board.seats[0].profile);
    BuildNotices(canvas, room, moves);
    WaitingScreen* wait = BuildWaitingScreen(canvas, info, kind);
    // Must follow BuildWaitingScreen, which creates the screen object handed over here.
    Child(session, "CollectBootData")->AddComponent<CollectBootData>()->playerWaitScreen = wait->waitScreen;
    BuildResultScreen(canvas);
    room->exitPanel = BuildExitPanel(canvas, handler);
    // The listener captures the room and reads exitPanel at the moment of the tap, so it opens
    // whichever panel the room holds then. The field must not be null by that time.
    exitButton->onClick.AddListener([room] { room->exitPanel->Activate(); });
    room->connectionLostPopUp = BuildConnectionLostPanel(canvas, room);
    // Chat takes the finished board as well as the canvas, so it cannot be built ahead of
    // BuildBoard.
    BuildTableChat(canvas, board);
    kit::AddDialogs(canvas);
}

}  // namespace scenes
