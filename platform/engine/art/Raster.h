#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/art/PixelImage.h"

// A small anti-aliased rasteriser for the procedural art: shapes are signed-distance functions
// (negative inside, in drawing units), colours come from paints (functions of the point), and
// every fill blends with exact edge coverage. Drawing units are chosen per picture (a board
// drawn in cells, a token in 0..1) and y grows downwards, as in the pictures' rows.
namespace engine::art {

constexpr float kPi = 3.14159265358979f;

inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Len(Vec2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline Vec2 Rotate(Vec2 p, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}
inline float Smoothstep(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
// Colour with its alpha scaled.
inline Color Alpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }
// Lighter (amount > 0, towards white) or darker (amount < 0, towards black).
inline Color Shade(Color c, float amount) {
    const Color towards = amount > 0 ? Color{1, 1, 1, c.a} : Color{0, 0, 0, c.a};
    return Color::Lerp(c, towards, std::fabs(amount));
}

// Signed distances.
inline float SdCircle(Vec2 p, Vec2 c, float r) { return Len(p - c) - r; }
// Rounded box with centre `c`, half extents `half` and corner radius `r`.
inline float SdBox(Vec2 p, Vec2 c, Vec2 half, float r) {
    const float qx = std::fabs(p.x - c.x) - half.x + r, qy = std::fabs(p.y - c.y) - half.y + r;
    const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}
// Capsule: the segment a..b thickened by r.
inline float SdSegment(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 pa = p - a, ba = b - a;
    const float h = Clamp01(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-12f));
    return Len(pa - ba * h) - r;
}
// Ellipse (a close approximation that is exact on the axes).
inline float SdEllipse(Vec2 p, Vec2 c, Vec2 r) {
    const Vec2 q{(p.x - c.x) / r.x, (p.y - c.y) / r.y};
    const float k = Len(q);
    if (k < 1e-6f) return -std::min(r.x, r.y);
    const Vec2 g{q.x / r.x, q.y / r.y};
    return (k - 1) * k / std::max(Len(g), 1e-6f);
}
// Ring of radius r and half thickness w.
inline float SdRing(Vec2 p, Vec2 c, float r, float w) { return std::fabs(Len(p - c) - r) - w; }
// Arc of radius r from angle a0 to a1 (radians, clockwise on the picture as y grows
// downwards), thickness 2w, round ends.
float SdArc(Vec2 p, Vec2 c, float r, float a0, float a1, float w);

inline float Union(float a, float b) { return std::min(a, b); }
inline float Subtract(float a, float b) { return std::max(a, -b); }
inline float Intersect(float a, float b) { return std::max(a, b); }
inline float SmoothUnion(float a, float b, float k) {
    const float h = Clamp01(0.5f + 0.5f * (b - a) / k);
    return Lerp(b, a, h) - k * h * (1 - h);
}

// Area of drawing units that a fill touches (everything else is skipped).
struct Bounds {
    float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
    static Bounds Around(Vec2 c, float r) { return {c.x - r, c.y - r, c.x + r, c.y + r}; }
    static Bounds Of(Vec2 c, Vec2 half) { return {c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y}; }
    Bounds Grown(float by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
};

// A closed polygon with an exact signed distance.
struct Polygon {
    std::vector<Vec2> points;
    float operator()(Vec2 p) const;
    Bounds bounds() const;
};
// Star of `tips` points around c (first tip straight up), outer and inner radii.
Polygon MakeStar(Vec2 c, float outer, float inner, int tips, float rotation = 0);
// Regular polygon.
Polygon MakeRegular(Vec2 c, float radius, int sides, float rotation = 0);

// Paints.
struct Stop {
    float t;
    Color c;
};
Color Gradient(std::initializer_list<Stop> stops, float t);
inline auto Solid(Color c) {
    return [c](Vec2) { return c; };
}
inline auto Linear(Vec2 a, Vec2 b, Color c0, Color c1) {
    const Vec2 ab = b - a;
    const float inv = 1.f / std::max(Dot(ab, ab), 1e-12f);
    return [=](Vec2 p) { return Color::Lerp(c0, c1, Clamp01(Dot(p - a, ab) * inv)); };
}
inline auto Radial(Vec2 c, float r, Color c0, Color c1) {
    return [=](Vec2 p) { return Color::Lerp(c0, c1, Clamp01(Len(p - c) / r)); };
}

// An RGBA float canvas (premultiplied internally).
class Canvas {
  public:
    // `pixelsPerUnit` maps drawing units to pixels.
    Canvas(int width, int height, float pixelsPerUnit);
    int width() const { return width_; }
    int height() const { return height_; }
    float pixelsPerUnit() const { return scale_; }
    // Size of the canvas in drawing units.
    Vec2 size() const { return {width_ / scale_, height_ / scale_}; }

