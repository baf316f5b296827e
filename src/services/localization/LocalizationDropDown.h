#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Dropdown;
}

// Lets the user pick among the loaded languages: one option per language key, the current one
// selected; choosing an option makes it the current language.
class LocalizationDropDown : public engine::Component {
    LUDO_COMPONENT(LocalizationDropDown)
  public:
    engine::Dropdown* ddComp = nullptr;  // the drop-down on the same object when not set

    // Rebuilds the options from the loaded languages and selects the current one.
    void Fill();
    void VisitRefs(const engine::RefVisitor& v) override { v(ddComp); }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int languageListener_ = 0;
};
