#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// Shows the text of `key` in the current language on a label and follows language changes.
class LocalizedText : public engine::Component {
    LUDO_COMPONENT(LocalizedText)
  public:
    engine::Text* textComp = nullptr;  // the label on the same object when not set
    std::string key;

    // Writes the text of `key` into the label (nothing for an empty key).
    void UpdateText();
    void VisitRefs(const engine::RefVisitor& v) override { v(textComp); }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int listener_ = 0;
};

// Binds every label under `root` (shown or hidden) whose current text is a key of the fallback
// language to a LocalizedText with that key. Captions of drop-downs and labels already bound are
// left alone; object names do not change. Makes sure the Localization service runs.
// Returns how many labels were bound.
int LocalizeLabels(engine::GameObject* root);
