/*
 * Draws the white interface icons from signed distances: each shape function returns how far a
 * point lies from the icon's edge, negative inside. Simple shapes are joined with Union and cut
 * with Subtract, so a cut affects just what was added before it. Points lie in a unit square with
 * y growing downwards, unlike layout units. MakeIcon picks the function through Shape and has the
 * canvas evaluate it for a shadow and then for the icon itself.
 */
#include "platform/engine/art/Generators.h"
#include "platform/engine/art/Raster.h"

namespace engine::art {

namespace {

constexpr float kStroke = 0.06f;  // half width of the icons' strokes

float Gear(Vec2 p) {
    const Vec2 c{0.5f, 0.5f};
    float d = SdCircle(p, c, 0.27f);
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * kPi / 4;
        // Turning the point back by the tooth's angle lets one box on the right serve for all
        // eight teeth, 45 degrees apart. The box spans 0.2 to 0.4 from the centre, so its root
        // overlaps the disc of radius 0.27.
        const Vec2 q = Rotate(p - c, -a);
        d = Union(d, SdBox(q, {0.3f, 0}, {0.1f, 0.075f}, 0.03f));
    }
    return Subtract(d, SdCircle(p, c, 0.11f));
}

float Speaker(Vec2 p) {
    Polygon cone;
    cone.points = {{0.16f, 0.39f}, {0.3f, 0.39f}, {0.5f, 0.22f}, {0.5f, 0.78f}, {0.3f, 0.61f}, {0.16f, 0.61f}};
    // Taking 0.03 off the distance grows the polygon by that much and rounds its corners.
    float d = cone(p) - 0.03f;
    d = Union(d, SdArc(p, {0.5f, 0.5f}, 0.13f, -0.85f, 0.85f, 0.04f));
    d = Union(d, SdArc(p, {0.5f, 0.5f}, 0.26f, -0.85f, 0.85f, 0.04f));
    return d;
}

float Note(Vec2 p) {
    const auto head = [&](Vec2 c) { return SdEllipse(Rotate(p - c, 0.35f), {0, 0}, {0.1f, 0.075f}); };
    float d = Union(head({0.3f, 0.72f}), head({0.7f, 0.64f}));
    // The stem spans x 0.355 to 0.415 and starts at y 0.22, which is the beam's upper left corner;
    // move them together.
    d = Union(d, SdBox(p, {0.385f, 0.47f}, {0.03f, 0.25f}, 0.01f));
    d = Union(d, SdBox(p, {0.785f, 0.39f}, {0.03f, 0.25f}, 0.01f));
    Polygon beam;
    beam.points = {{0.355f, 0.22f}, {0.815f, 0.13f}, {0.815f, 0.27f}, {0.355f, 0.36f}};
    return Union(d, beam(p) - 0.01f);
}

float Wallet(Vec2 p) {
    float d = SdBox(p, {0.5f, 0.56f}, {0.36f, 0.25f}, 0.07f);
    // A card peeking out at the top.
    d = Union(d, SdBox(Rotate(p - Vec2{0.46f, 0.3f}, 0.2f), {0, 0}, {0.27f, 0.07f}, 0.03f));
    // Hollows the body to a wall 0.06 thick and clears the part of the card that reaches inside.
    // The clasp is added afterwards, or this cut would remove most of it.
    d = Subtract(d, SdBox(p, {0.5f, 0.56f}, {0.3f, 0.19f}, 0.04f));
    d = Union(d, SdBox(p, {0.75f, 0.56f}, {0.14f, 0.09f}, 0.04f));
    return Subtract(d, SdCircle(p, {0.74f, 0.56f}, 0.035f));
}

float House(Vec2 p) {
    Polygon roof;
    roof.points = {{0.1f, 0.5f}, {0.5f, 0.14f}, {0.9f, 0.5f}};
    float d = roof(p) - 0.02f;
    d = Union(d, SdBox(p, {0.5f, 0.64f}, {0.27f, 0.21f}, 0.03f));
    // The door reaches down to y 0.87, past the wall's lower edge at 0.85, so it stays open at the
    // bottom.
    return Subtract(d, SdBox(p, {0.5f, 0.74f}, {0.075f, 0.13f}, 0.03f));
}

float Bubble(Vec2 p) {
    Polygon tail;
    tail.points = {{0.28f, 0.62f}, {0.22f, 0.86f}, {0.48f, 0.66f}};
    float d = Union(SdBox(p, {0.5f, 0.44f}, {0.38f, 0.27f}, 0.14f), tail(p) - 0.01f);
    for (const float x : {0.33f, 0.5f, 0.67f}) d = Subtract(d, SdCircle(p, {x, 0.44f}, 0.05f));
    return d;
}

float Camera(Vec2 p) {
    float d = SdBox(p, {0.5f, 0.58f}, {0.38f, 0.25f}, 0.07f);
    d = Union(d, SdBox(p, {0.38f, 0.3f}, {0.12f, 0.06f}, 0.03f));
    // Cuts a hole of radius 0.17 and puts a disc of 0.1 back, leaving a clear ring 0.07 wide as
    // the lens rim.
    d = Subtract(d, SdCircle(p, {0.5f, 0.58f}, 0.17f));
    return Union(d, SdCircle(p, {0.5f, 0.58f}, 0.1f));
}

float InfoMark(Vec2 p) {
    float d = SdCircle(p, {0.5f, 0.5f}, 0.4f);
    d = Subtract(d, SdCircle(p, {0.5f, 0.3f}, 0.06f));
    return Subtract(d, SdBox(p, {0.5f, 0.6f}, {0.05f, 0.15f}, 0.03f));
}

float Shape(Icon icon, Vec2 p) {
    switch (icon) {
        case Icon::Back:
            return Union(SdSegment(p, {0.26f, 0.5f}, {0.76f, 0.5f}, kStroke),
                         Union(SdSegment(p, {0.26f, 0.5f}, {0.47f, 0.29f}, kStroke),
                               SdSegment(p, {0.26f, 0.5f}, {0.47f, 0.71f}, kStroke)));
        case Icon::Settings:
            return Gear(p);
        case Icon::Sound:
            return Speaker(p);
        case Icon::Music:
            return Note(p);
        case Icon::Wallet:
            return Wallet(p);
        case Icon::Home:
            return House(p);
        case Icon::Chat:
            return Bubble(p);
        case Icon::Info:
            return InfoMark(p);
        case Icon::Camera:
            return Camera(p);
        case Icon::Close:
            return Union(SdSegment(p, {0.27f, 0.27f}, {0.73f, 0.73f}, kStroke * 1.1f),
                         SdSegment(p, {0.73f, 0.27f}, {0.27f, 0.73f}, kStroke * 1.1f));
        case Icon::Check:
            return Union(SdSegment(p, {0.2f, 0.52f}, {0.41f, 0.73f}, kStroke * 1.1f),
                         SdSegment(p, {0.41f, 0.73f}, {0.81f, 0.3f}, kStroke * 1.1f));
    }
    // A positive distance everywhere means outside, so a value without a case draws nothing.
    return 1;
}

}  // namespace

// Draws the shadow first so that the icon covers it. The shadow moves down by 0.025 of the size,
// 2.4 pixels at 96, because subtracting the offset from the point shifts the shape the other way.
PixelImage MakeIcon(Icon icon, int size) {
    Canvas canvas(size, size, static_cast<float>(size));
    const auto sdf = [icon](Vec2 p) { return Shape(icon, p); };
    // A faint shadow below keeps the white icon readable on light panels.
    canvas.Shadow([&](Vec2 p) { return sdf(p - Vec2{0, 0.025f}); }, Alpha(Color::Black(), 0.3f), 0.025f);
    canvas.Fill(sdf, [](Vec2 p) { return Color::Lerp(Color::White(), Color::Hex(0xE6EAF2), p.y); });
    return canvas.ToImage();
}

}  // namespace engine::art
