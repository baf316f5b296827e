#pragma once

namespace engine {
class Engine;
}

namespace app {

// The scene the app loads first.
inline constexpr const char* kStartScene = "Start";

// Registers every scene of the client with the engine, by name. New scenes are added here.
void RegisterScenes(engine::Engine& engine);

}  // namespace app
