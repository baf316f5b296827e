/*
 * Paints a round portrait from one row of a table of looks, layer by layer, on a canvas whose unit
 * is the picture's width and whose y grows downwards. Shapes are distance functions, negative
 * inside, that are combined and then filled with a flat colour or a gradient. Later fills cover
 * earlier ones, so the order of the calls is the depth: disc, rays, long hair, shirt, neck, head,
 * hair, face, gloss. The look chooses the colours, the hair shape and the glasses, while the rest
 * of the geometry is fixed.
 */
#include <array>

#include "platform/engine/art/Generators.h"
#include "platform/engine/art/Raster.h"

namespace engine::art {

namespace {

// Colours are 0xRRGGBB values for Color::Hex. A style outside 0..4 is drawn as the side parting,
// which is the default branch in MakeAvatar.
struct Look {
    unsigned background;
    unsigned shirt;
    unsigned skin;
    unsigned hair;
    int style;  // 0 short, 1 long, 2 bun, 3 cap, 4 curly, 5 side parting
    bool glasses;
};

// Twelve distinct looks: background hues around the colour wheel, varied skin tones and hair.
constexpr std::array<Look, 12> kLooks{{
    {0xFF7A45, 0x1E4FA8, 0xE0A878, 0x2B1B12, 0, false},
    {0x3D8BFD, 0xF5B82E, 0xC68642, 0x1A1110, 1, false},
    {0x35B86B, 0xFFFFFF, 0x8D5524, 0x120C0A, 3, false},
    {0xA55EEA, 0x2ECC71, 0xF1C27D, 0x5A3A1E, 2, false},
    {0xFFC93C, 0xC0392B, 0xB47848, 0x20140E, 5, true},
    {0x22C3D6, 0x34495E, 0xE8B890, 0x3B2416, 1, true},
    {0xF25F8E, 0x2C3E50, 0x9C6B43, 0x140D09, 4, false},
    {0x8D6E63, 0xF39C12, 0xF5CBA7, 0x6B4423, 0, true},
    {0x5C6BC0, 0xE74C3C, 0xD49A6A, 0x24160E, 2, false},
    {0x9CCC65, 0x6C3483, 0xA86B3C, 0x0F0A08, 3, true},
    {0xFF9F43, 0x16A085, 0xF0C8A0, 0x2E1C10, 5, false},
    {0x607D8B, 0xF1C40F, 0x7A4A2A, 0x100B08, 4, true},
}};

}  // namespace

PixelImage MakeAvatar(int index, int size) {
    // The second remainder brings negative indices into 0..11 as well: -1 % 12 is -1, and (-1 +
    // 12) % 12 is 11.
    const Look& look = kLooks[static_cast<std::size_t>(((index % 12) + 12) % 12)];
    Canvas canvas(size, size, static_cast<float>(size));
    const Vec2 c{0.5f, 0.5f};
    const Bounds area{0, 0, 1, 1};
    const float r = 0.455f;
    const auto disc = [&](Vec2 p) { return SdCircle(p, c, r); };
    const Color bg = Color::Hex(look.background);
    const Color skin = Color::Hex(look.skin), hair = Color::Hex(look.hair), shirt = Color::Hex(look.shirt);

    canvas.Shadow(
        [&](Vec2 p) {
            return SdCircle(p, c + Vec2{0, 0.02f}, r);
        },
        Alpha(Color::Black(), 0.35f), 0.03f, area);
    // Taking 0.03 off the distance grows the disc from radius 0.455 to 0.485. The background then
    // covers the middle and leaves a white rim that still fits the half width of 0.5.
    canvas.Fill([&](Vec2 p) { return disc(p) - 0.03f; }, Color::White(), area);
    canvas.Fill(disc, Radial({0.4f, 0.3f}, 0.75f, Shade(bg, 0.35f), Shade(bg, -0.3f)), area);
    // Soft rays behind the figure.
    canvas.Fill(
        disc,
        [&](Vec2 p) {
            // The factor 10 below gives ten rays per turn. It has to be a whole number, or the
            // pattern would break where atan2 jumps from pi to -pi.
            const float a = std::atan2(p.y - 0.3f, p.x - 0.5f);
            return Alpha(Color::White(), 0.07f * Smoothstep(-0.2f, 0.2f, std::sin(a * 10)));
        },
        area);

    // Everything of the figure stays inside the disc.
    const auto inDisc = [&](float d, Vec2 p) { return Intersect(d, disc(p) + 0.004f); };
    const Vec2 head{0.5f, 0.43f};
    const float hr = 0.18f;
    // Long hair falls behind the shoulders.
    if (look.style == 1)
        canvas.Fill([&](Vec2 p) { return inDisc(SdBox(p, {0.5f, 0.55f}, {0.2f, 0.2f}, 0.12f), p); }, hair, area);
    // Shoulders and shirt with a collar.
    const auto body = [&](Vec2 p) { return inDisc(SdEllipse(p, {0.5f, 0.96f}, {0.33f, 0.3f}), p); };
    canvas.Fill(body, Linear({0, 0.7f}, {0, 1}, Shade(shirt, 0.1f), Shade(shirt, -0.25f)), area);
    canvas.Fill(
        [&](Vec2 p) {
            // The neck spans y 0.58 to 0.68, so it overlaps the shirt's top at 0.66 and the head's
            // lowest point at 0.61. The head is drawn later and hides the upper end.
            return inDisc(SdBox(p, {0.5f, 0.63f}, {0.06f, 0.05f}, 0.03f), p);
        },
        Shade(skin, -0.15f), area);
    Polygon collar;
    // The first three points run along the outer edge of the V and the last three come back along
    // its inner edge.
    collar.points = {{0.42f, 0.69f}, {0.5f, 0.78f}, {0.58f, 0.69f}, {0.56f, 0.7f}, {0.5f, 0.74f}, {0.44f, 0.7f}};
    canvas.Fill([&](Vec2 p) { return collar(p) - 0.01f; }, Alpha(Color::White(), 0.7f), area);
    // Head with ears.
    for (const float ex : {head.x - hr, head.x + hr})
        canvas.Fill([&](Vec2 p) { return SdCircle(p, {ex, head.y + 0.01f}, 0.035f); }, Shade(skin, -0.08f), area);
    canvas.Fill([&](Vec2 p) { return SdCircle(p, head, hr); },
                Radial(head - Vec2{0.05f, 0.06f}, hr * 1.6f, Shade(skin, 0.12f), Shade(skin, -0.12f)), area);
    // Hair.
    const auto cap = [&](Vec2 p) { return Intersect(SdCircle(p, head, hr + 0.018f), p.y - (head.y - 0.045f)); };
    switch (look.style) {
        case 0:
        case 1:
            // Long hair needs nothing extra here, since its lower part was painted before the
            // shoulders. The cap ends at y 0.385, above the eyes at 0.455.
            canvas.Fill(cap, hair, area);
            break;
        case 2:
            canvas.Fill(cap, hair, area);
            // The bun reaches down to y 0.285 and the hair starts at 0.232, so the two overlap
            // without a gap.
            canvas.Fill([&](Vec2 p) { return SdCircle(p, head - Vec2{0, hr + 0.03f}, 0.065f); }, hair, area);
            break;
        case 3:
            // A cap with a peak in the shirt's colour.
            canvas.Fill([&](Vec2 p) { return Intersect(SdCircle(p, head, hr + 0.02f), p.y - (head.y - 0.03f)); },
                        Linear({0, 0.25f}, {0, 0.42f}, Shade(shirt, 0.2f), Shade(shirt, -0.1f)), area);
            canvas.Fill(
                [&](Vec2 p) {
                    return SdEllipse(p, {head.x + 0.09f, head.y - 0.035f}, {0.11f, 0.025f});
                },
                Shade(shirt, -0.2f), area);
            break;
        case 4:
            // Nine curls sit on the upper half circle, from angle pi to 2 pi, where the sine is
            // negative and so points up. Dividing by 8 puts a curl on both ends; i = 4 lands on
            // top at (0.5, 0.259). Neighbours are about 0.067 apart with a radius of 0.052, so
            // they merge.
            for (int i = 0; i < 9; ++i) {
                const float a = kPi + kPi * (static_cast<float>(i) / 8.f);
                const Vec2 at = head + Vec2{std::cos(a), std::sin(a)} * (hr * 0.95f);
                canvas.Fill([&](Vec2 p) { return SdCircle(p, at, 0.052f); }, hair, area);
            }
            canvas.Fill(cap, hair, area);
            break;
        default:
            canvas.Fill(cap, hair, area);
            canvas.Fill(
                [&](Vec2 p) {
                    // This lock reaches y 0.42 on the left, lower than the hairline at 0.385,
                    // which makes the fringe uneven.
                    return SdEllipse(p, {head.x - 0.07f, head.y - 0.06f}, {0.1f, 0.05f});
                },
                hair, area);
            break;
    }
    // Face: eyes, brows, cheeks and a smile.
    const Color ink = Color::Hex(0x2A1A12);
    for (const float ex : {head.x - 0.058f, head.x + 0.058f}) {
        canvas.Fill([&](Vec2 p) { return SdEllipse(p, {ex, head.y + 0.025f}, {0.021f, 0.026f}); }, ink, area);
        canvas.Fill([&](Vec2 p) { return SdCircle(p, {ex + 0.006f, head.y + 0.017f}, 0.006f); }, Color::White(), area);
        // Cheeks lie 1.75 times as far from the middle as the eyes, on the same side: 0.058
        // becomes 0.1015.
        const float cheek = head.x + (ex - head.x) * 1.75f;
        canvas.Fill(
            [&](Vec2 p) {
                return SdCircle(p, {cheek, head.y + 0.075f}, 0.026f);
            },
            Alpha(Color::Hex(0xFF6F7F), 0.3f), area);
        if (look.glasses)
            canvas.Fill([&](Vec2 p) { return SdRing(p, {ex, head.y + 0.025f}, 0.04f, 0.008f); }, ink, area);
    }
    if (look.glasses)
        canvas.Fill(
            [&](Vec2 p) {
                return SdSegment(p, {head.x - 0.02f, head.y + 0.02f}, {head.x + 0.02f, head.y + 0.02f}, 0.007f);
            },
            ink, area);
    canvas.Fill(
        [&](Vec2 p) {
            return SdArc(p, {head.x, head.y + 0.065f}, 0.058f, 0.55f, kPi - 0.55f, 0.012f);
        },
        Color::Hex(0x8A3B2A), area);
    // Gloss over the top of the disc.
    canvas.Fill(
        [&](Vec2 p) {
            // The ellipse ends at y 0.36, exactly where the fade below reaches zero, so the gloss
            // has no visible lower edge. At y 0.26 it has half its strength, 0.11.
            return Intersect(disc(p), SdEllipse(p, {0.5f, 0.2f}, {0.33f, 0.16f}));
        },
        [](Vec2 p) { return Alpha(Color::White(), 0.22f * Clamp01((0.36f - p.y) * 5)); }, area);
    return canvas.ToImage();
}

}  // namespace engine::art
