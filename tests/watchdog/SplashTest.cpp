// The boot sequence of the start scene.

#include <gtest/gtest.h>

#include <string>

#include "core/Splash.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/device/Display.h"
#include "scenes/StartScene.h"
#include "tests/watchdog/WatchdogFixture.h"

namespace watchdog_test {
namespace {

// Loads the start scene against the base fixture's scripted peer and probe. Login is replaced by a
// stub that only counts its loads, so a test can see the boot sequence end without building the
// real scene.
class SplashTest : public WatchdogTest {
  protected:
    // The peer is built in the base constructor, so a derived fixture that wants another handshake
    // has to pass its options here; SetUp would be too late.
    explicit SplashTest(gs::test::TestPeer::Options options = {}) : WatchdogTest(std::move(options)) {}

    void SetUp() override {
        // Has to come before a scene is loaded: it resets ServerLink and points the settings at
        // the peer and the probe.
        WatchdogTest::SetUp();
        engine.RegisterScene("Start", scenes::BuildStartScene);
        engine.RegisterScene("Login", [this] { ++loginLoads; });
    }
    // The start scene as the app builds it.
    Splash* LoadStart() {
        engine.LoadScene("Start");
        return engine.FindObjectOfType<Splash>();
    }
    std::string Percentage() const {
        auto* o = engine.FindObject("percentageText");
        return o ? o->GetComponent<engine::Text>()->text : "";
    }
    int loginLoads = 0;
};

TEST_F(SplashTest, FillsTowardsEachStagesCapAndLoadsLoginOnlyOnceTheBarShowsAHundred) {
    Splash* splash = LoadStart();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->currentState, LoadState::Initialized);
    engine.Step(kFrame);
    EXPECT_EQ(splash->statusText->text, "Loading...");
    EXPECT_EQ(splash->loadingCompletedPercent, 5);
    // At 50 percent a second the bar needs 0.1 s to reach the cap of 5, where it has to wait.
    engine.Advance(0.1);
    EXPECT_FLOAT_EQ(splash->loadingBarFilled, 5);

