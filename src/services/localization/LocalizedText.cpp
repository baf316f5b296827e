#include "services/localization/LocalizedText.h"

#include <set>

#include "common/ludo/LanguageTables.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "services/localization/Localization.h"
#include "util/CommonHost.h"

void LocalizedText::OnEnable() {
    if (!textComp) textComp = GetComponent<engine::Text>();
    if (!textComp) return;
    // A weak reference: an engine torn down without disabling its objects leaves no dangling call.
    listener_ = Localization::CurrentLanguageUpdated.AddListener([self = ComponentRef<LocalizedText>(this)] {
        if (auto* text = self.get()) text->UpdateText();
    });
    UpdateText();
}

void LocalizedText::OnDisable() {
    if (listener_) Localization::CurrentLanguageUpdated.RemoveListener(listener_);
    listener_ = 0;
}

void LocalizedText::UpdateText() {
    if (textComp && !key.empty()) textComp->SetText(Localization::GetString(key));
}

namespace {

// Labels whose text is data rather than wording: drop-down captions show the chosen option and
// input fields show what the user typed.
bool ShowsData(const engine::GameObject* object) {
    const engine::GameObject* parent = object->parent();
    if (object->GetComponent<engine::InputField>()) return true;
    return parent && (parent->GetComponent<engine::Dropdown>() != nullptr ||
                      (parent->GetComponent<engine::InputField>() != nullptr && object->name() == "text"));
}

}  // namespace

int LocalizeLabels(engine::GameObject* root) {
    if (!root) return 0;
    Localization::Create();
    // The packed English table gives the keys; in a scene build the service has not started yet.
    std::set<std::string> keys;
    for (const ludo::LanguageText& text : ludo::LanguageTexts(ludo::kEnglishLanguageKey)) keys.insert(text.key);
    if (auto fallback = Localization::languagesDictionary.find(Localization::fallbackLanguageKey);
        fallback != Localization::languagesDictionary.end())
        for (const auto& [key, text] : fallback->second.strings) keys.insert(key);
    int bound = 0;
    for (engine::Text* text : root->GetComponentsInChildren<engine::Text>(true)) {
        engine::GameObject* object = text->gameObject();
        if (object->GetComponent<LocalizedText>() || ShowsData(object)) continue;
        if (text->text.empty() || text->text.starts_with("Lang_") || !keys.contains(text->text)) continue;
        auto* localized = object->AddComponent<LocalizedText>();
        localized->textComp = text;
        localized->key = text->text;
        ++bound;
    }
    return bound;
}
