/*
 * Composes the title picture: a soft glow, four letters built from strokes and arcs, a die and two
 * sparkles, painted in that order. The letter functions use fixed coordinates with the height as
 * 1, and MakeLogo shifts everything sideways to centre it in the requested width. Letter paints
 * one glyph as a stack of layers from a single distance function, and the die comes from DrawDie,
 * which the dice pictures share.
 */
#include "platform/engine/art/Board.h"
#include "platform/engine/art/Generators.h"
#include "platform/engine/art/Raster.h"

namespace engine::art {

namespace {

constexpr float kLetter = 0.068f;  // half width of the letters' strokes (units: the height is 1)

float LetterL(Vec2 p) {
    return Union(SdSegment(p, {0.3f, 0.3f}, {0.3f, 0.7f}, kLetter), SdSegment(p, {0.3f, 0.7f}, {0.52f, 0.7f}, kLetter));
}
float LetterU(Vec2 p) {
    float d = SdSegment(p, {0.68f, 0.3f}, {0.68f, 0.54f}, kLetter);
    d = Union(d, SdSegment(p, {1.0f, 0.3f}, {1.0f, 0.54f}, kLetter));
    // With y pointing down, angles from 0 to pi sweep through the bottom. The arc ends at x 0.84 -
    // 0.16 and 0.84 + 0.16, exactly on the two stems.
    return Union(d, SdArc(p, {0.84f, 0.54f}, 0.16f, 0, kPi, kLetter));
}
float LetterD(Vec2 p) {
    float d = SdSegment(p, {1.16f, 0.3f}, {1.16f, 0.7f}, kLetter);
    d = Union(d, SdSegment(p, {1.16f, 0.3f}, {1.26f, 0.3f}, kLetter));
    d = Union(d, SdSegment(p, {1.16f, 0.7f}, {1.26f, 0.7f}, kLetter));
    return Union(d, SdArc(p, {1.26f, 0.5f}, 0.2f, -kPi / 2, kPi / 2, kLetter));
}
float LetterO(Vec2 p) { return SdRing(p, {1.74f, 0.5f}, 0.2f, kLetter); }

// One letter: drop shadow, dark outline, white outline, coloured body with a light top.
template <class Sdf>
void Letter(Canvas& canvas, const Sdf& sdf, Color colour, Bounds area) {
    canvas.Shadow([&](Vec2 p) { return sdf(p - Vec2{0, 0.05f}) - 0.07f; }, Alpha(Color::Black(), 0.45f), 0.04f, area);
    // Offsets grow the glyph, so the layers must go from widest to narrowest. After the white
    // layer at 0.04 and the body, 0.03 of dark and 0.04 of white remain visible.
    canvas.Fill([&](Vec2 p) { return sdf(p) - 0.07f; }, Color::Hex(0x1B0E3D), area);
    canvas.Fill([&](Vec2 p) { return sdf(p) - 0.04f; }, Color::White(), area);
    canvas.Fill(sdf, Linear({0, 0.2f}, {0, 0.8f}, Shade(colour, 0.25f), Shade(colour, -0.2f)), area);
    // Keeps the part of a slightly thinner glyph that lies above y = 0.47, as a gloss on the upper
    // half.
    canvas.Fill([&](Vec2 p) { return Intersect(sdf(p) + 0.03f, p.y - 0.47f); }, Alpha(Color::White(), 0.3f), area);
}

}  // namespace

PixelImage MakeLogo(int width, int height) {
    // Units: the height is 1; the word spans about 0.2 .. 1.9 and the die sits at the right.
    Canvas canvas(width, height, static_cast<float>(height));
    const float w = static_cast<float>(width) / static_cast<float>(height);
    // The layout is taken as 2.46 wide: at w = 3 it moves right by 0.27, and in a narrower picture
    // the shift is negative.
    const float shift = (w - 2.46f) / 2;  // centre the word and die across the picture
    // Moving the sample point left moves the shape right. The die and sparkles are placed by their
    // centres instead, so they add the shift.
    const auto at = [shift](Vec2 p) { return p - Vec2{shift, 0}; };
    // A soft glow behind everything.
    canvas.Shadow(
        [&](Vec2 p) {
            return SdEllipse(at(p), {1.25f, 0.52f}, {1.05f, 0.26f});
        },
        Alpha(Color::Hex(0xFFD76A), 0.35f), 0.2f);
    const Bounds all{0, 0, w, 1};
    Letter(
        canvas, [&](Vec2 p) { return LetterL(at(p)); }, BoardColorValue(BoardColor::Red), all);
    Letter(
        canvas, [&](Vec2 p) { return LetterU(at(p)); }, BoardColorValue(BoardColor::Green), all);
    Letter(
        canvas, [&](Vec2 p) { return LetterD(at(p)); }, BoardColorValue(BoardColor::Yellow), all);
    Letter(
        canvas, [&](Vec2 p) { return LetterO(at(p)); }, BoardColorValue(BoardColor::Blue), all);
    DrawDie(canvas, {2.22f + shift, 0.36f}, 0.17f, 0.3f, 5, true);
    // Sparkles.
    for (const Vec2 s : {Vec2{0.22f, 0.2f}, Vec2{1.98f, 0.76f}}) {
        const Vec2 c = s + Vec2{shift, 0};
        const Polygon star = MakeStar(c, 0.07f, 0.016f, 4);
        canvas.Shadow([&](Vec2 p) { return SdCircle(p, c, 0.012f); }, Alpha(Color::White(), 0.7f), 0.04f,
                      Bounds::Around(c, 0.1f));
        canvas.Fill(star, Color::White(), star.bounds());
    }
    return canvas.ToImage();
}

}  // namespace engine::art
