/*
 * Shows the engine's frames in an SDL window and turns SDL events into engine input. Open builds
 * the SDL window, renderer and painter in that order and registers the Impl as the application's
 * platform; until it succeeds the drawing and event methods do nothing or report failure. After
 * that, PumpEvents drains the event queue and Impl::Present draws, whether reached through
 * Window::Present or through the Renderer pointer. The two halves share state: Present records the
 * layout size that pointer events are mapped with, and PumpEvents sets the flags that force a
 * redraw or suspend drawing.
 */
#include "platform/engine/render/Window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/render/Geometry.h"
#include "platform/engine/render/Painter.h"
#include "platform/engine/render/SoftwareRenderer.h"

namespace engine {

namespace {

constexpr float kWheelStep = 60;  // layout units of scroll per wheel notch
const Color kLetterbox = Color::Hex(0x05070C);

// Whether an executable of that name is in one of the folders of $PATH.
[[maybe_unused]] bool OnPath(const char* program) {
    // Walks the colon-separated list one folder at a time: "/usr/bin:/bin" gives "/usr/bin" and
    // leaves "/bin", then gives "/bin" and leaves nothing, which ends the loop. Empty entries are
    // skipped, so the current folder is not searched.
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string_view rest(path);
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string dir(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (dir.empty()) continue;
        const std::string file = dir + "/" + program;
        if (::access(file.c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace

// One object serves as the engine's renderer and as the application's platform services, and owns
// the SDL handles. A half-built one can be destroyed at any stage, because its destructor tests
// what was really created.
struct Window::Impl : Renderer, Platform {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<render::Painter> painter;
    bool videoStarted = false;
    // While set, Present returns before drawing, and the recorded frame stays as it was.
    bool minimised = false;
    Vec2 screen{720, 1280};  // layout size of the last frame, for mapping the pointer
    // True between a left press that began inside the screen and its release; moves and releases
    // are passed on only while it is set.
    bool pressed = false;
    DrawList list;
    // What the window shows now: an unchanged frame is not drawn again (an idle screen costs
    // little), unless the window was exposed, resized or restored meanwhile.
    DrawList shown;
    Vec2 shownScreen;
    // Negative until the first frame is drawn; WritePixels relies on that to know there is
    // something to capture.
    int shownW = -1, shownH = -1;
    // Forces the next Present to draw even an equal frame. It starts true and is cleared only
    // after a present.
    bool stale = true;
    int presented = 0;

    ~Impl() override {
        // The application holds a plain pointer to this object, so it is withdrawn first, but only
        // if no other platform has replaced it.
        if (Application::platform() == this) Application::SetPlatform(nullptr);
        // Teardown runs opposite to creation: the painter works on the renderer, and the renderer
        // belongs to the window.
        painter.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) {
            SDL_StopTextInput();
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
    }

    void Present(const DrawList& frame, Vec2 screenSize) override {
        if (!sdl || minimised) return;
        screen = screenSize;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl, &w, &h);
        // The cheap comparisons come first, so the draw lists are compared only when nothing else
        // calls for a redraw.
        if (!stale && w == shownW && h == shownH && screenSize == shownScreen && frame == shown) return;
        painter->Draw(frame, screenSize, SDL_Rect{0, 0, w, h}, kLetterbox);
        SDL_RenderPresent(sdl);
        // A copy is needed because the caller's list may be cleared and refilled for the next
        // frame.
        shown = frame;
        shownScreen = screenSize;
        shownW = w;
        shownH = h;
        stale = false;
        ++presented;
    }
    bool WritePng(const DrawList& frame, Vec2 screenSize, const std::string& path, std::string* error) override {
        // Drawn in software from the list alone, so the picture does not depend on the window's
        // size or on whether it is minimised.
        return render::WriteDrawListPng(frame, screenSize, path, error);
    }

    bool OpenURL(const std::string& url, std::string* error) override {
#if defined(__linux__) && !defined(__ANDROID__)
        // SDL hands the link to xdg-open in a child it does not wait for, so a missing opener
        // would pass unnoticed: look for it first.
        if (!OnPath("xdg-open")) {
            if (error) *error = "no program to open links with (xdg-open) on this system";
            return false;
        }
#endif
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        if (error) *error = SDL_GetError();
        return false;
    }
    void SetClipboardText(const std::string& text) override {
        if (SDL_SetClipboardText(text.c_str()) != 0) Log::Warning(std::string("cannot copy: ") + SDL_GetError());
    }
    bool ClipboardText(std::string* out) override {
        // On failure the caller's string is left untouched.
        if (!SDL_HasClipboardText()) return false;
        char* text = SDL_GetClipboardText();
        if (!text) return false;
        *out = text;
        // SDL allocates the returned text, and the caller must release it with SDL_free.
        SDL_free(text);
        return true;
    }

    // Window coordinates (points) to layout units; false outside the screen (in the bars).
    bool ToLayout(int x, int y, Vec2* out) const {
        // The point is written even when the result is false because it lies outside the screen;
        // drags and releases use it then. Only a window without size leaves it unset.
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(sdl, &pw, &ph);
        if (ww <= 0 || wh <= 0) return false;
        // Events count in window points while the renderer counts in pixels, which differ on
        // high-density displays. With a window 400 points wide and an output of 800 pixels, x = 10
        // becomes 10.5 * 800 / 400 = 21; the half aims at the middle of the point.
        const Vec2 pixel{(x + 0.5f) * pw / ww, (y + 0.5f) * ph / wh};
        const auto mapping = render::PixelMapping::Fit(screen, pw, ph);
        *out = mapping.ToLayout(pixel);
        return out->x >= 0 && out->y >= 0 && out->x <= screen.x && out->y <= screen.y;
    }
};

// The Impl exists from the start and is replaced but never dropped, so methods test its handles
// instead of the pointer.
Window::Window() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr can destroy an Impl only where its type is complete.
Window::~Window() = default;

bool Window::Open(const std::string& title, Vec2 windowSize, std::string* error) {
    auto fail = [this, error](const std::string& why) {
        // The message is taken before the Impl is replaced, since the SDL calls of the teardown
        // could overwrite it. The fresh Impl also lets Open be tried again.
        if (error) *error = why + ": " + SDL_GetError();
        impl_ = std::make_unique<Impl>();  // closes whatever was opened
        return false;
    };
    if (impl_->window) {
        if (error) *error = "the window is already open";
        return false;
    }
    // Makes Android's back button arrive as a key event, which PumpEvents treats like Escape.
    // Hints are set before the objects that read them are created.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");  // frames wait for the display where it has a refresh
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("no display");
    // Set only after success, so that a failed start is not matched by a shutdown in the
    // destructor.
    impl_->videoStarted = true;
    // Without a display SDL falls back to drivers that show nothing; only an explicit request
    // for one of them (tests, SDL_VIDEODRIVER=dummy) counts as a window.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    const bool invisible = driver && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
    if (invisible && !(requested && SDL_strcasecmp(requested, driver) == 0)) {
        // Fed through SDL's error text because fail appends that, giving for example "no display:
        // only the offscreen video driver is available".
        SDL_SetError("only the %s video driver is available", driver);
        return fail("no display");
    }
    // A size that rounds to zero or below becomes one pixel.
    const int w = std::max(1, static_cast<int>(std::lround(windowSize.x)));
    const int h = std::max(1, static_cast<int>(std::lround(windowSize.y)));
    impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl_->window) return fail("cannot open the window");
    SDL_SetWindowMinimumSize(impl_->window, 180, 320);
    impl_->sdl = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Software drawing is the fallback where no accelerated renderer can be made.
    if (!impl_->sdl) impl_->sdl = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl_->sdl) return fail("cannot make a renderer");
    impl_->painter = std::make_unique<render::Painter>(impl_->sdl);
    SDL_StartTextInput();
    // Registered last, so a failed Open leaves the application's current platform alone.
    Application::SetPlatform(impl_.get());
    return true;
}

// The pointer holds for the life of the Window: once Open has succeeded, further calls are refused
// and the Impl is not replaced.
Renderer* Window::renderer() { return impl_->sdl ? impl_.get() : nullptr; }

int Window::framesDrawn() const { return impl_->presented; }

bool Window::WritePixels(const std::string& path, std::string* error) {
    if (!impl_->sdl) {
        if (error) *error = "the window is not open";
        return false;
    }
    if (impl_->shownW < 0) {
        if (error) *error = "nothing drawn yet";
        return false;
    }
    // The frame shown is drawn again and read before it is presented (after a present the back
    // buffer's content is undefined on some renderers).
    int w = 0, h = 0;
    // The present size is used, not the recorded one, so a window resized since the last frame is
    // captured at its new size.
    SDL_GetRendererOutputSize(impl_->sdl, &w, &h);
    impl_->painter->Draw(impl_->shown, impl_->shownScreen, SDL_Rect{0, 0, w, h}, kLetterbox);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        if (error) *error = std::string("cannot make a surface: ") + SDL_GetError();
        return false;
    }
    // Surface and read use the same pixel format, so the bytes can be written straight into the
    // surface's memory.
    bool ok = SDL_RenderReadPixels(impl_->sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) == 0;
    if (!ok && error) *error = std::string("cannot read the window: ") + SDL_GetError();
    if (ok && IMG_SavePNG(surface, path.c_str()) != 0) {
        ok = false;
        if (error) *error = "cannot write " + path + ": " + IMG_GetError();
    }
    SDL_FreeSurface(surface);
    // Done even when reading or saving failed, because the frame was already redrawn. It is not
    // counted in framesDrawn.
    SDL_RenderPresent(impl_->sdl);
    return ok;
}

void Window::Present(const Engine& engine) {
    // The list is rebuilt each time; only the drawing is saved when the frame turns out unchanged.
    if (!impl_->sdl) return;
    impl_->list.Clear();
    engine.BuildDrawList(impl_->list);
    impl_->Present(impl_->list, engine.screenSize());
}

bool Window::PumpEvents(Engine& engine) {
    if (!impl_->window) return false;
    Impl& w = *impl_;
    Input& input = engine.input();
    // Closing does not stop the loop: events still queued are handled before the result is
    // returned.
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID != SDL_GetWindowID(w.window)) break;
                // These events can leave the window's content lost or at another size, so the
                // equal-frame shortcut must not apply.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                    w.stale = true;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        open = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (!engine.focused()) engine.SetFocused(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        if (engine.focused()) engine.SetFocused(false);
                        // The release may go to another window, and without this the engine would
                        // keep the press going.
                        if (w.pressed) input.QueuePointerUp({-1, -1});  // the press ends off the screen
                        w.pressed = false;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        w.minimised = true;
                        if (!engine.paused()) engine.SetPaused(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        // The shown event also comes when the window first opens; the test keeps
                        // that from resuming an engine that was paused for another reason.
                        if (w.minimised) {
                            w.minimised = false;
                            if (engine.paused()) engine.SetPaused(false);
                        }
                        break;
                    default:
                        break;
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                w.stale = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                if (!engine.paused()) engine.SetPaused(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                if (engine.paused()) engine.SetPaused(false);
                break;
            case SDL_MOUSEBUTTONDOWN: {
                if (e.button.button != SDL_BUTTON_LEFT) break;
                Vec2 p;
                // A press in the bars is dropped, and with it the moves and the release that
                // follow.
                w.pressed = w.ToLayout(e.button.x, e.button.y, &p);
                if (w.pressed) input.QueuePointerDown(p);
                break;
            }
            case SDL_MOUSEMOTION: {
                if (!w.pressed) break;
                // Outside the screen the pointer still drags (its point is beyond the edge).
                Vec2 p;
                w.ToLayout(e.motion.x, e.motion.y, &p);
                input.QueuePointerMove(p);
                break;
            }
            case SDL_MOUSEBUTTONUP: {
                if (e.button.button != SDL_BUTTON_LEFT || !w.pressed) break;
                w.pressed = false;
                Vec2 p;
                // The result is ignored on purpose: a press must end even when released outside
                // the screen.
                w.ToLayout(e.button.x, e.button.y, &p);
                input.QueuePointerUp(p);
                break;
            }
            case SDL_MOUSEWHEEL: {
                Vec2 p;
                if (!w.ToLayout(e.wheel.mouseX, e.wheel.mouseY, &p)) break;
                // One notch away from the user is 1, queued as a scroll of -60. A flipped device
                // reports -1 for it, which is negated first and so gives the same scroll.
                float notches = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                // Turning the wheel away from the user shows what is above: content moves down.
                if (notches != 0) input.QueueScroll(p, -notches * kWheelStep);
                break;
            }
            case SDL_KEYDOWN: {
                // Holding down Escape, Return or Tab acts once, while Backspace and the arrows
                // repeat.
                const SDL_Keycode key = e.key.keysym.sym;
                const bool repeat = e.key.repeat != 0;
                if ((key == SDLK_ESCAPE || key == SDLK_AC_BACK) && !repeat)
                    input.QueueKey(KeyCode::Escape);
                else if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && !repeat)
                    input.QueueKey(KeyCode::Return);
                else if (key == SDLK_BACKSPACE)
                    input.QueueKey(KeyCode::Backspace);
                else if (key == SDLK_TAB && !repeat)
                    input.QueueKey(KeyCode::Tab);
                else if (key == SDLK_LEFT)
                    input.QueueKey(KeyCode::Left);
                else if (key == SDLK_RIGHT)
                    input.QueueKey(KeyCode::Right);
                else if (key == SDLK_UP)
                    input.QueueKey(KeyCode::Up);
                else if (key == SDLK_DOWN)
                    input.QueueKey(KeyCode::Down);
                else if (key == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
                    // Pasted text takes the same path as typed text, so the receiver needs no
                    // special case.
                    if (char* text = SDL_GetClipboardText()) {
                        input.QueueText(text);
                        SDL_free(text);
                    }
                }
                break;
            }
            case SDL_TEXTINPUT:
                // Characters come from here and not from key presses, so keyboard layouts and
                // composed letters are handled by SDL. Open turns these events on with
                // SDL_StartTextInput.
                input.QueueText(e.text.text);
                break;
            default:
                break;
        }
    }
    return open;
}

}  // namespace engine
