#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class Dropdown;
}

// Lets the user pick among the loaded languages: one option per language, named in its own script
// ("हिन्दी"), in the order of the language keys, the current one selected; choosing an option makes
// its language the current one.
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

    // The language key of each option, in the options' order.
    const std::vector<std::string>& keys() const { return keys_; }

  private:
    int languageListener_ = 0;
    std::vector<std::string> keys_;
};
