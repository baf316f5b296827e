#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// Short floating messages. Each message is a copy of the scene's hidden toast template
// ("Toast (n)"), shown for a while and then destroyed; several can be on screen at once.
//
//     Toast::Show("Copied to clipboard");                       // at the template, displayTime s
//     Toast::Show("+ ₹10", seat->position());                   // at a world position
//     Toast::Show("Saved", 3.f, seat->position());              // for 3 s
//
// The default animation lifts the copy by 50 units (times the template's scale) over 0.6 s and
// shrinks it away over 0.2 s after the display time; with `disableDefaultAnimation` it stands
// still. Timings run as deferred calls in game time, so they survive the scene's objects.
class Toast : public engine::Component {
    LUDO_COMPONENT(Toast)
  public:
    // Views inside the template; any may be missing. The "Pro" view takes rich text.
    engine::Text* msgText = nullptr;
    engine::Text* msgTextPro = nullptr;
    bool disableDefaultAnimation = false;
    float displayTime = 2;  // seconds
    // Moved to the front of its siblings when a toast shows (the scene's dialog layer).
    engine::GameObject* raiseOnShow = nullptr;

    static constexpr float kRiseUnits = 50;
    static constexpr float kRiseSeconds = 0.6f;
    static constexpr float kShrinkSeconds = 0.2f;
    static constexpr float kLingerSeconds = 0.3f;  // after the display time, until destruction

    // The toast created last that still exists, else the first in the current scene; null when
    // the scene has none.
    static Toast* instance();
    // The first child of the toast's object: the inactive template. Null without a toast.
    static engine::GameObject* elements();

    // Each returns the copy on screen, or null (and does nothing) without a toast in the scene.
    static engine::GameObject* Show(const std::string& msg);
    static engine::GameObject* Show(const std::string& msg, engine::Vec3 position);
    static engine::GameObject* Show(const std::string& msg, float time, engine::Vec3 position);

    void VisitRefs(const engine::RefVisitor& v) override {
        v(msgText);
        v(msgTextPro);
        v(raiseOnShow);
    }

  protected:
    void Awake() override;

  private:
    engine::GameObject* Present(const std::string& msg, float time, engine::Vec3 position);
};
