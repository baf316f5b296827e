/*
 * Builds the first screen as a tree of objects under one canvas, then gives the parts that change
 * while loading to a Splash component. The order of the calls matters twice: siblings made later
 * are drawn over earlier ones, and Splash takes pointers to the bar, die and texts, so these must
 * exist first. The services and Splash are made without a parent, so they stand outside the
 * canvas.
 */
#include "scenes/StartScene.h"

#include <string>

#include "core/Splash.h"
#include "services/GraphicsSettings.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "scenes/common/SceneKit.h"
#include "services/AnalyticsManager.h"
#include "services/AppLogsManager.h"
#include "services/audio/GameAudio.h"

namespace scenes {
namespace {

namespace colors = kit::colors;
using engine::Color;
using engine::FontStyle;
using engine::GameObject;

// Makes one layer of the loading bar, a flat rounded shape with no sprite. It starts at fill 0, so
// the bar is empty until its fillAmount is raised, and it takes no taps.
engine::Image* Fill(GameObject* parent, const std::string& name, Color colour, float radius) {
    engine::Image* image = kit::MakeImage(parent, name, "", colour);
    image->shape = engine::Shape::RoundedRect;
    image->cornerRadius = radius;
    image->type = engine::Image::Type::Filled;
    image->fillMethod = engine::FillMethod::Horizontal;
    image->fillAmount = 0;
    image->raycastTarget = false;
    return image;
}

}  // namespace

void BuildStartScene() {
    GameObject* canvas = kit::MakeCanvas("Canvas", "bg_lobby");
    engine::Image* logo = kit::MakeImage(canvas, "logo", "logo");
    kit::Place(logo->gameObject(), {0, 250}, {600, 231});
    logo->preserveAspect = true;
    logo->raycastTarget = false;
    engine::Text* tagline =
        kit::MakeText(canvas, "taglineText", "India's favourite real-money Ludo", 30, FontStyle::Bold);
    tagline->color = colors::kTitle;
    kit::Place(tagline->gameObject(), {0, 92}, {640, 50});

    // The die turns one full turn while the bar fills.
    GameObject* die = kit::Place(engine::NewObject("fireImageParent", canvas), {0, -170}, {150, 150});
    // The picture fills its parent, so turning the parent, which is what Splash is given, turns
    // the die about its centre.
    engine::Image* dieImage = kit::MakeImage(die, "dice", "dice_6");
    kit::Stretch(dieImage->gameObject());
    dieImage->raycastTarget = false;

    engine::Text* status = kit::MakeText(canvas, "statusText", "", 28, FontStyle::Bold);
    kit::Place(status->gameObject(), {0, -350}, {560, 46});

    GameObject* track = kit::Place(engine::NewObject("loadingBarBack", canvas), {0, -410}, {560, 40});
    auto* trackImage = track->AddComponent<engine::Image>();
    trackImage->shape = engine::Shape::RoundedRect;
    // Half the track's height of 40, which makes both ends full half circles.
    trackImage->cornerRadius = 20;
    trackImage->color = Color::Hex(0x0B1426, 0.9f);
    trackImage->raycastTarget = false;
    engine::Image* loader = Fill(track, "Loader", Color::Hex(0xF5B818), 16);
    kit::Stretch(loader->gameObject(), 5, 5, 5, 5);
    // A lighter strip over the upper half of the fill: the bar's gloss.
    engine::Image* shine = Fill(track, "loaderShine", Color(1, 1, 1, 0.28f), 10);
    // Insets run left, bottom, right, top: in the 560 x 40 track this leaves a strip 542 wide and
    // 40 - 20 - 8 = 12 high, whose lower edge lies at the middle of the bar.
    kit::Stretch(shine->gameObject(), 9, 20, 9, 8);
    engine::Text* percentage = kit::MakeText(track, "percentageText", "0%", 24, FontStyle::Bold);
    kit::Stretch(percentage->gameObject());

    engine::Text* footer =
        kit::MakeText(canvas, "footerText",
                      "v" + engine::Application::version() + "  \u00B7  18+ only  \u00B7  Play responsibly", 22);
    footer->color = colors::kTextDim;
    kit::Place(footer->gameObject(), {0, -600}, {640, 36});

    GameObject* services = engine::NewObject("Services");
    services->AddComponent<AppLogsManager>();
    services->AddComponent<AnalyticsManager>();
    // The frame rate the app loop paces its frames by.
    services->AddComponent<GraphicsSettings>();

    auto* splash = engine::NewObject("Splash")->AddComponent<Splash>();
    splash->Loader = loader;
    // The shine is a separate image with its own fillAmount, so it has to be handed over along
    // with the loader.
    splash->fillImages = {shine};
    splash->fireImageParent = die;
    splash->statusText = status;
    splash->percentageText = percentage;
    kit::AddDialogs(canvas);
    // The music begins with the first screen and plays on into sign-in and the lobby.
    GameAudio::EnsurePlayer();
}

}  // namespace scenes
