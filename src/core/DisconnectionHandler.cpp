/*
 * Funnels two sources, the link's loss event and its own checks of the connected flag, into the
 * one event `disconnected`. The listener id kept from OnEnable lets OnDisable remove the
 * subscription, whose callback captures `this` and must not outlive it.
 */
#include "core/DisconnectionHandler.h"

#include "core/ServerLink.h"

void DisconnectionHandler::OnEnable() {
    lostListener_ =
        ServerLink::ConnectionToServerLost.AddListener([this](const std::string& reason) { React(reason); });
    StartCoroutine(CheckNextFrame());
}

void DisconnectionHandler::OnDisable() {
    ServerLink::ConnectionToServerLost.RemoveListener(lostListener_);
    lostListener_ = 0;
}

void DisconnectionHandler::OnApplicationPause(bool paused) {
    if (!paused && isActiveAndEnabled()) CheckConnection();
}

engine::Routine DisconnectionHandler::CheckNextFrame() {
    co_await engine::NextFrame();
    CheckConnection();
}

void DisconnectionHandler::CheckConnection() {
    if (!ServerLink::connected()) React("not connected");
}

void DisconnectionHandler::React(const std::string& reason) { disconnected.Invoke(reason); }
