#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "ui/tween/OwnedRoutine.h"

// Shows a text letter by letter. The object's children are the letter labels: child 0 is the
// template (kept hidden), child i shows the i-th character. Begin makes exactly one child per
// character besides the template (copying the template or removing children from the end),
// then shows them one after another, currDuration / child count seconds apart (game time).
class TextEffectSeparated : public engine::Component {
    LUDO_COMPONENT(TextEffectSeparated)
  public:
    float defDuration = 1;  // seconds, used when a duration of 0 is given
    bool beginOnEnable = false;
    std::string text;        // UTF-8; one child per code point
    float currDuration = 1;  // seconds of the next run

    // Stores the text and duration of the next run; a duration of 0 means defDuration.
    void Set(std::string value, float duration);
    // (Re)starts with the stored text.
    void Begin();
    void Begin(std::string value, float duration);
    void Stop();

  protected:
    void OnEnable() override;
    void OnDisable() override { Stop(); }

  private:
    engine::Routine Reveal(std::size_t letters, float step);
    // The children not marked for destruction, in order.
    std::vector<engine::GameObject*> LiveChildren() const;

    OwnedRoutine cr_;
};