    // Connected: the cap goes to 10, then (one frame later) to 100 while the bar is far behind.
    bool sawCapAheadOfBar = false;
    std::string shownBeforeLoad;
    ASSERT_TRUE(StepUntil([&] {
        // Leaving first keeps shownBeforeLoad at the text of the last frame before Login loaded.
        // Reading the label after that could replace it with an empty string.
        if (loginLoads > 0) return true;
        Splash* s = engine.FindObjectOfType<Splash>();
        if (s && s->loadingCompletedPercent == 100 && s->loadingBarFilled < 100) sawCapAheadOfBar = true;
        shownBeforeLoad = Percentage();
        return false;
    }));
    EXPECT_TRUE(sawCapAheadOfBar);
    EXPECT_EQ(shownBeforeLoad, "100%");
    EXPECT_EQ(engine.activeSceneName(), "Login");
    EXPECT_EQ(loginLoads, 1);
    // One log line and one client show that the boot sequence checked and connected once, not
    // again on later frames.
    EXPECT_EQ(LogWith("check update").size(), 1u);
    EXPECT_EQ(peer.ClientCount(), 1u);
    EXPECT_TRUE(ServerLink::connected());
}

TEST_F(SplashTest, TheStartSceneAsksForSixtyFramesASecond) {
    // Starting from -1 makes sure that the 60 comes from the scene. The rate is static, so it is
    // put back at the end.
    device::Display::SetTargetFrameRate(-1);
    ASSERT_NE(LoadStart(), nullptr);
    EXPECT_EQ(device::Display::targetFrameRate(), 60);
    device::Display::SetTargetFrameRate(-1);
}

TEST_F(SplashTest, TheBarMovesAtFiftyPercentPerSecondAndTurnsTheFireImage) {
    Splash* splash = LoadStart();
    // Only with the cap at 100 is the bar free to move for the whole half second, which then adds
    // 0.5 * 50 = 25.
    ASSERT_TRUE(StepUntil([&] { return splash->loadingCompletedPercent == 100; }));
    const float before = splash->loadingBarFilled;
    engine.Advance(0.5);
    EXPECT_NEAR(splash->loadingBarFilled - before, 25, 0.01);
    EXPECT_NEAR(splash->Loader->fillAmount, splash->loadingBarFilled / 100, 1e-6);
    ASSERT_EQ(splash->fillImages.size(), 1u);
    EXPECT_FLOAT_EQ(splash->fillImages[0]->fillAmount, splash->Loader->fillAmount);
    // A bar at 25 percent turns the image to -90 degrees; the angle is expected as it was set, not
    // wrapped to 270.
    EXPECT_NEAR(splash->fireImageParent->localEulerAngles().z, -360 * splash->Loader->fillAmount, 1e-3);
    EXPECT_EQ(Percentage(), std::to_string(static_cast<int>(std::lround(splash->loadingBarFilled))) + "%");
}

TEST_F(SplashTest, AFailedDeviceCheckQuitsWithoutConnecting) {
    // Has to be set before the scene loads, because the check runs during loading: the quit
    // request is expected before any frame is stepped.
    device::DeviceIntegrity::SetForceFail(true);
    Splash* splash = LoadStart();
    EXPECT_TRUE(engine::Application::quitRequested());
    EXPECT_EQ(splash->currentState, LoadState::Processing);
    engine.Advance(0.5);
    EXPECT_EQ(ServerLink::clientInstance(), nullptr);
    EXPECT_EQ(splash->loadingBarFilled, 0);
    EXPECT_FALSE(Popup::IsShowing());
}

TEST_F(SplashTest, ViewsThatAreMissingAreSkipped) {
    // This scene has a Splash but none of its texts, bars or images, and the boot must still get
    // as far as Login.
    engine.RegisterScene("Bare", [] { engine::NewObject("Splash")->AddComponent<Splash>(); });
    engine.LoadScene("Bare");
    ASSERT_TRUE(StepUntil([&] { return loginLoads == 1; }));
}

// A server that accepts the socket but never completes the handshake: the connection stays pending.
gs::test::TestPeer::Options SilentPeer() {
    gs::test::TestPeer::Options options;
    options.handshake = gs::test::TestPeer::Handshake::Ignore;
    return options;
}

class PendingConnectionTest : public SplashTest {
  protected:
    PendingConnectionTest() : SplashTest(SilentPeer()) {}
};

TEST_F(PendingConnectionTest, ALongFrameNeverPushesTheBarPastTheCap) {
    Splash* splash = LoadStart();
    // Even if game time is capped at a third of a second per frame, 50 percent a second would move
    // the bar by about 17, so only the cap keeps it at 5.
    engine.Step(5);  // a very long first frame
    EXPECT_FLOAT_EQ(splash->loadingBarFilled, 5);
    engine.Advance(3);
    EXPECT_FLOAT_EQ(splash->loadingBarFilled, 5);
    EXPECT_EQ(Percentage(), "5%");
    EXPECT_EQ(loginLoads, 0);
}

TEST_F(SplashTest, AFailedConnectionLeavesTheBarAtFiveBehindAPopupThatOnlyQuits) {
    app::Settings settings = app::Settings::Current();
    // Nothing is expected to listen on this port, so the connection fails. ServerLink is reset
    // again because the settings change after SetUp; TearDown puts the saved settings back.
    settings.serverPort = 1;
    app::Settings::SetCurrent(settings);
    ServerLink::ResetForTests();
    Splash* splash = LoadStart();
    ASSERT_TRUE(StepUntil([] { return Popup::IsShowing(); }));
    EXPECT_EQ(Popup::current.title, "Connection");
    EXPECT_EQ(Popup::current.msg, "Connection Error!");
    EXPECT_EQ(Popup::current.btnsActionText, (std::vector<std::string>{"Quit"}));
    // Two seconds would be enough to fill the bar if its cap had risen. The app must also not quit
    // by itself while the popup waits.
    engine.Advance(2);
    EXPECT_FLOAT_EQ(splash->loadingBarFilled, 5);
    EXPECT_EQ(splash->currentState, LoadState::Processing);
    EXPECT_FALSE(engine::Application::quitRequested());

    engine::GameObject* quit = nullptr;
    for (auto* b : Popup::elements()->GetComponentsInChildren<engine::Button>())
        if (b->Label() && b->Label()->text == "Quit") quit = b->gameObject();
    ASSERT_NE(quit, nullptr);
    // The tap goes through the input queue at the button's centre and is handled in the next
    // frame, so this also checks that the button can be reached on screen.
    engine.input().QueueTap(quit->WorldRect().Center());
    engine.Step(kFrame);
    EXPECT_TRUE(engine::Application::quitRequested());
    EXPECT_EQ(loginLoads, 0);
}

}  // namespace
}  // namespace watchdog_test
