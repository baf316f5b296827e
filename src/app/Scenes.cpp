#include "app/Scenes.h"

#include "platform/engine/Engine.h"
#include "scenes/DialogTestScene.h"
#include "scenes/LobbyScene.h"
#include "scenes/LoginScene.h"
#include "scenes/StartScene.h"

namespace app {

void RegisterScenes(engine::Engine& engine) {
    engine.RegisterScene(kStartScene, scenes::BuildStartScene);
    engine.RegisterScene("Login", scenes::BuildLoginScene);
    engine.RegisterScene("Lobby", scenes::BuildLobbyScene);
    // Reached only with --scene; shows each kind of dialog for the automation tests.
    engine.RegisterScene(scenes::kDialogTestScene, scenes::BuildDialogTestScene);
}

}  // namespace app
