#pragma once

namespace scenes {

inline constexpr const char* kDriverProbeScene = "DriverProbe";

// A small fixed scene for the tests of the automation interface: the background, the logo, a
// loading bar ("loadingBar") and its text; after 1.5 s of game time it loads "Login". Reached
// only with --scene.
void BuildDriverProbeScene();

}  // namespace scenes
