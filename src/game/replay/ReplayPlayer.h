#pragma once

// The replay scene's player: asks the server for the record of GameStats::replayGameId ("rpg"), then
// plays it on the board, one step at a time at 1x, 2x or 4x, with pause and step. It shows who did what,
// the result at the end, and the check of the game's dice (every recorded roll against the revealed
// seed). The board's tokens are placed from the state after each step, so a step is never lost.

#include <array>
#include <optional>
#include <string>

#include "game/replay/ReplayRecord.h"
#include "game/session/Subscription.h"
#include "platform/engine/Component.h"
#include "platform/gameserver/Entities.h"
#include "platform/gameserver/Params.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine
class Player;

class ReplayPlayer : public engine::Component {
    LUDO_COMPONENT(ReplayPlayer)
  public:
    std::array<Player*, 4> boardSeats{};  // board seat 0 ... 3 (0: the bottom-left, the viewer's)
    engine::Text* titleText = nullptr;
    engine::Text* statusText = nullptr;
    engine::Text* stepText = nullptr;
    engine::Text* resultText = nullptr;
    engine::Text* diceCheckText = nullptr;
    engine::GameObject* diceCheckTick = nullptr;
    engine::GameObject* diceCheckWarning = nullptr;
    engine::Button* playButton = nullptr;
    engine::Text* playButtonText = nullptr;
    engine::Button* stepButton = nullptr;
    std::array<engine::Button*, 3> speedButtons{};  // 1x, 2x, 4x
    engine::Button* backButton = nullptr;

    // Seconds per step at 1x.
    float stepSeconds = 0.8f;

    // Takes a record (the answer of "rpg", or a test's); false with the reason shown when unreadable.
    bool Load(const std::string& recordText);
    void SetPaused(bool paused);
    void Step();
    void SetSpeed(int times);  // 1, 2 or 4

    bool paused() const { return paused_; }
    int speed() const { return speed_; }
    std::size_t shownSteps() const { return shown_; }
    const std::optional<ReplayRecord>& record() const { return record_; }

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

  private:
    void OnResponse(const std::string& cmd, const gs::Params& params);
    void ShowState();
    void ShowDiceCheck();
    void ShowSpeed();
    int BoardSeatOf(int slot) const;

    std::optional<ReplayRecord> record_;
    std::size_t shown_ = 0;
    bool paused_ = false;
    int speed_ = 1;
    float elapsed_ = 0;
    int viewerSlot_ = 0;
    // The request for the record: asked again when no answer comes, a few times.
    void AskForRecord();
    int asks_ = 0;
    double askedAt_ = 0;
    bool waiting_ = false;
    Subscription<const std::string&, const gs::Params&, const gs::RoomPtr&> responses_;
    std::array<int, 7> listeners_{};
};
