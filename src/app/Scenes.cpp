#include "app/Scenes.h"

#include "platform/engine/Engine.h"
#include "scenes/LoginScene.h"
#include "scenes/StartScene.h"

namespace app {

void RegisterScenes(engine::Engine& engine) {
    engine.RegisterScene(kStartScene, scenes::BuildStartScene);
    engine.RegisterScene("Login", scenes::BuildLoginScene);
}

}  // namespace app
