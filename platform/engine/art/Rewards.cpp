#include "platform/engine/art/Generators.h"
#include "platform/engine/art/Raster.h"

namespace engine::art {

namespace {

const Color kGoldLight = Color::Hex(0xFFE98A);
const Color kGold = Color::Hex(0xF5B82E);
const Color kGoldDark = Color::Hex(0xB87412);
const Color kGoldDeep = Color::Hex(0x7A4A08);

// Gold lit from above: light at the top of [y0, y1], deep at the bottom.
auto GoldPaint(float y0, float y1) {
    return [=](Vec2 p) { return Gradient({{0, kGoldLight}, {0.45f, kGold}, {1, kGoldDark}}, (p.y - y0) / (y1 - y0)); };
}

// Fills a gold shape with an outline, a bevel of light inside its edge and a soft shadow.
template <class Sdf>
void GoldShape(Canvas& canvas, const Sdf& sdf, float y0, float y1, Bounds area, bool shadow = true) {
    if (shadow)
        canvas.Shadow([&](Vec2 p) { return sdf(p - Vec2{0, 0.03f}); }, Alpha(Color::Black(), 0.35f), 0.035f, area);
    canvas.Fill([&](Vec2 p) { return sdf(p) - 0.022f; }, kGoldDeep, area);
    canvas.Fill(sdf, GoldPaint(y0, y1), area);
    canvas.Fill([&](Vec2 p) { return Intersect(sdf(p) + 0.012f, -(sdf(p) + 0.03f)); },
                [=](Vec2 p) { return Alpha(Color::White(), 0.55f * Clamp01(1 - (p.y - y0) / (y1 - y0) * 1.4f)); },
                area);
}

// A four-pointed sparkle.
void Sparkle(Canvas& canvas, Vec2 c, float size) {
    const Polygon star = MakeStar(c, size, size * 0.22f, 4);
    canvas.Shadow([&](Vec2 p) { return SdCircle(p, c, size * 0.2f); }, Alpha(Color::White(), 0.6f), size * 0.5f,
                  Bounds::Around(c, size * 1.5f));
    canvas.Fill(star, Color::White(), star.bounds());
}

// The rupee sign in strokes of half width w, about `c`, `h` high.
float RupeeSdf(Vec2 p, Vec2 c, float h, float w) {
    const float s = h / 0.36f;  // designed 0.36 high
    const Vec2 q = (p - c) * (1 / s);
    float d = SdSegment(q, {-0.11f, -0.16f}, {0.12f, -0.16f}, w / s);
    d = Union(d, SdSegment(q, {-0.11f, -0.085f}, {0.12f, -0.085f}, w / s));
    d = Union(d, SdArc(q, {-0.035f, -0.085f}, 0.075f, -kPi / 2, kPi / 2, w / s));
    d = Union(d, SdSegment(q, {-0.11f, -0.01f}, {-0.035f, -0.01f}, w / s));
    d = Union(d, SdSegment(q, {-0.08f, -0.01f}, {0.1f, 0.19f}, w / s));
    return d * s;
}

}  // namespace

PixelImage MakeCoin(int size) {
    Canvas canvas(size, size, static_cast<float>(size));
    const Vec2 c{0.5f, 0.48f};
    const Bounds area{0, 0, 1, 1};
    canvas.Shadow(
        [&](Vec2 p) {
            return SdCircle(p, c + Vec2{0, 0.03f}, 0.42f);
        },
        Alpha(Color::Black(), 0.35f), 0.04f, area);
    // The coin's edge seen below its face, the rim, then the sunken face.
    canvas.Fill([&](Vec2 p) { return SdCircle(p, c + Vec2{0, 0.025f}, 0.44f); }, kGoldDeep, area);
    canvas.Fill([&](Vec2 p) { return SdCircle(p, c, 0.43f); }, GoldPaint(c.y - 0.43f, c.y + 0.43f), area);
    canvas.Fill([&](Vec2 p) { return SdCircle(p, c, 0.34f); },
                [&](Vec2 p) {
                    return Gradient({{0, kGoldDark}, {0.5f, kGold}, {1, kGoldLight}}, (p.y - c.y + 0.34f) / 0.68f);
                },
                area);
    canvas.Fill([&](Vec2 p) { return SdRing(p, c, 0.345f, 0.008f); }, Alpha(kGoldDeep, 0.8f), area);
    canvas.Fill([&](Vec2 p) { return SdRing(p, c, 0.415f, 0.01f); }, Alpha(Color::White(), 0.45f), area);
    // The sign, embossed: a light edge below and to the right, the sign in deep gold.
    const Vec2 m = c + Vec2{0.005f, 0};
    canvas.Fill(
        [&](Vec2 p) {
            return RupeeSdf(p - Vec2{0.012f, 0.012f}, m, 0.36f, 0.03f);
        },
        Alpha(Color::Hex(0xFFF4C2), 0.9f), area);
    canvas.Fill([&](Vec2 p) { return RupeeSdf(p, m, 0.36f, 0.03f); },
                Linear(m - Vec2{0, 0.18f}, m + Vec2{0, 0.18f}, Color::Hex(0x9A5B06), Color::Hex(0xC07A10)), area);
    // Gloss over the upper left.
    canvas.Fill(
        [&](Vec2 p) {
            return Intersect(SdCircle(p, c, 0.43f), SdCircle(p, c + Vec2{0.1f, 0.16f}, 0.47f) * -1);
        },
        Alpha(Color::White(), 0.18f), area);
    Sparkle(canvas, {0.78f, 0.2f}, 0.09f);
    return canvas.ToImage();
}

PixelImage MakeStarPicture(int size) {
    Canvas canvas(size, size, static_cast<float>(size));
    const Vec2 c{0.5f, 0.53f};
    const Polygon star = MakeStar(c, 0.43f, 0.2f, 5);
    const auto sdf = [&](Vec2 p) { return star(p) + 0.02f - 0.045f; };
    const Bounds area{0, 0, 1, 1};
    GoldShape(canvas, sdf, 0.1f, 0.9f, area);
    // Facets: the inner star a little lighter, as if the star were cut.
    const Polygon inner = MakeStar(c, 0.24f, 0.11f, 5);
    canvas.Fill([&](Vec2 p) { return inner(p) - 0.02f; }, Alpha(kGoldLight, 0.5f), area);
    Sparkle(canvas, {0.72f, 0.28f}, 0.08f);
    return canvas.ToImage();
}

PixelImage MakeCrown(int size) {
    Canvas canvas(size, size, static_cast<float>(size));
    const Bounds area{0, 0, 1, 1};
    Polygon top;
    top.points = {{0.2f, 0.7f},  {0.13f, 0.34f}, {0.33f, 0.5f}, {0.5f, 0.25f},
                  {0.67f, 0.5f}, {0.87f, 0.34f}, {0.8f, 0.7f}};
    const auto crown = [&](Vec2 p) {
        float d = top(p) - 0.025f;
        d = Union(d, SdBox(p, {0.5f, 0.74f}, {0.32f, 0.07f}, 0.04f));
        for (const Vec2 tip : {Vec2{0.13f, 0.32f}, Vec2{0.5f, 0.22f}, Vec2{0.87f, 0.32f}})
            d = Union(d, SdCircle(p, tip, 0.055f));
        return d;
    };
    GoldShape(canvas, crown, 0.18f, 0.82f, area);
    // The band with its jewels.
    canvas.Fill(
        [](Vec2 p) {
            return SdBox(p, {0.5f, 0.74f}, {0.3f, 0.05f}, 0.03f);
        },
        Linear({0, 0.69f}, {0, 0.79f}, kGold, kGoldDark), area);
    const struct {
        Vec2 at;
        float r;
        unsigned rgb;
    } jewels[] = {
        {{0.5f, 0.74f}, 0.045f, 0xE53935}, {{0.3f, 0.74f}, 0.032f, 0x1E88E5}, {{0.7f, 0.74f}, 0.032f, 0x43A047}};
    for (const auto& j : jewels) {
        const Color col = Color::Hex(j.rgb);
        canvas.Fill([&](Vec2 p) { return SdCircle(p, j.at, j.r + 0.012f); }, kGoldDeep, area);
        canvas.Fill([&](Vec2 p) { return SdCircle(p, j.at, j.r); },
                    Radial(j.at - Vec2{j.r * 0.4f, j.r * 0.4f}, j.r * 1.6f, Shade(col, 0.5f), Shade(col, -0.3f)), area);
    }
    Sparkle(canvas, {0.5f, 0.22f}, 0.07f);
    return canvas.ToImage();
}

PixelImage MakeTrophy(int size) {
    Canvas canvas(size, size, static_cast<float>(size));
    const Bounds area{0, 0, 1, 1};
    const auto cup = [](Vec2 p) {
        // Bowl: the lower part of an ellipse under a flat rim.
        float d = Intersect(SdEllipse(p, {0.5f, 0.16f}, {0.25f, 0.4f}), 0.14f - p.y);
        d = Union(d, SdBox(p, {0.5f, 0.15f}, {0.27f, 0.03f}, 0.02f));
        // Handles on both sides.
        d = Union(d, SdArc(p, {0.25f, 0.3f}, 0.1f, kPi / 2, 3 * kPi / 2, 0.026f));
        d = Union(d, SdArc(p, {0.75f, 0.3f}, 0.1f, -kPi / 2, kPi / 2, 0.026f));
        // Stem, knob, plinth and base.
        d = Union(d, SdBox(p, {0.5f, 0.62f}, {0.045f, 0.08f}, 0.01f));
        d = Union(d, SdEllipse(p, {0.5f, 0.6f}, {0.08f, 0.035f}));
        d = Union(d, SdBox(p, {0.5f, 0.74f}, {0.13f, 0.04f}, 0.02f));
        d = Union(d, SdBox(p, {0.5f, 0.83f}, {0.2f, 0.055f}, 0.03f));
        return d;
    };
    GoldShape(canvas, cup, 0.1f, 0.9f, area);
    // A dark name plate on the base and a star on the bowl.
    canvas.Fill([](Vec2 p) { return SdBox(p, {0.5f, 0.83f}, {0.13f, 0.028f}, 0.01f); }, Color::Hex(0x5A3405), area);
    const Polygon star = MakeStar({0.5f, 0.32f}, 0.11f, 0.05f, 5);
    canvas.Fill([&](Vec2 p) { return star(p) - 0.01f; }, Color::Hex(0xFFF6CF), area);
    // A stripe of light down the bowl's left side.
    canvas.Fill(
        [](Vec2 p) {
            return SdEllipse(p, {0.37f, 0.3f}, {0.035f, 0.12f});
        },
        Alpha(Color::White(), 0.45f), area);
    Sparkle(canvas, {0.72f, 0.16f}, 0.08f);
    return canvas.ToImage();
}

PixelImage MakeTurnRing(int size) {
    Canvas canvas(size, size, static_cast<float>(size));
    const Vec2 c{0.5f, 0.5f};
    const Bounds area{0, 0, 1, 1};
    // A glow on both sides of a bright band with a slightly darker inner edge (it reads as a
    // rounded tube when tinted).
    canvas.Shadow([&](Vec2 p) { return SdRing(p, c, 0.44f, 0.02f); }, Alpha(Color::White(), 0.45f), 0.04f, area);
    canvas.Fill([&](Vec2 p) { return SdRing(p, c, 0.44f, 0.032f); },
                [&](Vec2 p) {
                    const float t = (Len(p - c) - 0.408f) / 0.064f;  // across the band
                    return Gradient({{0, Color::Hex(0xC8CCD4)}, {0.45f, Color::White()}, {1, Color::Hex(0xE4E7EC)}}, t);
                },
                area);
    return canvas.ToImage();
}

}  // namespace engine::art
