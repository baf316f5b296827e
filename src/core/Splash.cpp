/*
 * Runs the start-up screen as a state machine stepped once per frame: connect to the game server,
 * pass through the update step, then load the login scene. Update starts a coroutine for each of
 * the first two stages and parks in Processing until the coroutine moves the state on. Each stage
 * only raises a percentage cap, and the bar climbs towards it at its own pace. A failed connection
 * leaves the state parked behind a popup that quits.
 */
#include "core/Splash.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/ServerLink.h"
#include "platform/device/DeviceIntegrity.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "services/Popup.h"
#include "util/SessionRecords.h"

void Splash::StatusText(const std::string& text) {
    if (statusText) statusText->SetText(text);
    if (statusTextPro) statusTextPro->SetText(text);
}

void Splash::PercentageText(const std::string& text) {
    if (percentageText) percentageText->SetText(text);
    if (percentageTextPro) percentageTextPro->SetText(text);
}

void Splash::OnEnable() {
    // A failed check returns before the state is set, so this call does not start the connection.
    if (!device::DeviceIntegrity::Check()) {
        engine::Log::Warning("the device failed the integrity check; quitting");
        engine::Application::Quit();
        return;
    }
    currentState = LoadState::Initialized;
}

void Splash::Update() {
    switch (currentState) {
        case LoadState::Initialized:
            StatusText("Loading...");
            // Set before the coroutine starts, so a state the coroutine sets cannot be overwritten
            // here.
            currentState = LoadState::Processing;
            loadingCompletedPercent = 5;
            StartCoroutine(ConnectRoutine());
            break;
        case LoadState::ConnectedToInternet:
            currentState = LoadState::Processing;
            loadingCompletedPercent = 10;
            StartCoroutine(UpdateRoutine());
            break;
        case LoadState::UpdateComplete:
            loadingCompletedPercent = 100;
            // The cap is 100 at once, but the scene changes only once the bar shows it.
            if (loadingBarFilled >= 100) {
                // Parking the state here keeps later frames from requesting the scene again.
                currentState = LoadState::Processing;
                engine::Engine::Current()->LoadSceneAsync(Login_scene);
            }
            break;
        case LoadState::Processing:
            break;
    }
    // With a cap of 10, a bar at 9.8 and a step of 0.5 stops at 10. The inner max keeps the upper
    // bound from falling below the lower one, which clamp requires.
    loadingBarFilled = std::clamp(loadingBarFilled + engine::Time().deltaTime * kFillSpeed, 0.f,
                                  std::max(0.f, loadingCompletedPercent));
    ShowBar();
}

void Splash::ShowBar() {
    const float fill = loadingBarFilled / 100;
    if (Loader) Loader->fillAmount = fill;
    for (engine::Image* image : fillImages)
        if (image) image->fillAmount = fill;
    if (fireImageParent) {
        const float turned = Loader ? Loader->fillAmount : fill;
        // A full bar is one whole turn, so a fill of 0.25 gives -90 degrees.
        fireImageParent->SetLocalEulerAngles({0, 0, -360 * turned});
    }
    PercentageText(std::to_string(std::lround(loadingBarFilled)) + "%");
}

engine::Routine Splash::ConnectRoutine() {
    // Shared with both callbacks, which the link may hold longer than this coroutine lives.
    auto reported = std::make_shared<int>(0);  // 1: connected, -1: failed
    ServerLink::Connect(
        GameStats::zone, [reported] { *reported = 1; }, [reported](const std::string&) { *reported = -1; });
    auto wait = engine::WaitUntil([reported] { return *reported != 0; });
    // Connect may already have answered during the call; the wait is then skipped.
    if (*reported == 0) co_await wait;
    if (*reported > 0) {
        currentState = LoadState::ConnectedToInternet;
        co_return;
    }
    // One attempt only: the popup's single action quits the app.
    Popup::Show("Connection", "Connection Error!", "Quit", [] { engine::Application::Quit(); });
}

engine::Routine Splash::UpdateRoutine() {
    engine::Log::Debug("check update");
    co_await engine::NextFrame();
    currentState = LoadState::UpdateComplete;
}
