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
#include "services/BackButton.h"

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

    // The board's seat panels take the bands above and below the board (two seats or four), so the
    // replay keeps to the screen's top band (back, title, step count, what the step did, the result)
    // and its bottom band (the controls, then the dice check).
    GameObject* top = kit::Anchor(engine::NewObject("topBar", canvas), {0.5f, 1}, {0, 0}, {720, 100});
    replay->backButton = kit::IconButton(top, "backButton", "icon_back", {-314, 0});
    replay->backButton->gameObject()->AddComponent<BackButton>();  // the back key leaves the replay too
    replay->titleText = kit::Label(top, "titleText", "Replay", 26, {0, 24}, {400, 36}, FontStyle::Bold,
                                   TextAnchor::MiddleCenter, colors::kTitle);
    replay->stepText = kit::Label(top, "stepText", "", 20, {290, 24}, {120, 30}, FontStyle::Normal,
                                  TextAnchor::MiddleRight, colors::kTextDim);
    replay->statusText =
        kit::Label(top, "statusText", "", 22, {40, -12}, {560, 30}, FontStyle::Bold, TextAnchor::MiddleCenter);
    replay->resultText = kit::Label(top, "resultText", "", 18, {40, -36}, {560, 24}, FontStyle::Normal,
                                    TextAnchor::MiddleCenter, colors::kTitle);
    // A replay has no table to chat with: the board's chat button goes (the board shows it when it starts).
    if (board.gameChatIcon) {
        board.uiManager->gameChatIcon = nullptr;
        board.gameChatIcon->SetActive(false);
    }

    GameObject* bottom = kit::Anchor(engine::NewObject("controls", canvas), {0.5f, 0}, {0, 50}, {720, 64});
    replay->playButton = kit::Button(bottom, "playButton", "Pause", {-250, 0}, {160, 64}, kit::kGreenButton);
    replay->playButtonText = replay->playButton->gameObject()->GetComponentInChildren<engine::Text>();
    replay->stepButton = kit::Button(bottom, "stepButton", "Step", {-80, 0}, {150, 64}, kit::kBlueButton);
    const char* speeds[] = {"1x", "2x", "4x"};
    for (int i = 0; i < 3; ++i) {
        replay->speedButtons[static_cast<std::size_t>(i)] =
            kit::Button(bottom, std::string("speed") + speeds[i] + "Button", speeds[i],
                        {70.f + 100.f * static_cast<float>(i), 0}, {90, 64}, kit::kBlueButton);
    }
    GameObject* check = kit::Anchor(engine::NewObject("diceCheck", canvas), {0.5f, 0}, {0, 8}, {680, 34});
    replay->diceCheckTick =
        kit::Picture(check, "diceCheckTick", "icon_check", {-325, 0}, {26, 26}, colors::kGreen)->gameObject();
    replay->diceCheckWarning = kit::Label(check, "diceCheckWarning", "!", 26, {-325, 0}, {26, 34}, FontStyle::Bold,
                                          TextAnchor::MiddleCenter, colors::kRed)
                                   ->gameObject();
    replay->diceCheckText =
        kit::Label(check, "diceCheckText", "", 18, {20, 0}, {620, 34}, FontStyle::Bold, TextAnchor::MiddleLeft);
    replay->diceCheckTick->SetActive(false);
    replay->diceCheckWarning->SetActive(false);
    kit::AddDialogs(canvas);
}

}  // namespace scenes
