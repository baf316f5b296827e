#pragma once

namespace scenes {

// The start scene "Start": the background, the logo, the loading bar ("Loader" with its shine
// "loaderShine"), the status and percentage texts and the turning die ("fireImageParent"), driven
// by Splash, which connects to the game server and then loads "Login". It also holds the app's
// persistent services (app log file, analytics).
void BuildStartScene();

}  // namespace scenes
