/*
 * Renders small scenes without a display and checks the resulting pixels. A scene is built from
 * coloured boxes under a stretched canvas, then either written to a PNG and loaded back, or drawn
 * by a software renderer attached to the engine. Since the file route goes through saving and
 * loading, its pixel checks cover the image file as well as the drawing. Files go to a directory
 * that the fixture creates for the test and removes afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/engine/Engine.h"
#include "platform/engine/art/PixelImage.h"
#include "platform/engine/render/Screenshot.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using render_test::At;
using render_test::Ink;
using render_test::Near;

class ScreenshotTest : public ::testing::Test {
  protected:
    ScreenshotTest() {
        // Screenshots must not need a display.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // The test's name is part of the path, so tests running at the same time in separate
        // processes don't delete each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("ludo_render_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        canvas = engine.CreateObject("Canvas");
        canvas->Stretch();
    }
    ~ScreenshotTest() override { std::filesystem::remove_all(dir); }

    // The position is the offset of the box's centre from the canvas centre, with y pointing up.
    // On the 720 x 1280 screen {0, -300} puts the centre at (360, 340).
    GameObject* Box(const char* name, Vec2 pos, Vec2 size, Color color) {
        GameObject* o = engine.CreateObject(name, canvas);
        o->SetSize(size);
        o->rect().anchoredPosition = pos;
        o->AddComponent<engine::Image>()->color = color;
        return o;
    }

    // The member has the same name as the namespace. Before a :: the compiler looks only for
    // namespaces and types, so engine::Image still works inside the fixture.
    engine::Engine engine;
    GameObject* canvas;
    std::filesystem::path dir;
};

TEST_F(ScreenshotTest, WritesTheFrameAsA720By1280PngWithoutADisplay) {
    Box("background", {0, 0}, {720, 1280}, Color::Hex(0x203040));
    Box("red", {-200, 300}, {200, 100}, Color::Hex(0xE02020));  // centred at (160, 940)
    GameObject* label = Box("label", {0, -300}, {600, 120}, Color::Hex(0x203040));
    auto* text = label->AddComponent<engine::Text>();
    text->text = "Winner ₹1,250";
    text->fontSize = 48;
    text->color = Color::White();

    const std::string path = (dir / "frame.png").string();
    std::string error;
    ASSERT_TRUE(engine::WriteScreenshot(engine, path, &error)) << error;
    engine::PixelImage image;
    ASSERT_TRUE(engine::LoadImageFile(path, &image, &error)) << error;
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 1280);
    EXPECT_TRUE(Near(At(image, 160, 940), Color::Hex(0xE02020)));
    EXPECT_TRUE(Near(At(image, 600, 1200), Color::Hex(0x203040)));
    EXPECT_TRUE(Near(At(image, 5, 5), Color::Hex(0x203040)));
    // The label's text has white pixels inside its rectangle (60..660 x 280..400).
    int white = 0;
    // Steps of 2 from a pixel centre give 300 x 60 = 18000 samples, of which more than 100 must be
    // close to white.
    for (float y = 280.5f; y < 400; y += 2)
        for (float x = 60.5f; x < 660; x += 2) white += Near(At(image, x, y), Color::White(), 40) ? 1 : 0;
    EXPECT_GT(white, 100);
    // This band lies between the label's top at 400 and the red box's bottom at 890, so just the
    // background colour may appear in it.
    EXPECT_EQ(Ink(image, Color::Hex(0x203040), 0, 420, 720, 880), 0);
}

TEST_F(ScreenshotTest, ReportsAPathThatCannotBeWritten) {
    Box("background", {0, 0}, {720, 1280}, Color::White());
    std::string error;
    // The "missing" directory is never created, so the file cannot be opened for writing.
    EXPECT_FALSE(engine::WriteScreenshot(engine, (dir / "missing" / "frame.png").string(), &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ScreenshotTest, AnEmptySceneShowsTheClearColour) {
    const std::string path = (dir / "empty.png").string();
    std::string error;
    ASSERT_TRUE(engine::WriteScreenshot(engine, path, &error)) << error;
    engine::PixelImage image;
    ASSERT_TRUE(engine::LoadImageFile(path, &image, &error)) << error;
    EXPECT_TRUE(Near(At(image, 360, 640), engine::DrawList{}.clearColor));
}

TEST_F(ScreenshotTest, AnAttachedSoftwareRendererDrawsEveryFrame) {
    Box("green", {0, 0}, {720, 1280}, Color::Hex(0x20C040));
    // A scale of 0.5 turns the 720 x 1280 screen into the 360 x 640 frame checked below.
    engine::render::SoftwareRenderer renderer(0.5f);
    engine.SetRenderer(&renderer);
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    // The renderer is a local and is destroyed before the fixture's engine, so the engine must let
    // go of it first.
    engine.SetRenderer(nullptr);
    EXPECT_EQ(renderer.framesPresented(), 2);
    const engine::PixelImage frame = renderer.LastFrame();
    ASSERT_EQ(frame.width, 360);
    ASSERT_EQ(frame.height, 640);
    EXPECT_TRUE(Near(At(frame, 180, 320), Color::Hex(0x20C040)));
}

}  // namespace
