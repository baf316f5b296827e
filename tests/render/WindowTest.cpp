/*
 * Drives a real window through SDL's event queue and checks what the engine makes of it. A test
 * pushes made-up SDL events, lets the window pump them into the engine, usually steps one frame,
 * and then looks at click counts, probe components, engine state or the number of frames drawn.
 * The fixture opens the window and a canvas for each test, and helpers fill in the events with the
 * window's id. The last test does without the fixture because it needs an environment with no
 * display.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Render.h"
#include "platform/engine/render/Window.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"

namespace {

using engine::KeyCode;
using engine::Vec2;

// Records the scroll and drag calls it receives. Of a drag only the vertical part is kept, with y
// growing upwards.
class ScrollProbe : public engine::Component, public engine::ScrollHandler, public engine::DragHandler {
    LUDO_COMPONENT(ScrollProbe)
  public:
    std::vector<float> amounts;  // wheel
    std::vector<float> drags;    // vertical drag steps
    int begins = 0, ends = 0;
    void OnScroll(float amount) override { amounts.push_back(amount); }
    void OnBeginDrag(Vec2) override { ++begins; }
    void OnDrag(Vec2 delta) override { drags.push_back(delta.y); }
    void OnEndDrag(Vec2) override { ++ends; }
};

// Keeps typed text and key presses apart, as they arrive through separate callbacks.
class TypingProbe : public engine::KeyboardHandler {
  public:
    std::string typed;
    std::vector<KeyCode> keys;
    void OnTextInput(const std::string& utf8) override { typed += utf8; }
    void OnKey(KeyCode key) override { keys.push_back(key); }
    void OnFocusLost() override {}
};

// The window runs on SDL's dummy video driver: a real window and renderer without a display.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to come before the window opens, because SDL reads the variable when it starts its
        // video system. The 1 replaces a value that is already set.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        ASSERT_TRUE(window.Open("Ludo", {450, 800}, &error)) << error;
        // The newest window is this test's (windows of earlier tests in the process are closed).
        for (Uint32 id = 1; id < 1000; ++id)
            if (SDL_GetWindowFromID(id)) windowId = id;
        canvas = engine.CreateObject("Canvas");
        canvas->Stretch();
    }

    // SDL copies the event into its queue, so a local one will do. A failed assertion here leaves
    // only this helper, not the test that called it.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Takes window pixels with y counted down from the top. Motion and button events are different
    // members of SDL's union, so the position must go into the one that matches the type.
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = windowId;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = windowId;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        Push(e);
    }
    void Key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = windowId;
        e.key.keysym.sym = key;
        Push(e);
    }
    void WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId;
        e.window.event = what;
        Push(e);
    }
    // The listener keeps the pointer, so the counter must outlive every step that can deliver a
    // click.
    engine::GameObject* Target(int* clicks) {
        engine::GameObject* o = engine.CreateObject("target", canvas);
        o->SetSize({200, 200});  // the middle of the screen: 260..460 x 540..740
        o->AddComponent<engine::Image>();
        o->AddComponent<engine::Button>()->onClick.AddListener([clicks] { ++*clicks; });
        return o;
    }

    // Keep this above the window: members are destroyed in reverse order, so the window goes
    // first.
    engine::Engine engine;
    engine::Window window;  // closed before the engine goes
    engine::GameObject* canvas = nullptr;
    Uint32 windowId = 1;
};

TEST_F(WindowTest, APressAndReleaseTapTheObjectUnderThePointer) {
    int clicks = 0;
    Target(&clicks);
    // 450 x 800 shows the 720 x 1280 screen at 0.625: the window's middle is the screen's.
    Mouse(SDL_MOUSEBUTTONDOWN, 225, 400);
    // Press and release arrive in the same pump, so a tap that begins and ends between two frames
    // must still count.
    Mouse(SDL_MOUSEBUTTONUP, 225, 400);
    ASSERT_TRUE(window.PumpEvents(engine));
    engine.Step(1.0 / 60);
    EXPECT_EQ(clicks, 1);
    // Near the top of the window is far above the target.
    Mouse(SDL_MOUSEBUTTONDOWN, 225, 20);
    Mouse(SDL_MOUSEBUTTONUP, 225, 20);
    // 20 pixels down is 32 layout units below the top, at y 1248, while the target ends at 740.
    ASSERT_TRUE(window.PumpEvents(engine));
    engine.Step(1.0 / 60);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTest, AWideWindowLetterboxesAndIgnoresTapsInTheBars) {
    int clicks = 0;
    Target(&clicks);
    SDL_SetWindowSize(SDL_GetWindowFromID(windowId), 900, 800);
    window.PumpEvents(engine);
    window.Present(engine);  // the screen now sits in the middle 450 pixels
    // The target (layout 260..460) is at window x 387..512 now; stretched it would be 325..575.
    for (const int x : {100, 340, 500}) {
        Mouse(SDL_MOUSEBUTTONDOWN, x, 400);
        Mouse(SDL_MOUSEBUTTONUP, x, 400);
        ASSERT_TRUE(window.PumpEvents(engine));
        engine.Step(1.0 / 60);
    }
    // The bars are 225 pixels wide on each side. 100 falls in a bar, 340 maps to layout x 184
    // beside the target, and 500 maps to 440 on it, so one tap of three counts. Stretching would
    // have let 340 hit as well.
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTest, ADragScrollsInsteadOfTapping) {
    int clicks = 0;
    engine::GameObject* target = Target(&clicks);
    auto* probe = target->AddComponent<ScrollProbe>();
    Mouse(SDL_MOUSEBUTTONDOWN, 225, 400);
    Mouse(SDL_MOUSEMOTION, 225, 380);  // 20 pixels up: 32 layout units
    Mouse(SDL_MOUSEMOTION, 225, 370);
    Mouse(SDL_MOUSEBUTTONUP, 225, 370);
    ASSERT_TRUE(window.PumpEvents(engine));
    engine.Step(1.0 / 60);
    // The release at window y 370 is layout y 688, still on the target, so it is the drag that
    // keeps this from being a tap.
    EXPECT_EQ(clicks, 0);
    float total = 0;
    // Only the sum is checked, so the way may be split into any number of steps. 30 pixels at
    // 0.625 are 48 layout units, which includes the distance covered before the drag was
    // recognised.
    for (float a : probe->drags) total += a;
    EXPECT_NEAR(total, 48, 1);  // the whole way from the press, upwards
    EXPECT_EQ(probe->begins, 1);
    EXPECT_EQ(probe->ends, 1);
}

TEST_F(WindowTest, TheWheelScrollsAtThePointer) {
    int clicks = 0;
    auto* probe = Target(&clicks)->AddComponent<ScrollProbe>();
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = windowId;
    // SDL gives the wheel both as whole notches and as a fraction; the two are set to agree.
    e.wheel.y = 1;
    e.wheel.preciseY = 1;
    // No motion event comes before the wheel, so the event itself carries the pointer's position.
    e.wheel.mouseX = 225;
    e.wheel.mouseY = 400;
    Push(e);
    ASSERT_TRUE(window.PumpEvents(engine));
    engine.Step(1.0 / 60);
    ASSERT_EQ(probe->amounts.size(), 1u);
    EXPECT_LT(probe->amounts[0], 0);  // away from the user: the content comes down
}

TEST_F(WindowTest, KeysAndTypedTextReachTheEngine) {
    TypingProbe typing;
    // The engine is given a pointer to a local object here, so the focus is cleared below before
    // that object goes out of scope.
    engine.input().SetFocus(&typing);
    Key(SDLK_RETURN);
    Key(SDLK_BACKSPACE);
    Key(SDLK_LEFT);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = windowId;
    std::strcpy(text.text.text, "₹5");
    Push(text);
    ASSERT_TRUE(window.PumpEvents(engine));
    engine.Step(1.0 / 60);
    EXPECT_EQ(typing.typed, "₹5");
    EXPECT_EQ(typing.keys, (std::vector<KeyCode>{KeyCode::Return, KeyCode::Backspace, KeyCode::Left}));
    engine.input().SetFocus(nullptr);

    // SDLK_AC_BACK is the back button on Android; it must act as Escape does on a keyboard. No
    // handler has the focus by now, so the key is read from the input state.
    for (const SDL_Keycode back : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        Key(back);
        ASSERT_TRUE(window.PumpEvents(engine));
        engine.Step(1.0 / 60);
        EXPECT_TRUE(engine.input().GetKeyDown(KeyCode::Escape)) << back;
    }
}

TEST_F(WindowTest, FocusAndMinimiseBecomeFocusAndPause) {
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(window.PumpEvents(engine));
    // Checked without a step in between: pumping alone must change the state. Focus and pause are
    // separate flags, each with its own pair of window events.
    EXPECT_FALSE(engine.focused());
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(window.PumpEvents(engine));
    EXPECT_TRUE(engine.focused());
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(window.PumpEvents(engine));
    EXPECT_TRUE(engine.paused());
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    ASSERT_TRUE(window.PumpEvents(engine));
    EXPECT_FALSE(engine.paused());
}

TEST_F(WindowTest, QuittingEndsTheLoopAndASecondOpenIsRefused) {
    std::string error;
    // The fixture has already opened this window, so a second call must fail and give a reason.
    EXPECT_FALSE(window.Open("again", {450, 800}, &error));
    EXPECT_FALSE(error.empty());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // A false result is the signal for a main loop to stop.
    EXPECT_FALSE(window.PumpEvents(engine));
}

TEST_F(WindowTest, PresentsFramesAndWritesScreenshotsThroughItsRenderer) {
    int clicks = 0;
    Target(&clicks);
    window.Present(engine);
    engine::Renderer* renderer = window.renderer();
    ASSERT_NE(renderer, nullptr);
    engine.SetRenderer(renderer);
    engine.Step(1.0 / 60);  // presents at the end of the frame
    // The renderer comes from the window, which is destroyed before the engine, so the engine must
    // not keep the pointer.
    engine.SetRenderer(nullptr);
    engine::DrawList list;
    engine.BuildDrawList(list);
    const auto path = std::filesystem::temp_directory_path() / "ludo_window_test.png";
    std::string error;
    ASSERT_TRUE(renderer->WritePng(list, engine.screenSize(), path.string(), &error)) << error;
    // Shows only that a file of some substance was written; the picture itself is not compared.
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    std::filesystem::remove(path);
}

TEST_F(WindowTest, AnUnchangedFrameIsNotDrawnAgain) {
    int clicks = 0;
    engine::GameObject* target = Target(&clicks);
    engine.SetRenderer(window.renderer());
    engine.Step(1.0 / 60);
    // Later counts are relative to this one, so it does not matter how many draws the first frame
    // took.
    const int first = window.framesDrawn();
    EXPECT_GE(first, 1);
    for (int i = 0; i < 30; ++i) engine.Step(1.0 / 60);
    EXPECT_EQ(window.framesDrawn(), first);  // an idle screen costs no drawing
    target->rect().anchoredPosition = {10, 0};
    engine.Step(1.0 / 60);
    // Moving the target changes what is on screen, which must cost exactly one more draw.
    EXPECT_EQ(window.framesDrawn(), first + 1);
    // The window shown again (exposed) is drawn again even when the frame is the same.
    WindowEvent(SDL_WINDOWEVENT_EXPOSED);
    window.PumpEvents(engine);
    engine.Step(1.0 / 60);
    EXPECT_EQ(window.framesDrawn(), first + 2);
    engine.SetRenderer(nullptr);
}

TEST_F(WindowTest, TheClipboardIsTheSystemsBothWays) {
    // Each direction writes through one side and reads through the other, so a private copy inside
    // Application would not pass.
    engine::Application::SetClipboard("LUDO42");
    char* text = SDL_GetClipboardText();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "LUDO42");
    // SDL allocates the returned text and the caller has to free it with SDL's own function.
    SDL_free(text);
    ASSERT_EQ(SDL_SetClipboardText("from another app"), 0);
    EXPECT_EQ(engine::Application::Clipboard(), "from another app");
}

TEST_F(WindowTest, ALinkNothingCanOpenIsLoggedAndReported) {
    std::vector<std::string> failed;
    // The event is reached through a static call and outlives this test, while the listener refers
    // to a local vector. The id is kept so that it can be removed before the vector goes.
    const int id = engine::Application::linkFailed().AddListener(
        [&failed](const std::string& url, const std::string& why) { failed.push_back(url + " | " + why); });
    // No program to open links with on this PATH: the system's opener cannot run.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The old value was copied into a string first, since setenv may invalidate what getenv
    // returned. It is put back before the assertions, so a failing one cannot leave the process
    // with a broken PATH.
    setenv("PATH", "/nonexistent", 1);
    engine::Application::OpenURL("https://example.com/rules");
    setenv("PATH", path.c_str(), 1);
    engine::Application::linkFailed().RemoveListener(id);
    ASSERT_EQ(failed.size(), 1u);
    // rfind with position 0 tests for a prefix: the link must come first, and the reason after it
    // may be worded freely.
    EXPECT_EQ(failed[0].rfind("https://example.com/rules | ", 0), 0u) << failed[0];
    // The link is on the list of opened links even though nothing could open it.
    EXPECT_EQ(engine::Application::openedLinks().back(), "https://example.com/rules");
}

TEST(WindowWithoutDisplayTest, OpeningFailsWithAReasonInsteadOfShowingNothing) {
    // These changes hold for the whole process. Fixture tests that run later are unaffected, as
    // their setup chooses the dummy driver again.
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    engine::Window window;
    std::string error;
    if (window.Open("Ludo", {450, 800}, &error)) {
        // Only a real display driver may open (e.g. a console with direct rendering access).
        const std::string driver = SDL_GetCurrentVideoDriver();
        // Both of these drivers open windows that nobody can see, so success with either would
        // hide the missing display.
        EXPECT_NE(driver, "offscreen");
        EXPECT_NE(driver, "dummy");
    } else {
        EXPECT_NE(error.find("no display"), std::string::npos) << error;
        engine::Engine engine;
        // A window that never opened reports the end at once, so a loop around it stops instead of
        // spinning.
        EXPECT_FALSE(window.PumpEvents(engine));
        window.Present(engine);  // harmless without a window
        EXPECT_EQ(window.renderer(), nullptr);
    }
}

}  // namespace
