#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/Render.h"
#include "platform/engine/art/PixelImage.h"
#include "platform/engine/render/SoftwareRenderer.h"

// Helpers for tests that draw in software and look at the pixels.
namespace render_test {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// The pixel under a layout point of a picture drawn one pixel per unit (y up).
inline Rgba At(const engine::PixelImage& image, float x, float y) {
    const int col = static_cast<int>(std::floor(x));
    const int row = image.height - 1 - static_cast<int>(std::floor(y));
    if (col < 0 || row < 0 || col >= image.width || row >= image.height) return {};
    const std::uint8_t* p = image.At(col, row);
    return {p[0], p[1], p[2], p[3]};
}

inline ::testing::AssertionResult Near(Rgba got, engine::Color want, int tolerance = 12) {
    const int w[3] = {static_cast<int>(std::lround(want.r * 255)), static_cast<int>(std::lround(want.g * 255)),
                      static_cast<int>(std::lround(want.b * 255))};
    const int g[3] = {got.r, got.g, got.b};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(w[i] - g[i]) > tolerance)
            return ::testing::AssertionFailure() << "pixel (" << got.r << ", " << got.g << ", " << got.b
                                                 << ") is not near (" << w[0] << ", " << w[1] << ", " << w[2] << ")";
    }
    return ::testing::AssertionSuccess();
}

// Draws the list in software, one pixel per layout unit.
inline engine::PixelImage Draw(const engine::DrawList& list, engine::Vec2 screen) {
    engine::render::SoftwareTarget target;
    std::string error;
    EXPECT_TRUE(target.Render(list, screen, static_cast<int>(screen.x), static_cast<int>(screen.y), &error)) << error;
    return target.Pixels();
}

inline engine::DrawCommand ShapeAt(engine::Shape shape, engine::Rect rect, engine::Color color) {
    engine::DrawCommand cmd;
    cmd.kind = engine::DrawCommand::Kind::Shape;
    cmd.shape = shape;
    cmd.rect = rect;
    cmd.color = color;
    return cmd;
}

inline engine::DrawCommand SpriteAt(std::string name, engine::Rect rect) {
    engine::DrawCommand cmd;
    cmd.kind = engine::DrawCommand::Kind::Sprite;
    cmd.sprite = std::move(name);
    cmd.rect = rect;
    return cmd;
}

inline engine::DrawCommand TextAt(std::string text, engine::Rect rect, float size = 24) {
    engine::DrawCommand cmd;
    cmd.kind = engine::DrawCommand::Kind::Text;
    cmd.text = std::move(text);
    cmd.rect = rect;
    cmd.fontSize = size;
    return cmd;
}

// Pixels inside [x0, x1) x [y0, y1) (layout units) that differ from the background colour.
inline int Ink(const engine::PixelImage& image, engine::Color background, float x0, float y0, float x1, float y1) {
    int n = 0;
    for (float y = y0 + 0.5f; y < y1; y += 1)
        for (float x = x0 + 0.5f; x < x1; x += 1)
            if (!Near(At(image, x, y), background, 24)) ++n;
    return n;
}

}  // namespace render_test
