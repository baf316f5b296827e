/*
 * Asks the server for the recorded games and, from the answer, puts the first listed game's id in
 * the session record before loading the replay scene, which reads it there. A refusal or an
 * unusable list ends in a warning popup instead.
 */
#include "game/replay/ReplayOpener.h"

#include <nlohmann/json.hpp>

#include "core/ServerLink.h"
#include "game/session/SessionSupport.h"
#include "services/Popup.h"
#include "services/localization/Localization.h"
#include "util/SessionRecords.h"

void ReplayOpener::OnEnable() {
    responses_.Set(ServerLink::ExtensionResponseReceived, [this](const std::string& cmd, const gs::Params& params,
                                                                 const gs::RoomPtr&) { OnResponse(cmd, params); });
}

void ReplayOpener::OnDisable() { responses_.Reset(); }

void ReplayOpener::OpenLatest() {
    asked_ = true;
    ServerLink::SendExtensionRequestOnZone("rpl", gs::Params());
}

void ReplayOpener::OnResponse(const std::string& cmd, const gs::Params& params) {
    // Only the first answer after a request counts; clearing the flag keeps a repeated answer from
    // loading the scene twice.
    if (cmd != "rpl" || !asked_) return;
    asked_ = false;
    if (!params.GetBool("s").ValueOr(false)) {
        Popup::ShowWarning(
            Localization::GetString(params.GetUtfString("m").ValueOr("Something went wrong. Please try again.")));
        return;
    }
    const auto games = params.GetUtfStringArray("games").ValueOr({});
    // With exceptions switched off, malformed text gives a discarded value, which fails the
    // is_object check below like an empty list does.
    const nlohmann::json newest =
        games.empty() ? nlohmann::json() : nlohmann::json::parse(games.front(), nullptr, false);
    if (!newest.is_object() || !newest.contains("gameId") || !newest["gameId"].is_string()) {
        Popup::ShowWarning(Localization::GetString("No game to replay"));
        return;
    }
    GameStats::replayGameId = newest["gameId"].get<std::string>();
    session_support::LoadSceneNamed("Replay");
}
