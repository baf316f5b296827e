/*
 * Builds the board game played on one device, against friends or against the computer. BuildScene
 * makes the canvas, has BuildBoard fill it and passes the resulting BuiltBoard on: its controller
 * goes to a LocalTurns component, its seats to the OnWinner result. The board therefore has to
 * exist before the turns and the result screen are set up. Colour, names and avatar come from the
 * shared UserStats record, and the LocalOpponents value is the one difference between the two
 * entry points.
 */
#include "scenes/LocalGameScene.h"

#include <string>

#include "game/board/GameController.h"
#include "game/board/Player.h"
#include "game/board/UIManager.h"
#include "game/local/LocalTurns.h"
#include "game/session/OnWinner.h"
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
#include "services/AppLogsManager.h"
#include "services/Popup.h"
#include "services/audio/GameAudio.h"
#include "services/audio/UIClickSound.h"

namespace scenes {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using kit::Place;
using kit::Stretch;
namespace colors = kit::colors;

constexpr Color kGold = Color::Hex(0xFFD54A);

GameObject* Child(GameObject* parent, const std::string& name) { return engine::NewObject(name, parent); }

engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size, Vec2 at, Vec2 box,
                    engine::FontStyle style = engine::FontStyle::Normal, Color colour = colors::kText) {
    engine::Text* label = kit::MakeText(parent, name, text, size, style);
    Place(label->gameObject(), at, box);
    label->color = colour;
    return label;
}

using kit::Picture;

void BuildTopBar(GameObject* canvas, LocalOpponents opponents) {
    GameObject* bar = kit::Anchor(Child(canvas, "topBar"), {0.5f, 1}, {0, -50}, {720, 100});
    engine::Button* exit = kit::MakeButton(bar, "exitButton", "", kit::kBlueButton);
    // Above the top seats' panels, which begin just below the bar's centre.
    Place(exit->gameObject(), {-306, 40}, {68, 68});
    Picture(exit->gameObject(), "icon", "icon_back", {0, 0}, {44, 44});
    // A click only opens a question; leaving happens in the popup's first action. None of these
    // lambdas captures anything, so they hold no pointers into the scene.
    exit->onClick.AddListener([] {
        Popup::Show(
            "Leave Game", "Leave this game? It is not saved.", "Leave",
            [] {
                // The controller is looked up when "Leave" is pressed, not when the bar is built.
                // If there is none at that moment, the action does nothing.
                if (GameController* c = GameController::instance()) c->BackToLobby();
            },
            // "Stay" closes the question: a button without an action would leave the player stuck.
            "Stay", [] { Popup::Dismiss(); });
    });
    Label(bar, "titleText", opponents == LocalOpponents::Computer ? "Play vs Computer" : "Play with Friends", 30,
          {0, 44}, {380, 40}, engine::FontStyle::Bold, colors::kTitle);
}

// Positions are measured from the row's centre and derived from its size. For 600 x 80 the badge
// sits at x = -258 and is 64 wide, the avatar at -188 and 66 wide, so it ends at -155. The name
// box is 360 wide around x = 40 and starts at -140, which leaves 15 units after the avatar.
WinnerItemList* ResultRow(GameObject* parent, const std::string& name, Vec2 size) {
    engine::Image* bg = kit::MakeImage(parent, name, "", Color::Hex(0xEEF1FA));
    Place(bg->gameObject(), {0, 0}, size);
    bg->shape = engine::Shape::RoundedRect;
    // Half the height turns the short sides into half circles: a row 80 high gets a radius of 40.
    bg->cornerRadius = size.y / 2;
    bg->raycastTarget = false;
    auto* row = bg->gameObject()->AddComponent<WinnerItemList>();
    row->bg = bg;
    row->winSprite = "button_orange";
    row->defaultBgSprite = "";
    row->winTextbgWinSprite = "crown";
    row->winTextDefaultBgSprite = "star";
    const float h = size.y;
    row->winTextbg = Picture(bg->gameObject(), "winTextbg", "star", {-size.x / 2 + 42, 0}, {h - 16, h - 16});
    // The place number is a child of the badge, not of the row, so it moves and hides together
    // with the badge.
    row->winPlaceText = Label(row->winTextbg->gameObject(), "winPlaceText", "0", 24, {0, -2}, {40, 30},
                              engine::FontStyle::Bold, Color::Hex(0x1C2742));
    row->avatarImage = Picture(bg->gameObject(), "avatarImage", "avatar_0", {-size.x / 2 + 112, 0}, {h - 14, h - 14});
    row->usernameText = Label(bg->gameObject(), "usernameText", "", 26, {40, 0}, {size.x - 240, h - 8},
                              engine::FontStyle::Bold, Color::Black());
    return row;
}

