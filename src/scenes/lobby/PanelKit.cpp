/*
 * Turns the scene kit's unplaced builders into placed ones: a helper makes an object, sets its
 * look and gives it a position and size in its parent. Overlay is the base for a screen. It hands
 * back the card that takes the content and the Panel that shows or hides the whole, and
 * CloseButton needs that Panel to wire its tap.
 */
#include "scenes/lobby/PanelKit.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "ui/panels/Panel.h"

namespace scenes::lobby::kit2 {

using engine::GameObject;
using engine::Vec2;

GameObject* Shape(GameObject* parent, const std::string& name, engine::Color color, Vec2 position, Vec2 size,
                  float radius) {
    engine::Image* image = kit::MakeImage(parent, name, "", color);
    image->shape = engine::Shape::RoundedRect;
    image->cornerRadius = radius;
    // A shape lets taps through to what lies behind it; a caller that wants it tappable must turn
    // this back on.
    image->raycastTarget = false;
    return kit::Place(image->gameObject(), position, size);
}

Panel* Overlay(GameObject* canvas, const std::string& name, Vec2 size, GameObject** card) {
    GameObject* root = kit::Stretch(engine::NewObject(name, canvas));
    kit::Stretch(kit::MakeImage(root, "veil", "", kit::colors::kBackdrop)->gameObject());
    // The backing is 20 smaller than the card on each side, 640 by 1000 for a card of 680 by 1040,
    // and is made first so that the card is drawn over it.
    Shape(root, "backing", kit::colors::kCard, {0, 0}, {size.x - 40, size.y - 40}, 36);
    *card = kit::MakePanel(root, "card", size);
    root->SetActive(false);
    return root->AddComponent<Panel>();
}

engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size, Vec2 position,
                    Vec2 box, engine::FontStyle style, engine::TextAnchor align, engine::Color color) {
    engine::Text* label = kit::MakeText(parent, name, text, size, style, align);
    label->color = color;
    kit::Place(label->gameObject(), position, box);
    return label;
}

engine::Button* Button(GameObject* parent, const std::string& name, const std::string& text, Vec2 position, Vec2 size,
                       const std::string& sprite) {
    engine::Button* button = kit::MakeButton(parent, name, text, sprite);
    kit::Place(button->gameObject(), position, size);
    return button;
}

engine::Button* CloseButton(GameObject* parent, Panel* panel, Vec2 position) {
    GameObject* o = kit::Place(engine::NewObject("closeButton", parent), position, {68, 68});
    auto* disc = o->AddComponent<engine::Image>();
    disc->shape = engine::Shape::Circle;
    disc->color = kChip;
    auto* button = o->AddComponent<engine::Button>();
    button->targetGraphic = disc;
    engine::Image* icon = kit::MakeImage(o, "icon", "icon_close");
    icon->raycastTarget = false;
    icon->preserveAspect = true;
    kit::Place(icon->gameObject(), {0, 0}, {40, 40});
    button->onClick.AddListener([panel] { panel->Deactivate(); });
    return button;
}

}  // namespace scenes::lobby::kit2