    // Fills where sdf(p) < 0, anti-aliased over one pixel, with the colour paint(p).
    template <class Sdf, class Paint>
    void Fill(const Sdf& sdf, const Paint& paint, Bounds area = {}) {
        const float px = 1 / scale_;
        ForTiles(area.Grown(1.5f * px), [&](const Tile& t) {
            const float d = sdf(t.centre);
            if (d > t.radius + px) return;  // the whole tile is outside
            const bool inside = d < -(t.radius + px);
            ForTilePixels(t, [&](int i, Vec2 p) {
                const float cov = inside ? 1.f : Clamp01(0.5f - sdf(p) * scale_);
                if (cov > 0) Blend(i, paint(p), cov);
            });
        });
    }
    template <class Sdf>
    void Fill(const Sdf& sdf, Color color, Bounds area = {}) {
        Fill(sdf, Solid(color), area);
    }
    // A soft shadow or glow: full strength deep inside, fading to nothing `softness` units
    // outside the shape's edge.
    template <class Sdf>
    void Shadow(const Sdf& sdf, Color color, float softness, Bounds area = {}) {
        ForTiles(area.Grown(softness + 1.5f / scale_), [&](const Tile& t) {
            const float d = sdf(t.centre);
            if (d > t.radius + softness) return;
            const bool inside = d < -(t.radius + softness);
            ForTilePixels(t, [&](int i, Vec2 p) {
                const float cov = inside ? 1.f : 1 - Smoothstep(-softness, softness, sdf(p));
                if (cov > 0) Blend(i, color, cov);
            });
        });
    }
    // Erases (towards transparency) where sdf(p) < 0.
    template <class Sdf>
    void Erase(const Sdf& sdf, Bounds area = {}) {
        const float px = 1 / scale_;
        ForTiles(area.Grown(1.5f * px), [&](const Tile& t) {
            if (sdf(t.centre) > t.radius + px) return;
            ForTilePixels(t, [&](int i, Vec2 p) {
                const float keep = 1 - Clamp01(0.5f - sdf(p) * scale_);
                for (int c = 0; c < 4; ++c) px_[static_cast<std::size_t>(i) * 4 + c] *= keep;
            });
        });
    }
    // Draws another canvas of the same size over this one.
    void Over(const Canvas& top, float opacity = 1);
    // Adds weight x the other canvas (for averaging several renders, e.g. motion blur).
    void Accumulate(const Canvas& other, float weight);

    PixelImage ToImage() const;

  private:
    // Fills work tile by tile: one distance at a tile's centre tells whether the whole tile is
    // outside or inside the shape (the distance functions never overestimate by much; the
    // factor 1.5 on the radius leaves room for the approximate ones).
    static constexpr int kTile = 8;
    struct Tile {
        int x0, y0, x1, y1;  // pixels
        Vec2 centre;         // drawing units
        float radius;        // drawing units, with margin
    };
    template <class Fn>
    void ForTiles(Bounds area, const Fn& fn) {
        auto clampPx = [](float v, int hi) { return static_cast<int>(std::clamp(v, 0.f, static_cast<float>(hi))); };
        const int x0 = clampPx(std::floor(area.x0 * scale_), width_), x1 = clampPx(std::ceil(area.x1 * scale_), width_);
        const int y0 = clampPx(std::floor(area.y0 * scale_), height_);
        const int y1 = clampPx(std::ceil(area.y1 * scale_), height_);
        const float inv = 1.f / scale_;
        for (int ty = y0; ty < y1; ty += kTile) {
            for (int tx = x0; tx < x1; tx += kTile) {
                Tile t{tx, ty, std::min(tx + kTile, x1), std::min(ty + kTile, y1), {}, 0};
                t.centre = {(t.x0 + t.x1) * 0.5f * inv, (t.y0 + t.y1) * 0.5f * inv};
                const float hw = (t.x1 - t.x0) * 0.5f * inv, hh = (t.y1 - t.y0) * 0.5f * inv;
                t.radius = 1.5f * std::sqrt(hw * hw + hh * hh);
                fn(t);
            }
        }
    }
    template <class Fn>
    void ForTilePixels(const Tile& t, const Fn& fn) {
        const float inv = 1.f / scale_;
        for (int y = t.y0; y < t.y1; ++y)
            for (int x = t.x0; x < t.x1; ++x) fn(y * width_ + x, Vec2{(x + 0.5f) * inv, (y + 0.5f) * inv});
    }
    void Blend(int index, Color c, float coverage) {
        const float a = Clamp01(c.a * coverage);
        float* d = &px_[static_cast<std::size_t>(index) * 4];
        const float k = 1 - a;
        d[0] = c.r * a + d[0] * k;
        d[1] = c.g * a + d[1] * k;
        d[2] = c.b * a + d[2] * k;
        d[3] = a + d[3] * k;
    }

    int width_, height_;
    float scale_;
    std::vector<float> px_;
};

}  // namespace engine::art
