/*
 * Ties each scene name to the function that builds that scene, so the engine can build one when
 * given only its name. The builders are handed over here, not called.
 */
#include "app/Scenes.h"

#include "platform/engine/Engine.h"
#include "scenes/DialogTestScene.h"
#include "scenes/DriverProbeScene.h"
#include "scenes/LobbyScene.h"
#include "scenes/LocalGameScene.h"
#include "scenes/LoginScene.h"
#include "scenes/LudoScene.h"
#include "scenes/ReplayScene.h"
#include "scenes/StartScene.h"
#include "scenes/TournamentScene.h"

namespace app {

void RegisterScenes(engine::Engine& engine) {
    engine.RegisterScene(kStartScene, scenes::BuildStartScene);
    // "Login" and "Lobby" are literals without a shared constant, so a change of spelling here
    // must be repeated wherever these names are used.
    engine.RegisterScene("Login", scenes::BuildLoginScene);
    engine.RegisterScene("Lobby", scenes::BuildLobbyScene);
    engine.RegisterScene(scenes::kLudoScene, scenes::BuildLudoScene);
    engine.RegisterScene(scenes::kTournamentScene, scenes::BuildTournamentScene);
    engine.RegisterScene(scenes::kLocalGameScene, scenes::BuildLocalGameScene);
    engine.RegisterScene(scenes::kComputerGameScene, scenes::BuildComputerGameScene);
    engine.RegisterScene(scenes::kReplayScene, scenes::BuildReplayScene);
    // Reached only with --scene; shows each kind of dialog for the automation tests.
    engine.RegisterScene(scenes::kDialogTestScene, scenes::BuildDialogTestScene);
    engine.RegisterScene(scenes::kDriverProbeScene, scenes::BuildDriverProbeScene);
}

}  // namespace app
