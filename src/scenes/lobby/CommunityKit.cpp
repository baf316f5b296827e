/*
 * Makes the small placed pieces that the lobby's community panels are assembled from, and the
 * closed overlay that holds them. The helpers return the component they made, so a caller can
 * store it or reach its object to hang more on. Overlay returns the panel and passes its card back
 * through a pointer, and that card is then the parent for the other pieces.
 */
#include "scenes/lobby/CommunityKit.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "ui/panels/Panel.h"

namespace scenes::community {

namespace colors = kit::colors;

engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text, float size,
                    engine::Vec2 position, engine::Vec2 box, engine::FontStyle style, engine::TextAnchor align,
                    engine::Color color) {
    engine::Text* label = kit::MakeText(parent, name, text, size, style, align);
    label->color = color;
    kit::Place(label->gameObject(), position, box);
    return label;
}

engine::Image* Picture(engine::GameObject* parent, const std::string& name, const std::string& sprite,
                       engine::Vec2 position, engine::Vec2 size) {
    engine::Image* image = kit::MakeImage(parent, name, sprite);
    // Pictures are decoration: taps pass through them to the button they lie on, as with the icon
    // in CloseButton.
    image->raycastTarget = false;
    image->preserveAspect = true;
    kit::Place(image->gameObject(), position, size);
    return image;
}

engine::Image* Shape(engine::GameObject* parent, const std::string& name, engine::Color color, engine::Vec2 position,
                     engine::Vec2 size, float radius) {
    engine::Image* image = kit::MakeImage(parent, name, "", color);
    image->shape = engine::Shape::RoundedRect;
    image->cornerRadius = radius;
    // Shapes ignore taps too, so a caller that makes one into a button has to switch this back on.
    image->raycastTarget = false;
    kit::Place(image->gameObject(), position, size);
    return image;
}

engine::Button* Button(engine::GameObject* parent, const std::string& name, const std::string& text,
                       engine::Vec2 position, engine::Vec2 size, const std::string& sprite) {
    engine::Button* button = kit::MakeButton(parent, name, text, sprite);
    kit::Place(button->gameObject(), position, size);
    return button;
}

engine::Button* CloseButton(engine::GameObject* parent, Panel* panel, engine::Vec2 position) {
    engine::GameObject* o = kit::Place(engine::NewObject("closeButton", parent), position, {68, 68});
    auto* disc = o->AddComponent<engine::Image>();
    disc->shape = engine::Shape::Circle;
    disc->color = kChip;
    auto* button = o->AddComponent<engine::Button>();
    button->targetGraphic = disc;
    Picture(o, "icon", "icon_close", {0, 0}, {40, 40});
    button->onClick.AddListener([panel] { panel->Deactivate(); });
    return button;
}

// The children are made from back to front: veil, backing, card. The backing is 20 smaller than
// the card on each side, so a card of 660 by 1000 hides the edges of a backing of 620 by 960. The
// veil gets no button, so a tap beside the card does not close the panel.
Panel* Overlay(engine::GameObject* canvas, const std::string& name, engine::Vec2 size, engine::GameObject** card) {
    engine::GameObject* root = kit::Stretch(engine::NewObject(name, canvas));
    kit::Stretch(kit::MakeImage(root, "veil", "", colors::kBackdrop)->gameObject());
    // The card's picture lets a little light through; a solid backing keeps the screen below out.
    Shape(root, "backing", colors::kCard, {0, 0}, {size.x - 40, size.y - 40}, 36);
    *card = kit::MakePanel(root, "card", size);
    root->SetActive(false);
    return root->AddComponent<Panel>();
}

}  // namespace scenes::community
