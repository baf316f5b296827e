/*
 * Paints the playing pieces: pin-shaped tokens, still dice and the blurred frames of a rolling
 * die. Tokens stack shadow, outline, body and face on one canvas. DrawDie paints onto a canvas
 * given by the caller, at a chosen place, size and angle, which lets MakeDice use it once and
 * MakeDiceRoll use it several times on separate layers that are then averaged. Sizes inside
 * DrawDie are multiples of `half`, so the die keeps its proportions at different scales.
 */
#include <array>

#include "platform/engine/art/Board.h"
#include "platform/engine/art/Generators.h"
#include "platform/engine/art/Raster.h"

namespace engine::art {

namespace {

// The pin: a round head over a body that narrows to a tip, in units of the picture (y down).
struct PinShape {
    Vec2 head{0.5f, 0.36f};
    float radius = 0.265f;
    Vec2 tip{0.5f, 0.85f};
    Polygon body;
    PinShape() {
        const Vec2 d = tip - head;
        const float dist = Len(d);
        // Angle at the head's centre between the axis and the point where a line from the tip
        // touches the circle. With radius 0.265 and distance 0.49 it is about 57 degrees. The
        // radius must stay below the distance, or acos has no result.
        const float a = std::acos(radius / dist);
        const Vec2 dir = d * (1 / dist);
        // The body's sides leave the circle along its tangents, so the outline runs from head to
        // tip without a notch.
        body.points = {head, head + Rotate(dir, a) * radius, tip, head + Rotate(dir, -a) * radius};
    }
    float operator()(Vec2 p) const { return SmoothUnion(SdCircle(p, head, radius), body(p), 0.02f); }
};

// Pip positions of a die face on a 3 x 3 grid (-1, 0, 1).
std::vector<Vec2> Pips(int face) {
    switch (face) {
        case 1:
            return {{0, 0}};
        case 2:
            return {{-1, -1}, {1, 1}};
        case 3:
            return {{-1, -1}, {0, 0}, {1, 1}};
        case 4:
            return {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        case 5:
            return {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}};
        // Six, and also whatever value is not 1 to 5.
        default:
            return {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}};
    }
}

}  // namespace

void DrawDie(Canvas& canvas, Vec2 c, float half, float angle, int face, bool shadow) {
    // Turns points into the die's own axes, so the shapes below can be written as if it were
    // upright and centred on the origin.
    const auto local = [&](Vec2 p) { return Rotate(p - c, -angle); };
    const float r = half * 0.36f;
    const auto body = [&](Vec2 p) { return SdBox(local(p), {0, 0}, {half, half}, r); };
    // A turned square reaches at most 1.42 times `half` from its centre, so 1.5 holds the die at
    // whatever angle.
    const Bounds area = Bounds::Around(c, half * 1.5f);
    if (shadow) {
        canvas.Shadow(
            [&](Vec2 p) {
                // Uses p rather than local(p): the shadow stays upright and falls straight down
                // while the die turns.
                return SdBox(p - Vec2{0, half * 0.12f}, c, {half * 0.9f, half * 0.9f}, r);
            },
            Alpha(Color::Black(), 0.35f), half * 0.16f, area.Grown(half * 0.2f));
    }
    // The side seen below the top face, then the face with its light from above.
    canvas.Fill(
        [&](Vec2 p) {
            return SdBox(local(p) - Vec2{0, half * 0.07f}, {0, 0}, {half, half * 0.97f}, r);
        },
        Color::Hex(0xB9C0CC), area);
    canvas.Fill([&](Vec2 p) { return body(p) + half * 0.02f; },
                [&](Vec2 p) {
                    // Shading in local coordinates turns with the die; q.y from -half to half
                    // becomes 0 to 1.
                    const Vec2 q = local(p);
                    return Gradient({{0, Color::White()}, {0.6f, Color::Hex(0xF4F6FA)}, {1, Color::Hex(0xDDE2EA)}},
                                    (q.y / half + 1) / 2);
                },
                area);
    // A thin highlight between 0.05 and 0.1 of `half` inside the edge, formed by cutting a smaller
    // copy out of a larger one.
    canvas.Fill([&](Vec2 p) { return Intersect(body(p) + half * 0.05f, -(body(p) + half * 0.1f)); },
                Alpha(Color::White(), 0.8f), area);
    const bool one = face == 1;
    const float pipR = one ? half * 0.24f : half * 0.16f;
    const Color pip = one ? Color::Hex(0xE53935) : Color::Hex(0x1F2633);
    for (const Vec2 g : Pips(face)) {
        const Vec2 at = g * (half * 0.5f);
        const auto sdf = [&](Vec2 p) { return SdCircle(local(p), at, pipR); };
        canvas.Fill(
            sdf,
            [&](Vec2 p) {
                const Vec2 q = local(p) - at;
                // Darker at the top and lighter at the bottom, the reverse of the face, which
                // makes the pip look sunken.
                return Color::Lerp(Shade(pip, -0.25f), Shade(pip, 0.25f), Clamp01(0.5f + q.y / (2 * pipR)));
            },
            area);
    }
}

