/*
 * Paints a round face by combining one kind of eyes, one kind of mouth and a skin colour from a
 * table row. The canvas is one unit wide with y growing downwards, and later fills cover earlier
 * ones, so the head comes first, then eyes, mouth and gloss. Both eyes pass through one loop that
 * mirrors or swaps the shape by side, and small helpers draw the dots, arcs and hearts that
 * several expressions share.
 */
#include <array>

#include "platform/engine/art/Generators.h"
#include "platform/engine/art/Raster.h"

namespace engine::art {

namespace {

// Each value needs a case in MakeEmoji's switches. They have no default, so a value without one
// would leave that feature off the face.
enum class Eyes { Dots, Happy, Wink, Hearts, Shades, Angry, Tears, Wide, Closed };
enum class Mouth { Smile, Grin, Laugh, Frown, Open, Tongue, Flat, Kiss };

struct Face {
    unsigned skin;
    Eyes eyes;
    Mouth mouth;
};

// Twelve table reactions, in the order of their numbers.
constexpr std::array<Face, 12> kFaces{{
    {0xFFCC33, Eyes::Dots, Mouth::Smile},    // 0 smile
    {0xFFCC33, Eyes::Happy, Mouth::Laugh},   // 1 laugh
    {0xFFCC33, Eyes::Wink, Mouth::Grin},     // 2 wink
    {0xFFCC33, Eyes::Hearts, Mouth::Smile},  // 3 love
    {0xFFCC33, Eyes::Shades, Mouth::Grin},   // 4 cool
    {0xFF7043, Eyes::Angry, Mouth::Frown},   // 5 angry
    {0xFFCC33, Eyes::Tears, Mouth::Frown},   // 6 crying
    {0xFFCC33, Eyes::Wide, Mouth::Open},     // 7 surprised
    {0xFFCC33, Eyes::Wink, Mouth::Tongue},   // 8 cheeky
    {0xFFCC33, Eyes::Closed, Mouth::Flat},   // 9 unimpressed
    {0xFFCC33, Eyes::Closed, Mouth::Kiss},   // 10 kiss
    {0x9CCC65, Eyes::Wide, Mouth::Flat},     // 11 nervous
}};

}  // namespace

PixelImage MakeEmoji(int index, int size) {
    // Wraps any index into the table: 12 gives face 0 and -1 gives face 11.
    const Face& face = kFaces[static_cast<std::size_t>(((index % 12) + 12) % 12)];
    Canvas canvas(size, size, static_cast<float>(size));
    const Vec2 c{0.5f, 0.5f};
    const Bounds area{0, 0, 1, 1};
    const float r = 0.44f;
    const Color skin = Color::Hex(face.skin);
    const Color ink = Color::Hex(0x5A3210);
    const Color red = Color::Hex(0xE53935);

    canvas.Shadow(
        [&](Vec2 p) {
            return SdCircle(p, c + Vec2{0, 0.025f}, r);
        },
        Alpha(Color::Black(), 0.3f), 0.03f, area);
    canvas.Fill([&](Vec2 p) { return SdCircle(p, c, r); },
                Radial({0.4f, 0.32f}, 0.7f, Shade(skin, 0.35f), Shade(skin, -0.25f)), area);
    // The radius is pulled in by the line's own width, so the outline stays within the edge of the
    // face.
    canvas.Fill([&](Vec2 p) { return SdRing(p, c, r - 0.008f, 0.008f); }, Alpha(Shade(skin, -0.45f), 0.8f), area);

    const Vec2 left{0.36f, 0.42f}, right{0.64f, 0.42f};
    const auto dot = [&](Vec2 at, float radius, Color colour) {
        canvas.Fill([&](Vec2 p) { return SdCircle(p, at, radius); }, colour, area);
    };
    // Angles run with y down: 0 to pi is the lower half of the circle and pi to 2 pi the upper
    // half. Smiles and closed eyes therefore use the first range, and frowns and happy eyes the
    // second.
    const auto arc = [&](Vec2 at, float radius, float a0, float a1, float w, Color colour) {
        canvas.Fill([&](Vec2 p) { return SdArc(p, at, radius, a0, a1, w); }, colour, area);
    };
    // Two circles make the lobes and a triangle the point. With s = 0.06 the triangle's base lies
    // 0.011 below the lobes' centres, inside them, and its tip 0.075 below.
    const auto heart = [&](Vec2 at) {
        const float s = 0.06f;
        canvas.Fill(
            [&](Vec2 p) {
                const float lobes = Union(SdCircle(p, at + Vec2{-s * 0.5f, 0}, s * 0.58f),
                                          SdCircle(p, at + Vec2{s * 0.5f, 0}, s * 0.58f));
                const Polygon tip{
                    {at + Vec2{-s * 1.02f, s * 0.18f}, at + Vec2{s * 1.02f, s * 0.18f}, at + Vec2{0, s * 1.25f}}};
                return Union(lobes, tip(p));
            },
            red, area);
    };
    for (int side = 0; side < 2; ++side) {
        const Vec2 eye = side == 0 ? left : right;
        // A wink is one open and one closed eye, so the right side takes the Closed shape and the
        // Wink case below only ever draws the left eye.
        const Eyes kind = face.eyes == Eyes::Wink && side == 1 ? Eyes::Closed : face.eyes;
        switch (kind) {
            case Eyes::Dots:
            case Eyes::Tears:
                canvas.Fill([&](Vec2 p) { return SdEllipse(p, eye, {0.035f, 0.055f}); }, ink, area);
                // Crying eyes are plain dots with a drop added. The drop spans y 0.48 to 0.60,
                // starting just under the eye, which ends at 0.475.
                if (kind == Eyes::Tears) {
                    canvas.Fill(
                        [&](Vec2 p) {
                            return SdEllipse(p, eye + Vec2{0, 0.12f}, {0.03f, 0.06f});
                        },
                        Alpha(Color::Hex(0x4FC3F7), 0.95f), area);
                }
                break;
            case Eyes::Happy:
                // The circle's centre is moved down because only its upper half is drawn, which
                // keeps the curve near the eye's position. Closed eyes do the reverse.
                arc(eye + Vec2{0, 0.03f}, 0.05f, kPi + 0.4f, 2 * kPi - 0.4f, 0.013f, ink);
                break;
            case Eyes::Wink:
                dot(eye, 0.04f, ink);
                break;
            case Eyes::Closed:
                arc(eye - Vec2{0, 0.03f}, 0.05f, 0.5f, kPi - 0.5f, 0.012f, ink);
                break;
            case Eyes::Hearts:
                heart(eye);
                break;
            case Eyes::Shades:
                canvas.Fill([&](Vec2 p) { return SdBox(p, eye, {0.1f, 0.055f}, 0.04f); }, Color::Hex(0x1B1B2F), area);
                canvas.Fill(
                    [&](Vec2 p) {
                        return SdSegment(p, eye + Vec2{-0.06f, -0.02f}, eye + Vec2{-0.02f, -0.03f}, 0.008f);
                    },
                    Alpha(Color::White(), 0.7f), area);
                break;
            case Eyes::Angry: {
                dot(eye + Vec2{0, 0.02f}, 0.035f, ink);
                // Mirrors the brow so that its inner end is the lower one on both sides: left from
                // (0.30, 0.34) to (0.41, 0.39), right from (0.70, 0.34) to (0.59, 0.39).
                const float dir = side == 0 ? 1.f : -1.f;
                canvas.Fill(
                    [&](Vec2 p) {
                        return SdSegment(p, eye + Vec2{-0.06f * dir, -0.08f}, eye + Vec2{0.05f * dir, -0.03f}, 0.014f);
                    },
                    ink, area);
                break;
            }
            case Eyes::Wide:
                // White goes first, or it would cover the pupil.
                dot(eye, 0.06f, Color::White());
                dot(eye, 0.03f, ink);
                break;
        }
    }
    if (face.eyes == Eyes::Shades) {
        // The bridge runs from lens centre to lens centre, but it has the lenses' colour, so only
        // the part in the gap from x 0.46 to 0.54 stands out.
        canvas.Fill([&](Vec2 p) { return SdSegment(p, left, right, 0.012f); }, Color::Hex(0x1B1B2F), area);
    }

    const Vec2 mouth{0.5f, 0.62f};
    switch (face.mouth) {
        case Mouth::Smile:
            arc(mouth - Vec2{0, 0.06f}, 0.14f, 0.6f, kPi - 0.6f, 0.016f, ink);
            break;
        case Mouth::Grin:
            // The grin's circle is larger and sits higher than the smile's, so both reach y 0.70,
            // while the grin is wider and thicker.
            arc(mouth - Vec2{0, 0.08f}, 0.16f, 0.45f, kPi - 0.45f, 0.02f, ink);
            break;
        case Mouth::Laugh:
        case Mouth::Tongue:
            canvas.Fill(
                [&](Vec2 p) {
                    // The lower half of a disc: a wide open mouth.
                    return Intersect(SdCircle(p, mouth - Vec2{0, 0.04f}, 0.16f), (mouth.y - 0.04f) - p.y);
                },
                Color::Hex(0x7A1F1F), area);
            canvas.Fill(
                [&](Vec2 p) {
                    // The teeth span y 0.58 to 0.63, flush with the mouth's flat upper edge, and
                    // the disc trims their corners to the mouth's outline.
                    return Intersect(SdCircle(p, mouth - Vec2{0, 0.04f}, 0.16f),
                                     SdBox(p, mouth - Vec2{0, 0.015f}, {0.15f, 0.025f}, 0.01f));
                },
                Color::White(), area);
            if (face.mouth == Mouth::Tongue) {
                canvas.Fill(
                    [&](Vec2 p) {
                        // The tongue reaches y 0.80 while the mouth ends at 0.74, so it hangs out
                        // by 0.06. It is drawn last to cover the lower lip line.
                        return SdEllipse(p, mouth + Vec2{0.03f, 0.11f}, {0.06f, 0.07f});
                    },
                    Color::Hex(0xF06292), area);
            }
            break;
        case Mouth::Frown:
            // The centre lies one radius below the mouth's position, so the top of the arch
            // touches y 0.62 and the corners hang lower.
            arc(mouth + Vec2{0, 0.12f}, 0.12f, kPi + 0.7f, 2 * kPi - 0.7f, 0.016f, ink);
            break;
        case Mouth::Open:
            canvas.Fill(
                [&](Vec2 p) {
                    return SdEllipse(p, mouth + Vec2{0, 0.04f}, {0.06f, 0.08f});
                },
                Color::Hex(0x7A1F1F), area);
            break;
        case Mouth::Flat:
            canvas.Fill(
                [&](Vec2 p) {
                    return SdSegment(p, mouth + Vec2{-0.1f, 0.04f}, mouth + Vec2{0.1f, 0.04f}, 0.015f);
                },
                ink, area);
            break;
        case Mouth::Kiss:
            // Two right-hand half circles with centres 0.06 apart, twice the radius, so the first
            // ends at y 0.66 where the second begins and they form pursed lips.
            arc(mouth + Vec2{0, 0.01f}, 0.03f, -kPi / 2, kPi / 2, 0.012f, ink);
            arc(mouth + Vec2{0, 0.07f}, 0.03f, -kPi / 2, kPi / 2, 0.012f, ink);
            heart({0.74f, 0.68f});
            break;
    }
    // Gloss over the top of the face.
    canvas.Fill(
        [&](Vec2 p) {
            // Limits the gloss to the face. Its strength is full down to y 0.16 and falls to zero
            // at 0.36, the ellipse's lower end, so no edge shows.
            return Intersect(SdCircle(p, c, r), SdEllipse(p, {0.5f, 0.22f}, {0.3f, 0.14f}));
        },
        [](Vec2 p) { return Alpha(Color::White(), 0.25f * Clamp01((0.36f - p.y) * 5)); }, area);
    return canvas.ToImage();
}

}  // namespace engine::art
