/*
 * Pushes the values of a filling table into the waiting screen's labels, cards and dots. A setter
 * stores its value before it touches a view and skips views that are not assigned, so the getters
 * answer even on a partly wired screen. The dots run apart from the setters, as a routine that
 * lives from enable to disable.
 */
#include "game/session/WaitingScreen.h"

#include "core/SessionRecords.h"
#include "game/session/GameEventHandler.h"
#include "game/session/SessionSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Text.h"
#include "services/CommonHost.h"
#include "services/audio/AudioPlayer.h"
#include "util/FormattedString.h"

namespace {

// When this yields null, instance() searches the scene again, so a miss is not remembered.
ComponentRef<WaitingScreen> g_instance;

constexpr double kDotSeconds = 0.5;

}  // namespace

WaitingScreen* WaitingScreen::instance() {
    if (WaitingScreen* found = g_instance.get()) return found;
    WaitingScreen* found = session_support::FindInScene<WaitingScreen>();
    g_instance = ComponentRef<WaitingScreen>(found);
    return found;
}

void WaitingScreen::VisitRefs(const engine::RefVisitor& v) {
    v(counterText);
    for (auto*& t : bootText) v(t);
    for (auto*& t : winText) v(t);
    for (auto*& t : gameTypeText) v(t);
    v(waitScreen);
    for (auto*& o : waitPlayers) v(o);
    v(midPos);
    for (auto*& o : obj) v(o);
}

void WaitingScreen::OnEnable() { dots_.Start(*this, Dots()); }

void WaitingScreen::OnDisable() { dots_.Stop(*this); }

// With three dots a round takes 2 s: they light at 0, 0.5 and 1 s, go dark together at 1.5 s, and
// the next round begins at 2 s. A null entry still takes its half second.
engine::Routine WaitingScreen::Dots() {
    while (true) {
        for (engine::GameObject* dot : obj) {
            if (dot) dot->SetActive(true);
            co_await engine::WaitForSeconds(kDotSeconds);
        }
        for (engine::GameObject* dot : obj)
            if (dot) dot->SetActive(false);
        // Also the only pause when obj is empty; without it the loop would never yield.
        co_await engine::WaitForSeconds(kDotSeconds);
    }
}

void WaitingScreen::SetCounter(int seconds) {
    counter_ = seconds;
    if (counterText) counterText->text = session_support::ClockText(seconds);
}

void WaitingScreen::SetBoot(double amount) {
    boot_ = amount;
    // With no user record loaded the rupee sign is shown.
    const bool plain =
        UserStats::userDetail && (UserStats::userDetail->isTestUser || UserStats::userDetail->isAdminUser);
    const std::string text = (plain ? "Entry Fee : " : "Entry Fee : \u20B9") + util::PlainNumberText(amount);
    for (engine::Text* label : bootText)
        if (label) label->text = text;
}

void WaitingScreen::SetWin(double amount) {
    win_ = amount;
    for (engine::Text* label : winText)
        if (label) label->text = util::FormatFixed(amount, 2);
}

void WaitingScreen::SetShowWaitScreen(bool show) {
    showWaitScreen_ = show;
    if (!show) AudioPlayer::StopMusic();
    if (waitScreen) waitScreen->SetActive(show);
}

void WaitingScreen::SetTotalPlayer(int total) {
    totalPlayer_ = total;
    const std::size_t shown = total == 2 ? 2 : 4;
    for (std::size_t i = 0; i < shown && i < waitPlayers.size(); ++i)
        if (waitPlayers[i]) waitPlayers[i]->SetActive(true);
}

void WaitingScreen::SetGameType(const std::string& type) {
    gameType_ = type;
    for (engine::Text* label : gameTypeText)
        if (label) label->text = type;
}

void WaitingScreen::SetShowLeave(bool leave) {
    showLeave_ = leave;
    if (leave) GameEventHandler::LeaveToLobby();
}
