#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

// A button that saves a picture of the screen: a tap wakes the screenshot object (whose Screenshot
// captures one second later, once the tap's own feedback is gone), and the player hears how it went
// from a toast ("Picture saved", or "Could not save the picture").
class SavePictureButton : public engine::Component {
    LUDO_COMPONENT(SavePictureButton)
  public:
    engine::Button* button = nullptr;
    engine::GameObject* screenshot = nullptr;  // holds the Screenshot component; hidden between captures

    void Save();
    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int clickListener_ = 0;
    int savedListener_ = 0;
    int failedListener_ = 0;
    bool waiting_ = false;  // a capture of this button is on its way
};
