/*
 * Paints the panels, buttons, signal bars and backgrounds of the interface. Each Make function
 * sets up its own canvas, chooses whether the width or the height counts as 1, paints layers from
 * back to front and converts the result to a PixelImage. Later layers cover earlier ones, so the
 * order of the calls is part of the design. The backgrounds compute their colour per point with
 * the small maths helpers at the top, then scatter lights whose places come from a fixed hash, so
 * the same arguments give the same picture.
 */
#include <array>

#include "platform/engine/art/Generators.h"
#include "platform/engine/art/Raster.h"

namespace engine::art {

namespace {

// Rounding down rather than towards zero keeps the result from 0 up to 1 for negative input too:
// -0.25 gives 0.75. The lattice needs this, as p.x - p.y can be negative.
float Fract(float v) { return v - std::floor(v); }

// Small deterministic noise for scattering decorations.
float Hash(int i) {
    // Unsigned arithmetic wraps by definition, so the overflow here is well defined. The low 24
    // bits are then scaled to 0 .. 1, both ends included.
    unsigned x = static_cast<unsigned>(i) * 2654435761u + 12345u;
    x ^= x >> 13;
    x *= 1274126177u;
    x ^= x >> 16;
    return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// sin(16 a) for the angle a of the vector d of length len, without trigonometry: the
// imaginary part of (d / len)^16 by repeated squaring.
float SinOfMultiple16(Vec2 d, float len) {
    // At the centre the direction is undefined and the division would fail. Returning 0 lands
    // halfway through the caller's smoothing range.
    if (len < 1e-6f) return 0;
    float x = d.x / len, y = d.y / len;
    // Squaring a unit complex number doubles its angle, so four rounds go through 2, 4, 8 and 16
    // times a.
    for (int i = 0; i < 4; ++i) {
        const float nx = x * x - y * y, ny = 2 * x * y;
        x = nx;
        y = ny;
    }
    return y;
}

// cos(6 a) from cos(a), by the Chebyshev polynomial T6.
float CosOfMultiple6(float c) {
    // Check values: c = 1 gives 32 - 48 + 18 - 1 = 1, and c = 0 gives -1, matching cos(0) and
    // cos(540 degrees).
    const float c2 = c * c;
    return ((32 * c2 - 48) * c2 + 18) * c2 - 1;
}

// Adds light instead of blending: channels stop at 1 and the base keeps its alpha.
inline Color Add(Color base, Color light, float amount) {
    return {std::min(1.f, base.r + light.r * amount), std::min(1.f, base.g + light.g * amount),
            std::min(1.f, base.b + light.b * amount), base.a};
}

// Soft round lights scattered over a background.
void Bokeh(Canvas& canvas, int count, int seed, Color light) {
    const Vec2 size = canvas.size();
    for (int i = 0; i < count; ++i) {
        // Each light takes three hash indexes in a row for x, y and radius; light 2 with seed 7
        // uses 13, 14 and 15. The radius falls between 0.03 and 0.12.
        const Vec2 c{Hash(seed + i * 3) * size.x, Hash(seed + i * 3 + 1) * size.y};
        const float r = 0.03f + 0.09f * Hash(seed + i * 3 + 2);
        canvas.Shadow([&](Vec2 p) { return SdCircle(p, c, r); }, Alpha(light, 0.05f + 0.05f * Hash(seed + i)), r * 0.8f,
                      Bounds::Around(c, r * 2));
    }
}

}  // namespace

PixelImage MakePanel(int width, int height) {
    // Units: the height is 1. The panel is drawn nine-sliced with borders of `slice`, so its
    // shading changes only inside the borders and the middle is one even colour.
    Canvas canvas(width, height, static_cast<float>(height));
    const float w = static_cast<float>(width) / static_cast<float>(height);
    const Vec2 c{w / 2, 0.5f};
    // The rounded corners end at margin + radius = 0.145, short of the slice at about 0.167. They
    // therefore stay inside the corner pieces and are not stretched; keep that relation when
    // changing these numbers.
    const float margin = 0.045f, radius = 0.1f, slice = 64.f / 384.f;
    const Vec2 half{w / 2 - margin, 0.5f - margin};
    const auto body = [&](Vec2 p) { return SdBox(p, c, half, radius); };
    const Color top = Color::Hex(0x3A4288), middle = Color::Hex(0x252A63), bottom = Color::Hex(0x191C47);
    canvas.Shadow([&](Vec2 p) { return body(p - Vec2{0, 0.012f}); }, Alpha(Color::Black(), 0.5f), margin * 0.8f);
    canvas.Fill(body, [&](Vec2 p) {
        Color col = middle;
        // The blend reaches `middle` exactly at the slice line, so no seam shows where the even
        // part begins. The lower border mirrors this.
        if (p.y < slice) col = Color::Lerp(top, middle, Smoothstep(margin, slice, p.y));
        if (p.y > 1 - slice) col = Color::Lerp(middle, bottom, Smoothstep(1 - slice, 1 - margin, p.y));
        return Alpha(col, 0.95f);
    });
    // Rim: bright along the top, faint elsewhere.
    canvas.Fill(
        [&](Vec2 p) { return Intersect(body(p), -(body(p) + 0.008f)); },
        [&](Vec2 p) { return Alpha(Color::Hex(0xB9C4FF), 0.15f + 0.4f * (1 - Smoothstep(margin, slice, p.y))); });
    return canvas.ToImage();
}

PixelImage MakeButton(int colour, int width, int height) {
    static constexpr std::array<unsigned, 4> kColours{0x2BC453, 0xFF9416, 0x2F7FF0, 0xEC3B3B};
    // Clamping before the cast keeps negative numbers from becoming huge indexes; an out of range
    // colour takes the first or last entry.
    const Color base = Color::Hex(kColours[static_cast<std::size_t>(std::clamp(colour, 0, 3))]);
    Canvas canvas(width, height, static_cast<float>(height));
    const float w = static_cast<float>(width) / static_cast<float>(height);
    const float radius = 0.26f, top = 0.06f, bottom = 0.86f, lip = 0.08f;
    const Vec2 c{w / 2, (top + bottom) / 2};
    const Vec2 half{w / 2 - 0.05f, (bottom - top) / 2};
    const auto body = [&](Vec2 p) { return SdBox(p, c, half, radius); };
    // The body again, moved down by `lip`. It is painted before the body, which leaves a darker
    // strip from 0.86 to 0.94 visible as the button's thickness.
    const auto under = [&](Vec2 p) { return body(p - Vec2{0, lip}); };
    canvas.Shadow([&](Vec2 p) { return under(p - Vec2{0, 0.02f}); }, Alpha(Color::Black(), 0.35f), 0.035f);
    canvas.Fill(under, Shade(base, -0.4f));
    canvas.Fill(body, [&](Vec2 p) {
        // Maps the body's own height to 0 .. 1: y = 0.46 is its middle and gets the plain base
        // colour.
        return Gradient({{0, Shade(base, 0.3f)}, {0.5f, base}, {1, Shade(base, -0.12f)}}, (p.y - top) / (bottom - top));
    });
    // Gloss over the upper half, and a thin light edge.
    const auto gloss = [&](Vec2 p) { return SdBox(p, {c.x, top + 0.2f}, {half.x - 0.07f, 0.13f}, radius * 0.6f); };
    // Fades downwards: full strength for the first 0.033 below the top, and nothing from 0.363 on.
    canvas.Fill(gloss, [&](Vec2 p) { return Alpha(Color::White(), 0.38f * Clamp01(1.1f - (p.y - top) / 0.33f)); });
    // Intersecting the body with the outside of a copy shrunk by 0.02 leaves a rim of that width.
    // At distance -0.01 both terms are negative, so the point is painted; at -0.03 the second is
    // +0.01, so it is not.
    canvas.Fill([&](Vec2 p) { return Intersect(body(p), -(body(p) + 0.02f)); },
                [&](Vec2 p) { return Alpha(Color::White(), 0.3f * Clamp01(1 - (p.y - top) * 2.5f)); });
    return canvas.ToImage();
}

PixelImage MakeSignal(int level, int size) {
    level = std::clamp(level, 0, 4);
    Canvas canvas(size, size, static_cast<float>(size));
    // Level 0 also selects red here, but then no bar is lit and the cross is drawn instead.
    const Color lit = level >= 3 ? Color::Hex(0x4CD964) : level == 2 ? Color::Hex(0xFFCC00) : Color::Hex(0xFF3B30);
    for (int i = 0; i < 4; ++i) {
        const float x = 0.2f + 0.2f * static_cast<float>(i);
        const float h = 0.2f + 0.18f * static_cast<float>(i);
        // Placing the centre half a height above 0.86 stands the bars on a common baseline while
        // they grow from 0.2 to 0.74.
        const Vec2 c{x, 0.86f - h / 2};
        const auto bar = [&](Vec2 p) { return SdBox(p, c, {0.07f, h / 2}, 0.03f); };
        canvas.Shadow(
            [&](Vec2 p) {
                return bar(p - Vec2{0, 0.02f});
            },
            Alpha(Color::Black(), 0.3f), 0.02f, Bounds::Of(c, {0.12f, h / 2 + 0.06f}));
        if (i < level)
            canvas.Fill(bar, Linear({0, c.y - h / 2}, {0, c.y + h / 2}, Shade(lit, 0.25f), Shade(lit, -0.1f)),
                        Bounds::Of(c, {0.1f, h / 2 + 0.02f}));
        else
            canvas.Fill(bar, Alpha(Color::White(), 0.3f), Bounds::Of(c, {0.1f, h / 2 + 0.02f}));
    }
    if (level == 0) {
        // A small cross: no connection.
        const Vec2 x{0.22f, 0.2f};
        // The strokes reach 0.08 + 0.03 = 0.11 from the centre along each axis, which fits the
        // 0.14 bounds passed to the fill.
        const auto cross = [&](Vec2 p) {
            return Union(SdSegment(p, x - Vec2{0.08f, 0.08f}, x + Vec2{0.08f, 0.08f}, 0.03f),
                         SdSegment(p, x + Vec2{-0.08f, 0.08f}, x + Vec2{0.08f, -0.08f}, 0.03f));
        };
        canvas.Fill(cross, Color::Hex(0xFF3B30), Bounds::Around(x, 0.14f));
    }
    return canvas.ToImage();
}

PixelImage MakeLobbyBackground(int width, int height) {
    // Units: the width is 1.
    Canvas canvas(width, height, static_cast<float>(width));
    const float h = static_cast<float>(height) / static_cast<float>(width);
    const Vec2 sun{0.5f, 0.2f};
    const Color top = Color::Hex(0x52239A), middle = Color::Hex(0x2D1670), bottom = Color::Hex(0x120838);
    const Color glowColour = Color::Hex(0x8E5CFF), white = Color::White(), side = Color::Hex(0x0A0424);
    // A constant negative distance makes each point count as inside, so the colour function covers
    // the whole canvas.
    canvas.Fill([](Vec2) { return -1.f; },
                [&](Vec2 p) {
                    const float t = p.y / h;
                    // Both branches give `middle` at t = 0.45, which keeps the gradient
                    // continuous.
                    Color c = t < 0.45f ? Color::Lerp(top, middle, t / 0.45f)
                                        : Color::Lerp(middle, bottom, (t - 0.45f) / 0.55f);
                    const Vec2 d = p - sun;
                    const float dist = Len(d);
                    // Glow and rays from a light above the middle.
                    const float glow = Clamp01(1 - dist / 0.95f);
                    // Squaring makes the glow drop faster away from the light: halfway out, at
                    // 0.475, a quarter of its strength is left.
                    c = Add(c, glowColour, 0.45f * glow * glow);
                    // The sine passes through 16 waves around the light, giving 16 soft rays. They
                    // keep full strength up to a distance of 0.2 and vanish at 1.2.
                    const float rays = Smoothstep(-0.25f, 0.25f, SinOfMultiple16(d, dist));
                    c = Add(c, white, 0.045f * rays * Clamp01(1.2f - dist));
                    // A faint lattice of diamonds.
                    const float u = Fract((p.x + p.y) * 9.f) - 0.5f, v = Fract((p.x - p.y) * 9.f) - 0.5f;
                    // u and v run along the two diagonals from -0.5 to 0.5, so a value near 0.5 in
                    // either means the point is close to a cell border.
                    const float line = Smoothstep(0.47f, 0.5f, std::max(std::fabs(u), std::fabs(v)));
                    c = Add(c, white, 0.035f * line);
                    // Darker towards the sides.
                    const float edge = std::fabs(p.x - 0.5f) * 2;
                    return Color::Lerp(c, side, 0.35f * edge * edge);
                });
    Bokeh(canvas, 14, 7, Color::Hex(0xD9C6FF));
    return canvas.ToImage();
}

PixelImage MakeGameBackground(int width, int height) {
    Canvas canvas(width, height, static_cast<float>(width));
    const float h = static_cast<float>(height) / static_cast<float>(width);
    const Vec2 centre{0.5f, h * 0.48f};
    const Color inner = Color::Hex(0x1D6F8C), middle = Color::Hex(0x124A66), outer = Color::Hex(0x07213A);
    const Color print = Color::Hex(0x9FE8FF), edge = Color::Hex(0x03101E);
    canvas.Fill([](Vec2) { return -1.f; },
                [&](Vec2 p) {
                    // Shrinking y by 0.7 before measuring stretches the light into an upright
                    // ellipse, about 1.43 times as tall as wide.
                    const float dist = Len((p - centre) * Vec2{1.f, 0.7f});
                    Color c = dist < 0.55f ? Color::Lerp(inner, middle, dist / 0.55f)
                                           : Color::Lerp(middle, outer, std::min(1.f, (dist - 0.55f) / 0.55f));
                    // Rosettes on a grid: rings with a dot, like a printed cloth.
                    const float cell = 0.125f;
                    // A cell of 0.125 puts eight rosettes across the width. q is measured in cells
                    // from the cell's centre, so the radii below are fractions of a cell.
                    const Vec2 q{Fract(p.x / cell) - 0.5f, Fract(p.y / cell) - 0.5f};
                    const float r = Len(q);
                    const float ring = 1 - Smoothstep(0.015f, 0.035f, std::fabs(r - 0.3f));
                    const float dot = 1 - Smoothstep(0.06f, 0.08f, r);
                    // q.x / r is the cosine of the point's angle, which the polynomial turns into
                    // six petals on a circle of radius 0.18. The test on r avoids dividing by zero
                    // at the centre.
                    const float petals = (1 - Smoothstep(0.01f, 0.03f, std::fabs(r - 0.18f))) *
                                         Smoothstep(0.f, 0.6f, CosOfMultiple6(r > 1e-6f ? q.x / r : 1));
                    c = Add(c, print, 0.045f * (ring + dot + petals));
                    return Color::Lerp(c, edge, Clamp01(dist - 0.55f) * 0.8f);
                });
    // Comes after the fill, which would otherwise paint over the lights.
    Bokeh(canvas, 10, 91, Color::Hex(0xBFF3FF));
    return canvas.ToImage();
}

}  // namespace engine::art
