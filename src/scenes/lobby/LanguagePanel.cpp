/*
 * Builds the language overlay, hidden at first, and the row on the page that opens it. The row's
 * button calls Panel::Activate and the close button calls Deactivate, so both work on the one
 * Panel put on the overlay's root. The choice itself is left to LocalizationDropDown, which gets
 * the drop-down widget through ddComp. The row's text follows Localization::CurrentLanguageUpdated
 * while it is enabled, so the overlay and the row share the language state and hold no pointers to
 * each other's texts.
 */
#include "scenes/lobby/LanguagePanel.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "scenes/common/SceneKit.h"
#include "services/CommonHost.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"
#include "services/localization/Localization.h"
#include "services/localization/LocalizationDropDown.h"
#include "ui/panels/Panel.h"

namespace scenes {
namespace {

using engine::FontStyle;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vec2;
namespace colors = kit::colors;

// The click handler adds this key to the loading indicator and the callback removes it, so both
// must use the same constant.
constexpr const char* kUpdateProcess = "lang";

engine::Text* Caption(GameObject* parent, const std::string& name, const std::string& text, float size, Vec2 position,
                      Vec2 box, FontStyle style, TextAnchor align, engine::Color color) {
    engine::Text* label = kit::MakeText(parent, name, text, size, style, align);
    label->color = color;
    kit::Place(label->gameObject(), position, box);
    return label;
}

// Names the language in use on the More page's row, also after a pick made elsewhere.
class LanguageKeyText : public engine::Component {
    LUDO_COMPONENT(LanguageKeyText)
  public:
    // Set by LanguageRow after AddComponent returns, so Show has to cope with null until then.
    engine::Text* label = nullptr;
    void VisitRefs(const engine::RefVisitor& v) override { v(label); }
    // An empty current key means no language has been chosen, and the fallback key is looked up
    // instead, so the row still names a language.
    void Show() {
        if (label)
            label->SetText(Localization::LanguageName(Localization::currentLanguageKey.empty()
                                                          ? Localization::fallbackLanguageKey
                                                          : Localization::currentLanguageKey));
    }

  protected:
    void OnEnable() override {
        // The listener holds a ComponentRef instead of a bare this, and does nothing when the
        // reference no longer yields a component.
        listener_ = Localization::CurrentLanguageUpdated.AddListener([self = ComponentRef<LanguageKeyText>(this)] {
            if (auto* keyText = self.get()) keyText->Show();
        });
        // The language may have changed while this object was disabled and not listening, so the
        // text is brought up to date at once.
        Show();
    }
    // Removing by the id from OnEnable keeps repeated hiding and showing of the page from piling
    // up listeners.
    void OnDisable() override { Localization::CurrentLanguageUpdated.RemoveListener(listener_); }

  private:
    int listener_ = 0;
};

// The row on the More page: an icon, "Language" and the current language's own name.
engine::Button* LanguageRow(GameObject* page) {
    GameObject* row = kit::Anchor(engine::NewObject("languageButton", page), {0.5f, 1}, {0, -370}, {660, 68});
    auto* background = row->AddComponent<engine::Image>();
    kit::Skin(background, kit::kPanelSprite, colors::kCard);
    auto* button = row->AddComponent<engine::Button>();
    button->targetGraphic = background;
    engine::Image* icon = kit::MakeImage(row, "icon", "icon_settings");
    // The icon takes no pointer hits, so a tap on it lands on the row behind.
    icon->raycastTarget = false;
    icon->preserveAspect = true;
    kit::Place(icon->gameObject(), {-280, 0}, {44, 44});
    Caption(row, "label", "Language", 28, {-60, 0}, {360, 44}, FontStyle::Bold, TextAnchor::MiddleLeft, colors::kText);
    // The raw key is just the starting text; LanguageKeyText replaces it with the language's name
    // when Show runs.
    engine::Text* current = Caption(row, "languageKeyText", Localization::currentLanguageKey, 26, {210, 0}, {200, 44},
                                    FontStyle::Bold, TextAnchor::MiddleRight, colors::kTitle);
    current->gameObject()->AddComponent<LanguageKeyText>()->label = current;
    return button;
}

// Makes the widget without any options and hands it to LocalizationDropDown.
engine::Dropdown* LanguageDropDown(GameObject* card) {
    GameObject* o = kit::Place(engine::NewObject("languageDropDown", card), {0, 40}, kit::kInputSize);
    auto* background = o->AddComponent<engine::Image>();
    background->shape = engine::Shape::RoundedRect;
    background->cornerRadius = 22;
    background->color = colors::kInput;
    auto* dropdown = o->AddComponent<engine::Dropdown>();
    dropdown->targetGraphic = background;
    engine::Text* caption = kit::MakeText(o, "label", "", 30, FontStyle::Bold, TextAnchor::MiddleLeft);
    // The inset of 70 keeps a long language name clear of the arrow.
    kit::Stretch(caption->gameObject(), 28, 8, 70, 8);
    dropdown->captionText = caption;
    engine::Text* arrow = kit::MakeText(o, "arrow", "\u25BC", 24, FontStyle::Bold);
    arrow->color = colors::kTitle;
    kit::Place(arrow->gameObject(), {240, 0}, {40, 40});
    o->AddComponent<LocalizationDropDown>()->ddComp = dropdown;
    return dropdown;
}

}  // namespace

Panel* BuildLanguagePanel(GameObject* page, GameObject* canvas) {
    GameObject* root = kit::Stretch(engine::NewObject("languagePanel", canvas));
    kit::Stretch(kit::MakeImage(root, "veil", "", colors::kBackdrop)->gameObject());
    GameObject* card = kit::MakePanel(root, "card", {620, 520});
    // The root goes inactive before Panel and the drop-down's component are added, so nothing of
    // the overlay is seen until Activate.
    root->SetActive(false);
    auto* panel = root->AddComponent<Panel>();

    Caption(card, "titleText", "Choose language", 40, {0, 180}, {540, 64}, FontStyle::Bold, TextAnchor::MiddleCenter,
            colors::kTitle);
    Caption(card, "msgText", "Language", 26, {0, 112}, {540, 40}, FontStyle::Normal, TextAnchor::MiddleCenter,
            colors::kTextDim);
    LanguageDropDown(card);
    engine::Button* update = kit::MakeButton(card, "updateLanguagesButton", "Update languages", kit::kOrangeButton);
    kit::Place(update->gameObject(), {0, -76}, {420, 84});
    update->onClick.AddListener([] {
        // The key is added before the request starts, so the callback finds it there to remove
        // even if it runs at once.
        LoadingIndicator::StaticInstance()->AddProccess(kUpdateProcess);
        Localization::UpdateLanguages([](const std::string& error) {
            LoadingIndicator::StaticInstance()->RemoveProccess(kUpdateProcess);
            // An empty string means success. The indicator has been cleared by now in both cases,
            // so the warning does not compete with it.
            if (!error.empty()) Popup::ShowWarning(error);
        });
    });
    engine::Button* close = kit::MakeButton(card, "closeButton", "Close", kit::kBlueButton);
    kit::Place(close->gameObject(), {0, -184}, {260, 84});
    close->onClick.AddListener([panel] { panel->Deactivate(); });

    // The row comes last because its listener copies the panel pointer, which must exist by then.
    LanguageRow(page)->onClick.AddListener([panel] { panel->Activate(); });
    return panel;
}

}  // namespace scenes
