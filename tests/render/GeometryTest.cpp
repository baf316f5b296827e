/*
 * Checks by numbers alone, without drawing a picture, how layout rectangles become pixel
 * positions, triangle meshes and partly filled shapes. A PixelMapping fits the layout into a
 * window, a Placement puts a rectangle on it, AppendShape turns a command into triangles and
 * ClipToFill cuts them down. Ink then reduces a mesh to one alpha-weighted area, which the
 * parameterized cases compare with plain geometry. FillCoverage answers the same fill question for
 * a single point, so its cases must agree with the clipped meshes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/render/Geometry.h"

namespace {

using engine::DrawCommand;
using engine::FillMethod;
using engine::Rect;
using engine::Shape;
using engine::Vec2;
using engine::render::Mesh;
using engine::render::PixelMapping;
using engine::render::Placement;

// Area of the mesh weighted by alpha (the ink it lays down), in square pixels.
float Ink(const Mesh& mesh) {
    // Three indices make a triangle, and its area is half the cross product of two edges. The
    // absolute value makes the winding irrelevant.
    float ink = 0;
    // Writing the bound as t + 2 < size avoids an unsigned underflow, so an empty mesh simply has
    // no ink.
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const auto& a = mesh.vertices[mesh.indices[t]];
        const auto& b = mesh.vertices[mesh.indices[t + 1]];
        const auto& c = mesh.vertices[mesh.indices[t + 2]];
        const float area =
            std::fabs((b.pos.x - a.pos.x) * (c.pos.y - a.pos.y) - (c.pos.x - a.pos.x) * (b.pos.y - a.pos.y)) / 2;
        // Alpha varies linearly over a triangle, so the mean of its corners is exact; a soft edge
        // from 1 to 0 counts in part.
        ink += area * (a.color.a + b.color.a + c.color.a) / 3;
    }
    return ink;
}

// The colour keeps the command's default, which has to be opaque for a 100 x 100 rectangle to
// count as 10000.
DrawCommand ShapeCommand(Shape shape, Rect rect) {
    DrawCommand cmd;
    cmd.shape = shape;
    cmd.rect = rect;
    return cmd;
}

TEST(PixelMappingTest, FitsTheScreenUniformlyAndFlipsY) {
    // A 720 x 1280 screen in a wide 1000 x 800 window: scale 0.625, bars left and right.
    const auto m = PixelMapping::Fit({720, 1280}, 1000, 800);
    // The tighter of 1000 / 720 and 800 / 1280 wins. The picture is then 720 * 0.625 = 450 pixels
    // wide, leaving (1000 - 450) / 2 = 275 on each side.
    EXPECT_FLOAT_EQ(m.scale, 0.625f);
    EXPECT_FLOAT_EQ(m.offset.x, 275);
    EXPECT_FLOAT_EQ(m.offset.y, 0);
    EXPECT_EQ(m.ToPixels({0, 1280}), (Vec2{275, 0}));
    EXPECT_EQ(m.ToPixels({720, 0}), (Vec2{725, 800}));
    const Vec2 back = m.ToLayout(m.ToPixels({100, 200}));
    EXPECT_NEAR(back.x, 100, 1e-3);
    EXPECT_NEAR(back.y, 200, 1e-3);
}

TEST(PlacementTest, RotatesAboutTheCentreCounterClockwise) {
    const auto m = PixelMapping::Fit({100, 100}, 100, 100);
    const Placement at = Placement::Of({40, 40, 20, 10}, 90, m);
    EXPECT_EQ(at.centre, (Vec2{50, 55}));  // layout y 45 is pixel row 55
    // Local +x (right) turned a quarter counter-clockwise points up the screen (pixel y down).
    const Vec2 right = at.ToTarget({10, 0});
    EXPECT_NEAR(right.x, 50, 1e-4);
    EXPECT_NEAR(right.y, 45, 1e-4);
    // A 100 x 50 rectangle fitted to aspect 1 shrinks to 50 x 50, hence half extents of 25.
    const Placement fitted = Placement::Of({0, 0, 100, 50}, 0, m).Fitted(1);
    EXPECT_FLOAT_EQ(fitted.half.x, 25);
    EXPECT_FLOAT_EQ(fitted.half.y, 25);
}

struct ShapeCase {
    Shape shape;
    float expectedInk;  // for a 100 x 100 pixel rectangle
    // Curves get more room than the rectangle because triangles only approximate them.
    float tolerance;
};

class ShapeInk : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeInk, CoversTheShapesArea) {
    const auto m = PixelMapping::Fit({100, 100}, 100, 100);
    DrawCommand cmd = ShapeCommand(GetParam().shape, {0, 0, 100, 100});
    cmd.cornerRadius = 20;
    cmd.thickness = 10;
    Mesh mesh;
    engine::render::AppendShape(mesh, cmd, Placement::Of(cmd.rect, 0, m), m.scale);
    EXPECT_NEAR(Ink(mesh), GetParam().expectedInk, GetParam().tolerance);
}

constexpr float kPi = 3.14159265f;
// Rounding with radius 20 removes (4 - pi) * 400, about 343 pixels. The ring lies between radius
// 50 and 50 - 10 = 40.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapeInk,
                         ::testing::Values(ShapeCase{Shape::Rect, 10000, 5},
                                           ShapeCase{Shape::RoundedRect, 10000 - (4 - kPi) * 400, 30},
                                           ShapeCase{Shape::Circle, kPi * 2500, 30},
                                           ShapeCase{Shape::Ring, kPi*(2500 - 1600), 40}));

struct FillCase {
    FillMethod method;
    float amount;
    float fraction;  // of the full rectangle's ink that remains
};

class FillInk : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillInk, ClipsTheShapeToTheFilledPart) {
    const auto m = PixelMapping::Fit({100, 100}, 100, 100);
    const DrawCommand cmd = ShapeCommand(Shape::Rect, {0, 0, 100, 100});
    const Placement at = Placement::Of(cmd.rect, 0, m);
    Mesh full, part;
    engine::render::AppendShape(full, cmd, at, 1);
    engine::render::AppendShape(part, cmd, at, 1);
    engine::render::ClipToFill(part, 0, at, GetParam().method, GetParam().amount);
    // Dividing by the unclipped ink leaves just the fraction kept, whatever the shape's own area.
    EXPECT_NEAR(Ink(part) / Ink(full), GetParam().fraction, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Fills, FillInk,
    ::testing::Values(FillCase{FillMethod::Horizontal, 0.5f, 0.5f}, FillCase{FillMethod::Horizontal, 0.25f, 0.25f},
                      FillCase{FillMethod::Vertical, 0.3f, 0.3f}, FillCase{FillMethod::Radial360, 0.25f, 0.25f},
                      FillCase{FillMethod::Radial360, 0.5f, 0.5f}, FillCase{FillMethod::Radial360, 0.75f, 0.75f},
                      FillCase{FillMethod::Radial360, 1.f, 1.f}, FillCase{FillMethod::Horizontal, 0.f, 0.f}));

TEST(FillTest, HorizontalKeepsTheLeftAndRadialStartsAtTheTopClockwise) {
    const auto m = PixelMapping::Fit({100, 100}, 100, 100);
    const DrawCommand cmd = ShapeCommand(Shape::Rect, {0, 0, 100, 100});
    const Placement at = Placement::Of(cmd.rect, 0, m);
    Mesh mesh;
    engine::render::AppendShape(mesh, cmd, at, 1);
    engine::render::ClipToFill(mesh, 0, at, FillMethod::Horizontal, 0.5f);
    // Going through the indices looks only at vertices that a triangle still uses, not at any left
    // behind by the cut.
    for (int i : mesh.indices) EXPECT_LE(mesh.vertices[i].pos.x, 50.001f);

    Mesh quarter;
    engine::render::AppendShape(quarter, cmd, at, 1);
    engine::render::ClipToFill(quarter, 0, at, FillMethod::Radial360, 0.25f);
    // The first quarter clockwise from the top is the upper-right quadrant (pixel y down).
    for (int i : quarter.indices) {
        EXPECT_GE(quarter.vertices[i].pos.x, 49.999f);
        EXPECT_LE(quarter.vertices[i].pos.y, 50.001f);
    }
}

// Points are relative to the centre with y up, so a vertical fill of 0.2 covers y from -50 to -30.
// Clockwise from the top, (20, -20) lies at 135 degrees, 0.375 of a turn, and (-20, 20) at 315
// degrees, 0.875; the amounts chosen fall on either side of these. A point exactly on the cut
// counts half.
TEST(FillCoverageTest, MatchesTheClippedRegions) {
    const Vec2 half{50, 50};
    EXPECT_EQ(engine::render::FillCoverage({-20, 0}, half, FillMethod::Horizontal, 0.5f, 1), 1);
    EXPECT_EQ(engine::render::FillCoverage({20, 0}, half, FillMethod::Horizontal, 0.5f, 1), 0);
    EXPECT_EQ(engine::render::FillCoverage({0, -40}, half, FillMethod::Vertical, 0.2f, 1), 1);
    EXPECT_EQ(engine::render::FillCoverage({0, 40}, half, FillMethod::Vertical, 0.2f, 1), 0);
    EXPECT_EQ(engine::render::FillCoverage({20, 20}, half, FillMethod::Radial360, 0.25f, 1), 1);   // upper right
    EXPECT_EQ(engine::render::FillCoverage({20, -20}, half, FillMethod::Radial360, 0.25f, 1), 0);  // lower right
    EXPECT_EQ(engine::render::FillCoverage({20, -20}, half, FillMethod::Radial360, 0.5f, 1), 1);
    EXPECT_EQ(engine::render::FillCoverage({-20, 20}, half, FillMethod::Radial360, 0.85f, 1), 0);
    EXPECT_EQ(engine::render::FillCoverage({-20, 20}, half, FillMethod::Radial360, 0.9f, 1), 1);
    EXPECT_NEAR(engine::render::FillCoverage({0, 0.f}, half, FillMethod::Horizontal, 0.5f, 1), 0.5f, 1e-5);
}

}  // namespace
