#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

// One die of the dealt-dice rows of a ninja game.
class DiceNumberItem : public engine::Component {
    LUDO_COMPONENT(DiceNumberItem)
  public:
    engine::Color defaultColor = engine::Color::White();
    engine::Image* bg = nullptr;
    engine::Text* numberText = nullptr;
    engine::GameObject* disableObject = nullptr;  // the "used" overlay

    bool isActive() const { return isActive_; }
    // Shows the used overlay exactly when not active; white number on the default colour.
    void SetIsActive(bool active);
    const std::string& number() const { return number_; }
    void SetNumber(std::string value);

    void VisitRefs(const engine::RefVisitor& v) override {
        v(bg);
        v(numberText);
        v(disableObject);
    }

  private:
    bool isActive_ = true;
    std::string number_;
};