// The result: the finishers in finishing order and the way back to the lobby.
void BuildResultScreen(GameObject* canvas, const BuiltBoard& board) {
    // OnWinner sits on an object of its own beside the popup. The popup is switched off at the end
    // of this function, while the object with the component stays active.
    auto* result = Child(canvas, "OnWinner")->AddComponent<OnWinner>();
    // The order of players is the order of the board's seats, not the finishing order.
    for (const BoardSeat& seat : board.seats) result->players.push_back(seat.anyPlayer);
    GameObject* popup = Stretch(Child(canvas, "winPopup"));
    Stretch(kit::MakeImage(popup, "backdrop", "", Color(0.02f, 0.03f, 0.1f, 0.92f))->gameObject());
    result->winPopup = popup;
    Place(kit::MakePanel(popup, "card", {660, 860}), {0, -10});
    Picture(popup, "trophy", "trophy", {0, 300}, {200, 200});
    Label(popup, "title", "Game Over", 48, {0, 170}, {560, 64}, engine::FontStyle::Bold, colors::kTitle);
    Label(popup, "rankCaption", "Final places", 24, {0, 118}, {560, 36}, engine::FontStyle::Normal, colors::kTextDim);
    // Three emitters stand above the card at x = -200, 0 and 200. Their names are "system",
    // "system (2)" and "system (3)", the number being i + 1.
    for (int i = 0; i < 3; ++i) {
        GameObject* p = Place(Child(popup, i == 0 ? std::string("system") : "system (" + std::to_string(i + 1) + ")"),
                              {-200.f + 200.f * static_cast<float>(i), 330}, {10, 10});
        auto* particles = p->AddComponent<engine::ParticleSystem>();
        particles->count = 40;
        particles->duration = 1.6f;
        particles->loop = true;
        particles->size = 12;
        result->system.push_back(particles);
    }
    GameObject* rows = Place(Child(popup, "parent"), {0, -60}, {600, 330});
    rows->AddComponent<StackLayout>()->spacing = 12;
    Place(Child(rows, "header"), {0, 0}, {600, 4});
    result->parent = rows;
    // The template hangs under the popup and not under "parent", so it takes no place in the
    // stacked rows. It is inactive, so a copy made from it may need switching on before it shows.
    WinnerItemList* tmpl = ResultRow(popup, "rowTemplate", {600, 80});
    tmpl->gameObject()->SetActive(false);
    result->rowTemplate = tmpl->gameObject();
    // No listener is added here; OnWinner receives the button through its field.
    result->menuButton = kit::MakeButton(popup, "menuButton", "Lobby", kit::kGreenButton);
    Place(result->menuButton->gameObject(), {0, -350}, {320, 92});
    kit::SavePictureButton(popup, {230, -350});
    // Hidden last, once the whole popup is in place and OnWinner holds its pointers.
    popup->SetActive(false);
}

// Shared by both variants. The top bar, the result screen and the dialogs go onto the canvas after
// the board.
void BuildScene(LocalOpponents opponents) {
    GameObject* canvas = kit::MakeCanvas("Canvas", "bg_game");
    // A root of its own: it keeps itself across scene loads, and would keep whatever root holds it.
    if (!AppLogsManager::instance()) engine::NewObject("AppLogsManager")->AddComponent<AppLogsManager>();
    // Every control clicks; the app's one sound player carries on from the last screen.
    AddClickSounds(canvas);
    GameAudio::EnsurePlayer();
    // The options must be complete before BuildBoard is called, since the board is built from
    // them.
    BoardOptions options;
    options.localGame = true;
    options.localColour = UserStats::tokenColor;
    BuiltBoard board = BuildBoard(canvas, options);
    // Nobody to chat with on one device.
    board.uiManager->gameChatIcon = nullptr;
    // Clearing the manager's pointer does not remove the icon from the scene; it is hidden through
    // the pointer that BuiltBoard holds.
    board.gameChatIcon->SetActive(false);
    // A game that did not come through the set-up screen (the switch from a table to the
    // computer) has no names yet.
    if (UserStats::locaPlayerNames.size() < 4)
        UserStats::locaPlayerNames = local_names::ForSeats(
            {}, opponents, UserStats::userDetail ? UserStats::userDetail->nickName : std::string());
    auto* turns = Child(canvas, "LocalTurns")->AddComponent<LocalTurns>();
    turns->controller = board.controller;
    turns->opponents = opponents;
    // Without a user record the avatar number falls back to 0.
    turns->ownAvatar = UserStats::userDetail ? UserStats::userDetail->avatar : 0;
    BuildTopBar(canvas, opponents);
    BuildResultScreen(canvas, board);
    kit::AddDialogs(canvas);
}

}  // namespace

void BuildLocalGameScene() { BuildScene(LocalOpponents::Friends); }

// Passing Computer changes the title, the opponents given to LocalTurns and the names made up when
// fewer than four are on record.
void BuildComputerGameScene() { BuildScene(LocalOpponents::Computer); }

}  // namespace scenes
