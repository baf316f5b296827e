// The window path at a scaled size: the main screens drawn into a 450 x 800 window look like the
// full-size picture scaled down, with no seams where the pieces of a picture meet.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/Scenes.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/art/PixelImage.h"
#include "platform/engine/render/SoftwareRenderer.h"
#include "platform/engine/render/Window.h"
#include "tests/support/DriverClient.h"

namespace {

constexpr int kWidth = 450, kHeight = 800;

engine::PixelImage Load(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return {};
    engine::PixelImage image(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.At(0, y), static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return image;
}

// The full-size picture scaled to w x h by averaging the source pixels under each target pixel.
engine::PixelImage Downscale(const engine::PixelImage& src, int w, int h) {
    engine::PixelImage out(w, h);
    const float fx = static_cast<float>(src.width) / static_cast<float>(w);
    const float fy = static_cast<float>(src.height) / static_cast<float>(h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(x * fx), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * fx));
            const int y0 = static_cast<int>(y * fy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * fy));
            unsigned sum[3] = {0, 0, 0}, n = 0;
            for (int sy = y0; sy < y1 && sy < src.height; ++sy)
                for (int sx = x0; sx < x1 && sx < src.width; ++sx) {
                    const std::uint8_t* p = src.At(sx, sy);
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                    ++n;
                }
            std::uint8_t* o = out.At(x, y);
            for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(n ? sum[c] / n : 0);
            o[3] = 255;
        }
    }
    return out;
}

int Difference(const std::uint8_t* a, const std::uint8_t* b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

struct Comparison {
    double meanDifference = 0;  // per pixel, 0..255
    int longestSeam = 0;        // the longest straight run of seam pixels
    int seamAt = -1;            // its row (or column)
};

float Luma(const std::uint8_t* p) { return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]; }

// A seam pixel is much darker than both of its neighbours across the line (a one-pixel dark
// line) where the reference picture shows no such line.
bool Seam(const engine::PixelImage& img, const engine::PixelImage& ref, int x, int y, int dx, int dy) {
    if (x - dx < 0 || y - dy < 0 || x + dx >= img.width || y + dy >= img.height) return false;
    auto dip = [&](const engine::PixelImage& i) {
        const float c = Luma(i.At(x, y));
        return std::min(Luma(i.At(x - dx, y - dy)), Luma(i.At(x + dx, y + dy))) - c;
    };
    return dip(img) > 30 && dip(ref) < 10;
}

Comparison Compare(const engine::PixelImage& a, const engine::PixelImage& b) {
    Comparison c;
    double total = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) total += Difference(a.At(x, y), b.At(x, y));
    c.meanDifference = total / (static_cast<double>(a.width) * a.height);
    // Horizontal seams (runs along a row) and vertical ones (along a column).
    for (int y = 0; y < a.height; ++y) {
        int run = 0;
        for (int x = 0; x < a.width; ++x) {
            run = Seam(a, b, x, y, 0, 1) ? run + 1 : 0;
            if (run > c.longestSeam) c.longestSeam = run, c.seamAt = y;
        }
    }
    for (int x = 0; x < a.width; ++x) {
        int run = 0;
        for (int y = 0; y < a.height; ++y) {
            run = Seam(a, b, x, y, 1, 0) ? run + 1 : 0;
            if (run > c.longestSeam) c.longestSeam = run, c.seamAt = x;
        }
    }
    return c;
}

class WindowScreensTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        // A real display when one is given (LUDO_WINDOW_DISPLAY=1 under Xvfb), else SDL's dummy driver.
        if (!std::getenv("LUDO_WINDOW_DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
        engine::Log::SetEchoToStderr(false);
        engine::Application::ResetForTests();
        engine::Application::SetPersistentDataPath(dir.path());
        engine::KeyValueStore::Instance().Open(dir.File("prefs.json"));
        app::RegisterScenes(engine);
    }
    void TearDown() override {
        engine::KeyValueStore::Instance().Open("");
        engine::Log::SetEchoToStderr(true);
    }
    std::string OutDir() const {
        const char* d = std::getenv("LUDO_SCREENSHOT_DIR");
        return d ? std::string(d) : dir.path();
    }

    drivertest::TempDir dir;
    engine::Engine engine;
};

TEST_P(WindowScreensTest, AScaledWindowShowsTheFullSizePictureScaledDownWithoutSeams) {
    const std::string scene = GetParam();
    engine::Window window;
    std::string error;
    ASSERT_TRUE(window.Open("Ludo", {kWidth, kHeight}, &error)) << error;
    engine.SetRenderer(window.renderer());
    engine.LoadScene(scene);
    for (int i = 0; i < 60; ++i) {
        window.PumpEvents(engine);
        engine.Step(1.0 / 60);
    }
    const std::string shot = OutDir() + "/window-" + scene + "-450x800.png";
    ASSERT_TRUE(window.WritePixels(shot, &error)) << error;
    const engine::PixelImage small = Load(shot);
    ASSERT_EQ(small.width, kWidth);
    ASSERT_EQ(small.height, kHeight);

    // The same frame at full size (one pixel per layout unit), scaled down.
    engine::DrawList list;
    engine.BuildDrawList(list);
    engine::render::SoftwareTarget full;
    ASSERT_TRUE(full.Render(list, engine.screenSize(), 720, 1280, &error)) << error;
    ASSERT_TRUE(full.SavePng(dir.File("full.png"), &error)) << error;
    const engine::PixelImage reference = Downscale(Load(dir.File("full.png")), kWidth, kHeight);

    const Comparison c = Compare(small, reference);
    EXPECT_LT(c.meanDifference, 10) << scene;
    // A seam is a dark line across a button or card that the full-size picture does not have.
    EXPECT_LT(c.longestSeam, 12) << scene << ": a seam at line " << c.seamAt;
}

INSTANTIATE_TEST_SUITE_P(MainScreens, WindowScreensTest, ::testing::Values("Login", "Lobby"));

}  // namespace
