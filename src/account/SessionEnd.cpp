/*
 * Turns a connection verdict into what the player sees, and clears the account where the token
 * itself was refused. A takeover or a refused login shows a popup whose button loads the sign-in
 * scene. A refused token skips the popup and leaves a notice in a function-local string, which the
 * sign-in screen collects through TakePendingNotice after the scene change.
 */
#include "account/SessionEnd.h"

#include "account/SessionToken.h"
#include "platform/engine/Engine.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"
#include "util/SessionRecords.h"

namespace {

constexpr const char* kSignInScene = "Login";

std::string& PendingNotice() {
    static std::string notice;
    return notice;
}

void LoadSignIn() {
    if (engine::Engine* engine = engine::Engine::Current()) engine->LoadScene(kSignInScene);
}

// The screen's busy veil goes: nothing runs any more that would end it.
void EndBusyTime() {
    if (LoadingIndicator* loader = LoadingIndicator::StaticInstance()) loader->AutoRemoveLoader();
}

void ShowWithWayToSignIn(const std::string& text) {
    EndBusyTime();
    Popup::Show("Warning", text, "Login", [] {
        Popup::Dismiss();
        LoadSignIn();
    });
}

}  // namespace

bool SessionEnd::React(ConnectionWatchdog::Verdict verdict, const std::string& serverText) {
    using Verdict = ConnectionWatchdog::Verdict;
    switch (verdict) {
        case Verdict::Retry:
            return false;
        case Verdict::TakenOver:
            engine::Log::Debug("session: taken over by a login elsewhere; not reconnecting");
            ShowWithWayToSignIn(kTakenOverText);
            return true;
        case Verdict::TokenRefused:
            engine::Log::Debug("session: the session token was refused; signing in again");
            ForgetStoredSession();
            EndBusyTime();
            // Stored before the scene is loaded, so the notice is already there when the sign-in
            // screen asks for it.
            PendingNotice() = kExpiredText;
            LoadSignIn();
            return true;
        case Verdict::Refused:
            engine::Log::Debug("session: the login was refused (" + serverText + "); not reconnecting");
            // An empty server text would leave the popup blank, so a general sentence stands in.
            ShowWithWayToSignIn(serverText.empty() ? std::string("Login failed.") : serverText);
            return true;
    }
    return false;
}

std::string SessionEnd::TakePendingNotice() { return std::exchange(PendingNotice(), std::string()); }

void SessionEnd::ForgetStoredSession() {
    // Name, token and user record go together: a username left behind would still mark the account
    // as remembered.
    engine::KeyValueStore::Instance().DeleteKey(StoreKeys::kUsername);
    SessionToken::Forget();
    UserStats::userDetail.reset();
}
