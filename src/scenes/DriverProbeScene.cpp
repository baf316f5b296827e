/*
 * Puts together a loading screen with background, logo, text and progress bar, then leaves it
 * after a fixed time. The bar measures elapsed game time, not real loading work. StartLoader sits
 * on the canvas, advances the bar on each update and finally loads the next scene, "Login" by
 * default.
 */
#include "scenes/DriverProbeScene.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Vec2;

// Fills the loading bar over `duration` seconds of game time, then loads the next scene.
class StartLoader : public engine::Component {
    LUDO_COMPONENT(StartLoader)
  public:
    engine::Image* loadingBar = nullptr;
    float duration = 1.5f;
    std::string nextScene = "Login";

    // Another object pointer added to this class would have to be passed to the visitor here too.
    void VisitRefs(const engine::RefVisitor& v) override { v(loadingBar); }

  protected:
    void Update() override {
        // Keeps LoadScene from being called again if updates still arrive before the scene is
        // replaced.
        if (loading_) return;
        elapsed_ += engine::Time().deltaTime;
        // After 0.6 s of 1.5 s the bar is at 0.4. A duration of zero or less skips the division,
        // shows a full bar and loads on the first update.
        if (loadingBar) loadingBar->fillAmount = engine::Clamp01(duration > 0 ? elapsed_ / duration : 1.f);
        if (elapsed_ >= duration) {
            loading_ = true;
            engine::Engine::Current()->LoadScene(nextScene);
        }
    }

  private:
    float elapsed_ = 0;
    bool loading_ = false;
};

engine::Image* AddImage(engine::GameObject* o, const std::string& sprite, Color color) {
    auto* image = o->AddComponent<engine::Image>();
    image->sprite = sprite;
    image->color = color;
    return image;
}

}  // namespace

void BuildDriverProbeScene() {
    auto* canvas = engine::NewObject("Canvas");
    canvas->Stretch();

    auto* background = engine::NewObject("Background", canvas);
    background->Stretch();
    AddImage(background, "bg_lobby", Color::White())->raycastTarget = false;

    auto* logo = engine::NewObject("logo", canvas);
    logo->SetSize({360, 360});
    logo->rect().anchoredPosition = {0, 180};
    AddImage(logo, "logo", Color::White())->preserveAspect = true;

    auto* text = engine::NewObject("loadingText", canvas);
    text->SetSize({520, 48});
    text->rect().anchoredPosition = {0, -330};
    auto* label = text->AddComponent<engine::Text>();
    label->text = "Loading...";
    label->fontSize = 30;
    label->color = Color::White();

    auto* track = engine::NewObject("loadingBarBack", canvas);
    track->SetSize({520, 28});
    track->rect().anchoredPosition = {0, -380};
    auto* trackImage = AddImage(track, "", Color::Hex(0x0B2A1E, 0.85f));
    trackImage->shape = engine::Shape::RoundedRect;
    trackImage->cornerRadius = 14;

    // Inset by 4 on each side, the bar is 28 - 8 = 20 high, so a radius of 10 rounds its ends
    // fully, as 14 does for the track.
    auto* bar = engine::NewObject("loadingBar", track);
    bar->Stretch(4, 4, 4, 4);
    auto* barImage = AddImage(bar, "", Color::Hex(0xF5C518));
    barImage->shape = engine::Shape::RoundedRect;
    barImage->cornerRadius = 10;
    barImage->type = engine::Image::Type::Filled;
    barImage->fillMethod = engine::FillMethod::Horizontal;
    // Starts empty; otherwise a full bar could show before the first update.
    barImage->fillAmount = 0;

    auto* loader = canvas->AddComponent<StartLoader>();
    loader->loadingBar = barImage;
}

}  // namespace scenes
