/*
 * Holds one waiting player's details, mirroring name and picture to their widgets where these are
 * set, and runs the coin flight towards the WaitingScreen's midPos. ShowAnim starts that routine
 * only on an active, enabled card, and OnDisable stops it.
 */
#include "game/session/PlayerWaitItemList.h"

#include <algorithm>

#include "game/board/BoardSupport.h"
#include "game/session/WaitingScreen.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace {

constexpr double kFlightSeconds = 0.5;
constexpr double kCoinGapSeconds = 0.2;

}  // namespace

void PlayerWaitItemList::VisitRefs(const engine::RefVisitor& v) {
    v(usernameText);
    v(stopObject);
    v(playerImage);
    for (auto*& c : coins) v(c);
}

void PlayerWaitItemList::SetUsername(std::string name) {
    username_ = std::move(name);
    if (usernameText) usernameText->text = username_;
}

void PlayerWaitItemList::SetAvatar(int value) {
    avatar_ = value;
    if (playerImage) playerImage->sprite = board_support::AvatarSprite(value);
}

void PlayerWaitItemList::SetSetStop(bool value) {
    setStop_ = value;
    if (stopObject) stopObject->SetActive(true);
}

void PlayerWaitItemList::ShowAnim() {
    if (!isActiveAndEnabled()) return;
    anim_.Start(*this, Anim());
}

void PlayerWaitItemList::OnDisable() { anim_.Stop(*this); }

engine::Routine PlayerWaitItemList::Anim() {
    for (engine::GameObject* coin : coins) {
        if (!coin) continue;
        coin->SetActive(true);
        // Both ends are read afresh for each coin. Without a screen or midPos the target equals
        // the start, so the coin stays on the card while the timing and sound go on as usual.
        const engine::Vec3 from = gameObject()->position();
        WaitingScreen* screen = WaitingScreen::instance();
        const engine::Vec3 to = screen && screen->midPos ? screen->midPos->position() : from;
        double elapsed = 0;
        coin->SetPosition(from);
        while (elapsed < kFlightSeconds) {
            co_await engine::NextFrame();
            elapsed += engine::Time().deltaTime;
            // The cap makes the coin land exactly on the target: a last frame ending at 0.6 s
            // would give 1.2 and overshoot.
            const float t = static_cast<float>(std::min(elapsed / kFlightSeconds, 1.0));
            coin->SetPosition(from + (to - from) * t);
        }
        board_support::PlaySfx("match");
        co_await engine::WaitForSeconds(kCoinGapSeconds);
    }
}
