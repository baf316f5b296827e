#pragma once

namespace scenes {

// A scene that shows the dialogs on request, for the automation interface and for looking at
// them: "showPopupButton" (one button, "Ok" dismisses), "showChoiceButton" (two buttons),
// "showToastButton", "busyButton" (a pending process for 1.5 s), "backButton" (on the back-key stack) and "resultText",
// which names the last popup button pressed.
inline constexpr const char* kDialogTestScene = "DialogTest";

void BuildDialogTestScene();

}  // namespace scenes
