/*
 * Keeps a drop-down in step with the loaded languages: enabling hooks both the language list and
 * the user's choice and then fills the options, and disabling unhooks them. Options and keys_ are
 * built together, so an option's index finds its language key.
 */
#include "services/localization/LocalizationDropDown.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Dropdown.h"
#include "services/CommonHost.h"
#include "services/localization/Localization.h"

void LocalizationDropDown::OnEnable() {
    if (!ddComp) ddComp = GetComponent<engine::Dropdown>();
    if (!ddComp) return;
    languageListener_ = Localization::NewLanguageAdded.AddListener([self = ComponentRef<LocalizationDropDown>(this)] {
        if (auto* dropDown = self.get()) dropDown->Fill();
    });
    ddComp->onValueChanged.AddListener([this](int index) {
        if (!ddComp || index < 0 || index >= static_cast<int>(keys_.size())) return;
        Localization::SetCurrentLanguage(keys_[static_cast<std::size_t>(index)]);
    });
    Fill();
}

void LocalizationDropDown::OnDisable() {
    if (languageListener_) Localization::NewLanguageAdded.RemoveListener(languageListener_);
    languageListener_ = 0;
    if (ddComp) ddComp->onValueChanged.RemoveAllListeners();
}

void LocalizationDropDown::Fill() {
    if (!ddComp) return;
    ddComp->options.clear();
    keys_.clear();
    int selected = 0;
    for (const auto& [key, language] : Localization::languagesDictionary) {
        // The size before the push is this option's index, 2 for the third language; with no match
        // the first stays selected.
        if (key == Localization::currentLanguageKey) selected = static_cast<int>(ddComp->options.size());
        ddComp->options.push_back(Localization::LanguageName(key));
        keys_.push_back(key);
    }
    // Set silently, since a notification would run the listener from OnEnable and set the language
    // again.
    ddComp->SetValueWithoutNotify(selected);
    ddComp->RefreshShownValue();
}
