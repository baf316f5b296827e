#include "scenes/ReplayScene.h"

#include "game/board/Player.h"
#include "game/board/UIManager.h"
#include "game/replay/ReplayPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "scenes/BoardBuilder.h"
#include "scenes/common/SceneKit.h"

namespace scenes {

namespace {

using engine::FontStyle;
using engine::GameObject;
using engine::TextAnchor;
namespace colors = kit::colors;

}  // namespace

void BuildReplayScene() {
    GameObject* canvas = kit::MakeCanvas("Canvas", "bg_game");
    BuiltBoard board = BuildBoard(canvas);
    auto* replay = engine::NewObject("ReplayPlayer", canvas)->AddComponent<ReplayPlayer>();
    for (std::size_t s = 0; s < board.seats.size(); ++s) replay->boardSeats[s] = board.seats[s].anyPlayer;

    GameObject* top = kit::Anchor(engine::NewObject("topBar", canvas), {0.5f, 1}, {0, -50}, {720, 100});
    replay->backButton = kit::IconButton(top, "backButton", "icon_back", {-306, 0});
    replay->titleText = kit::Label(top, "titleText", "Replay", 26, {30, 16}, {560, 36}, FontStyle::Bold,
                                   TextAnchor::MiddleCenter, colors::kTitle);
    // The texts keep to the left half above the board, clear of the seat panel at the top right.
    replay->stepText = kit::Label(top, "stepText", "", 20, {-170, -30}, {340, 30}, FontStyle::Normal,
                                  TextAnchor::MiddleLeft, colors::kTextDim);

    // What the step did and, at the end, the result: between the bar and the board.
    replay->statusText = kit::Label(top, "statusText", "", 22, {-170, -64}, {340, 34}, FontStyle::Bold,
                                    TextAnchor::MiddleLeft);
    replay->resultText = kit::Label(top, "resultText", "", 18, {-170, -98}, {340, 30}, FontStyle::Normal,
                                    TextAnchor::MiddleLeft, colors::kTitle);
    // A replay has no table to chat with: the board's chat button goes (the board shows it when it starts).
    if (board.gameChatIcon) {
        board.uiManager->gameChatIcon = nullptr;
        board.gameChatIcon->SetActive(false);
    }

    // The controls under the seat panel at the bottom left.
    GameObject* bottom = kit::Anchor(engine::NewObject("controls", canvas), {0.5f, 0}, {0, 48}, {720, 100});
    replay->playButton = kit::Button(bottom, "playButton", "Pause", {-250, 10}, {160, 72}, kit::kGreenButton);
    replay->playButtonText = replay->playButton->gameObject()->GetComponentInChildren<engine::Text>();
    replay->stepButton = kit::Button(bottom, "stepButton", "Step", {-80, 10}, {150, 72}, kit::kBlueButton);
    const char* speeds[] = {"1x", "2x", "4x"};
    for (int i = 0; i < 3; ++i) {
        replay->speedButtons[static_cast<std::size_t>(i)] =
            kit::Button(bottom, std::string("speed") + speeds[i] + "Button", speeds[i],
                        {70.f + 100.f * static_cast<float>(i), 10}, {90, 72}, kit::kBlueButton);
    }
    GameObject* check = kit::Place(engine::NewObject("diceCheck", top), {-170, -132}, {340, 34});
    replay->diceCheckTick = kit::Picture(check, "diceCheckTick", "icon_check", {-155, 0}, {26, 26}, colors::kGreen)
                                ->gameObject();
    replay->diceCheckWarning =
        kit::Label(check, "diceCheckWarning", "!", 26, {-155, 0}, {26, 34}, FontStyle::Bold, TextAnchor::MiddleCenter,
                   colors::kRed)
            ->gameObject();
    replay->diceCheckText =
        kit::Label(check, "diceCheckText", "", 18, {18, 0}, {300, 34}, FontStyle::Bold, TextAnchor::MiddleLeft);
    replay->diceCheckTick->SetActive(false);
    replay->diceCheckWarning->SetActive(false);
    kit::AddDialogs(canvas);
}

}  // namespace scenes