PixelImage MakeToken(int colour, int size) {
    const Color base = BoardColorValue(static_cast<BoardColor>(std::clamp(colour, 0, 3)));
    Canvas canvas(size, size, static_cast<float>(size));
    const PinShape pin;
    const Bounds area{0, 0, 1, 1};
    // Shadow on the ground, then a dark outline so the pin reads on any square.
    canvas.Shadow(
        [](Vec2 p) {
            return SdEllipse(p, {0.5f, 0.875f}, {0.16f, 0.045f});
        },
        Alpha(Color::Black(), 0.45f), 0.04f, area);
    canvas.Fill([&](Vec2 p) { return pin(p) - 0.03f; }, Shade(base, -0.55f), area);
    canvas.Fill(
        pin,
        [&](Vec2 p) {
            // Distance from a point up and to the left of the head, so the pin looks lit from
            // there. The plain base colour falls at 0.35 * 0.62, about 0.22 away.
            const float t = Clamp01(Len(p - Vec2{0.38f, 0.24f}) / 0.62f);
            return Gradient({{0, Shade(base, 0.45f)}, {0.35f, base}, {1, Shade(base, -0.45f)}}, t);
        },
        area);
    // Light along the left edge of the body.
    canvas.Fill([&](Vec2 p) { return Intersect(pin(p) + 0.03f, -(pin(p) + 0.06f)); },
                [&](Vec2 p) { return Alpha(Color::White(), 0.35f * Clamp01((0.55f - p.x) * 4)); }, area);
    // The white face on the head with a coloured centre.
    const Vec2 h = pin.head;
    canvas.Shadow(
        [&](Vec2 p) {
            return SdCircle(p, h + Vec2{0, 0.01f}, 0.15f);
        },
        Alpha(Shade(base, -0.7f), 0.5f), 0.025f, area);
    canvas.Fill([&](Vec2 p) { return SdCircle(p, h, 0.15f); },
                Linear(h - Vec2{0, 0.15f}, h + Vec2{0, 0.15f}, Color::White(), Color::Hex(0xDCE1EA)), area);
    // This disc runs from dark to light while the white one runs from light to dark, so the centre
    // looks pressed in.
    canvas.Fill([&](Vec2 p) { return SdCircle(p, h, 0.075f); },
                Linear(h - Vec2{0, 0.075f}, h + Vec2{0, 0.075f}, Shade(base, -0.2f), Shade(base, 0.25f)), area);
    // Gloss.
    canvas.Fill(
        [](Vec2 p) {
            return SdEllipse(p, {0.38f, 0.2f}, {0.085f, 0.045f});
        },
        [](Vec2 p) {
            return Alpha(Color::White(), 0.75f * Clamp01(1.2f - Len(p - Vec2{0.36f, 0.19f}) * 9));
        },
        area);
    return canvas.ToImage();
}

PixelImage MakeDice(int face, int size) {
    Canvas canvas(size, size, static_cast<float>(size));
    DrawDie(canvas, {0.5f, 0.47f}, 0.37f, 0, std::clamp(face, 1, 6), true);
    return canvas.ToImage();
}

PixelImage MakeDiceRoll(int frame, int size) {
    static constexpr std::array<int, 6> kFaces{3, 5, 2, 6, 1, 4};
    // The remainder of a negative number is negative in C++, so 6 is added and the remainder taken
    // again: -1 becomes frame 5.
    frame = ((frame % 6) + 6) % 6;
    Canvas out(size, size, static_cast<float>(size));
    // Spinning clockwise: each frame is several renders along the spin averaged together.
    const float angle = (20.f + frame * 57.f) * kPi / 180.f;
    const float spread = 18.f * kPi / 180.f;
    // Odd frames are drawn slightly larger, 0.36 against 0.33, so the die pulses as it spins.
    const float squash = 0.33f + 0.03f * static_cast<float>(frame % 2);
    constexpr int kSamples = 5;
    for (int s = 0; s < kSamples; ++s) {
        // Each sample needs an empty canvas of its own; drawn on one canvas, the later dice would
        // cover the earlier ones instead of mixing.
        Canvas layer(size, size, static_cast<float>(size));
        // Five samples have four gaps, hence kSamples - 1: they trail the frame's angle by 0, 4.5,
        // 9, 13.5 and 18 degrees.
        const float a = angle - spread * static_cast<float>(s) / (kSamples - 1);
        DrawDie(layer, {0.5f, 0.48f}, squash, a, kFaces[frame], true);
        // The five weights add up to 1, so places covered in all samples stay opaque and the edges
        // fade.
        out.Accumulate(layer, 1.f / kSamples);
    }
    return out.ToImage();
}

}  // namespace engine::art
