#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

// Stages of the boot sequence; Processing waits for a stage to finish.
enum class LoadState { Processing = 0, Initialized = 1, ConnectedToInternet = 2, UpdateComplete = 3 };

// The boot sequence of the start scene: a loading bar with a percentage that moves at 50 percent
// per second towards a cap that each finished stage raises (5 when it starts connecting, 10 once
// connected, 100 after the update step), then the sign-in scene loads once the bar shows 100.
// A device that fails the integrity check quits at once; a failed connection shows the popup
// "Connection" / "Connection Error!" whose only button quits.
class Splash : public engine::Component {
    LUDO_COMPONENT(Splash)
  public:
    // Views set in the scene; any of them may be missing.
    engine::Image* Loader = nullptr;                // the bar's main fill
    std::vector<engine::Image*> fillImages;         // fills that mirror it (entries may be null)
    engine::GameObject* fireImageParent = nullptr;  // turns one full turn clockwise over the bar
    engine::Text* statusText = nullptr;
    engine::Text* statusTextPro = nullptr;  // rich text
    engine::Text* percentageText = nullptr;
    engine::Text* percentageTextPro = nullptr;  // rich text

    LoadState currentState = LoadState::Processing;
    float loadingBarFilled = 0;         // percent the bar shows
    float loadingCompletedPercent = 0;  // percent the bar may grow to
    std::string Login_scene = "Login";

    // Percent per second of game time.
    static constexpr float kFillSpeed = 50;

    // Writes to whichever of the status views exist.
    void StatusText(const std::string& text);
    // Writes to whichever of the percentage views exist.
    void PercentageText(const std::string& text);

    void VisitRefs(const engine::RefVisitor& v) override {
        v(Loader);
        for (auto*& image : fillImages) v(image);
        v(fireImageParent);
        v(statusText);
        v(statusTextPro);
        v(percentageText);
        v(percentageTextPro);
    }

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    engine::Routine ConnectRoutine();
    engine::Routine UpdateRoutine();
    void ShowBar();
};
