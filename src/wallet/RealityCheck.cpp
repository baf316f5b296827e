/*
 * Polls at most twice a second and, once the chosen interval of play has passed, shows the time
 * played and the change in balance since the session began. CheckNow starts a session itself as
 * soon as a user record exists; OnEnable and ResetSession only clear started_, so the next check
 * takes a new start time and balance.
 */
#include "wallet/RealityCheck.h"

#include <chrono>
#include <cmath>

#include "core/ServerLink.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "services/Popup.h"
#include "services/localization/Localization.h"
#include "util/FormattedString.h"
#include "util/SessionRecords.h"
#include "wallet/PlayResponsibly.h"

namespace {

std::string T(const std::string& key) { return Localization::GetString(key); }

std::string Duration(double seconds) {
    // 3900 seconds are 65 minutes, shown as 1 h 5 min; below an hour the hours are left out, and
    // 59 seconds give 0 min.
    const long minutes = static_cast<long>(seconds / 60);
    const std::string hours = std::to_string(minutes / 60) + " " + T("h");
    return (minutes >= 60 ? hours + " " : "") + std::to_string(minutes % 60) + " " + T("min");
}

}  // namespace

double RealityCheck::Now() {
    // A clock set in now replaces the real one. The steady clock does not jump when the device's
    // time is changed.
    if (now) return now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double RealityCheck::Balance() {
    const auto& user = UserStats::userDetail;
    return user ? user->amount + user->withdrawAmount : 0;
}

void RealityCheck::ResetSession() { started_ = false; }

void RealityCheck::OnEnable() {
    // Another account signed in: its session starts now.
    if (UserStats::userDetail && UserStats::userDetail->username != user_) started_ = false;
    responses_.Set(ServerLink::ExtensionResponseReceived, [](const std::string& cmd, const gs::Params& params,
                                                             const gs::RoomPtr&) {
        if (cmd == "rgi" && params.GetBool("s").ValueOr(false))
            PlayResponsibly::realityMinutes = params.GetInt("realityMinutes").ValueOr(PlayResponsibly::realityMinutes);
    });
    if (ServerLink::loggedIn()) ServerLink::SendExtensionRequestOnZone("rgi", gs::Params());
}

void RealityCheck::OnDisable() { responses_.Reset(); }

void RealityCheck::Update() {
    // A few checks a second are plenty.
    const double t = Now();
    if (t < nextPoll_) return;
    nextPoll_ = t + 0.5;
    CheckNow();
}

bool RealityCheck::CheckNow() {
    if (!started_ && UserStats::userDetail) {
        started_ = true;
        user_ = UserStats::userDetail->username;
        // Both start together, so the first reminder comes a full interval after the session
        // begins.
        sessionStart_ = lastShown_ = Now();
        startBalance_ = Balance();
    }
    const int minutes = PlayResponsibly::realityMinutes;
    // Leaving before lastShown_ moves keeps the reminder due: it appears at the first poll after
    // the other popup closes.
    if (!started_ || minutes <= 0 || Popup::IsShowing()) return false;
    const double t = Now();
    if (t - lastShown_ < minutes * 60.0) return false;
    lastShown_ = t;
    const double net = Balance() - startBalance_;
    // The sign is written separately, ahead of the rupee sign, hence the absolute value; a net of
    // 0 gets "+".
    const std::string result = (net < 0 ? "-" : "+") + std::string("\u20B9") + util::FormatFixed(std::fabs(net), 2);
    const std::string message = T("You have played for") + " " + Duration(t - sessionStart_) + ". " +
                                T("Net result this session:") + " " + result + ".";
    Popup::Show(T("Reality check"), message, T("Keep playing"), nullptr, T("Take a break"), [] {
        // Looked up when pressed, and does what a click on the logout button does. If the engine,
        // object or button is missing, nothing happens.
        engine::Engine* engine = engine::Engine::Current();
        engine::GameObject* logout = engine ? engine->FindObject("logoutButton", true) : nullptr;
        engine::Button* button = logout ? logout->GetComponent<engine::Button>() : nullptr;
        if (button) button->onClick.Invoke();
    });
    return true;
}
