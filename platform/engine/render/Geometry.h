#pragma once

#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Render.h"

// Triangle meshes for the draw commands, in pixels of the target (y grows downwards), with a
// one-pixel alpha fringe on the edges so that shapes look anti-aliased. Independent of SDL.
namespace engine::render {

// Maps layout units (y up, origin lower-left) to target pixels (y down) with one uniform scale
// and an offset that centres the screen in the target (letterboxing).
struct PixelMapping {
    float scale = 1;
    Vec2 offset;  // target pixel of the layout's upper-left corner
    float screenHeight = 0;

    // The screen of `screenSize` units fitted into a target of `width` x `height` pixels.
    static PixelMapping Fit(Vec2 screenSize, int width, int height);
    Vec2 ToPixels(Vec2 layout) const {
        return {offset.x + layout.x * scale, offset.y + (screenHeight - layout.y) * scale};
    }
    Vec2 ToLayout(Vec2 pixel) const {
        return {(pixel.x - offset.x) / scale, screenHeight - (pixel.y - offset.y) / scale};
    }
};

// A command's rectangle in pixels: its centre, half size and rotated axes. Local coordinates
// are pixels from the centre with y up, so (-half.x, -half.y) is the lower-left corner.
struct Placement {
    Vec2 centre;
    Vec2 half;
    Vec2 axisX{1, 0};   // target direction of local +x
    Vec2 axisY{0, -1};  // target direction of local +y (up)

    static Placement Of(const Rect& rect, float rotationDegrees, const PixelMapping& mapping);
    Vec2 ToTarget(Vec2 local) const { return centre + axisX * local.x + axisY * local.y; }
    // The largest centred placement with the given width-to-height ratio.
    Placement Fitted(float aspect) const;
};

struct Vertex {
    Vec2 pos;  // target pixels
    Color color;
    Vec2 uv;     // texture coordinates (0..1, v down)
    Vec2 local;  // placement-local pixels, used to clip fills
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }
};

// Appends the triangles of a shape command (rectangle, rounded rectangle, circle or ring; a
// circle in a non-square rectangle is the inscribed ellipse).
void AppendShape(Mesh& mesh, const DrawCommand& cmd, const Placement& at, float pixelsPerUnit);
// Appends a textured quad covering the placement with the whole texture.
void AppendQuad(Mesh& mesh, const Placement& at, Color color);
// Cuts the triangles appended since `firstIndex` down to the part a fill keeps: horizontal
// from the left, vertical from the bottom, radial clockwise from the top. Amounts of 1 or more
// keep everything; 0 or less keep nothing.
void ClipToFill(Mesh& mesh, std::size_t firstIndex, const Placement& at, FillMethod method, float amount);
// Whether a placement-local point lies in the part a fill keeps (used for masking pictures).
float FillCoverage(Vec2 local, Vec2 half, FillMethod method, float amount, float pixelSize);

}  // namespace engine::render
