#include "scenes/LoginScene.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace scenes {

void BuildLoginScene() {
    auto* canvas = engine::NewObject("Canvas");
    canvas->Stretch();

    auto* background = engine::NewObject("Background", canvas);
    background->Stretch();
    auto* image = background->AddComponent<engine::Image>();
    image->sprite = "bg_lobby";
    image->raycastTarget = false;

    auto* title = engine::NewObject("title", canvas);
    title->SetSize({600, 80});
    title->rect().anchoredPosition = {0, 400};
    auto* text = title->AddComponent<engine::Text>();
    text->text = "Login";
    text->fontSize = 48;
    text->fontStyle = engine::FontStyle::Bold;
    text->color = engine::Color::White();
}

}  // namespace scenes
