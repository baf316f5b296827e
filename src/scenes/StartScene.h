#pragma once

namespace scenes {

// The start scene: the background, the logo, a loading bar ("loadingBar") and its text; after
// a short while of game time it loads "Login".
void BuildStartScene();

}  // namespace scenes
