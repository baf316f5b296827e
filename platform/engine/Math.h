/*
 * Value types for 2-D layout and drawing: vectors, colours, rectangles and affine transforms,
 * passed and returned by value with no shared state. Transforms are built with Trs, chained with
 * operator*, and undone with Inverse to bring a point back into local coordinates. Interpolation
 * does not limit its factor; callers that need 0..1 can pass it through Clamp01.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Multiplies component by component; this is not a dot product.
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    // Compares floats exactly, so results computed in different ways may differ by rounding.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // Saves the square root when only comparing distances; the limit must then be squared too.
    float SqrMagnitude() const { return x * x + y * y + z * z; }
    // Extrapolates outside 0..1: from 0 to 10, t = 1.5 gives 15.
    static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
};

// Colour with components in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    // Components may go negative here, and Lerp relies on it when fading to a lower value.
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    static constexpr Color Lerp(Color x, Color y, float t) { return x + (y - x) * t; }
    // From 0xRRGGBB (opaque) or with an explicit alpha.
    static constexpr Color Hex(unsigned rgb, float alpha = 1) {
        // 0xFF8000 gives r = 1, g = 128/255 (about 0.5) and b = 0. Bits above the lowest 24 are
        // ignored.
        return {((rgb >> 16) & 0xFF) / 255.f, ((rgb >> 8) & 0xFF) / 255.f, (rgb & 0xFF) / 255.f, alpha};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Axis-aligned rectangle: position of the lower-left corner and size (y grows upwards).
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    // All four edges count as inside, so a point on the border shared by two neighbours is in
    // both.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    constexpr Vec2 Center() const { return {x + w / 2, y + h / 2}; }
    constexpr bool operator==(const Rect&) const = default;
    constexpr bool Overlaps(const Rect& o) const {
        // Strict comparisons: rectangles that only touch, such as x 0..10 and 10..20, do not
        // overlap.
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
    // The common part of two rectangles (zero-sized where they do not meet).
    static constexpr Rect Intersection(const Rect& a, const Rect& b) {
        const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
        // For x spans 0..10 and 15..20, x0 is 15 and x1 is 10; the max turns the width of -5 into
        // 0.
        return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
};

// 2-D affine transform: [a c tx; b d ty].
struct Affine {
    // The defaults form the identity.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The right-hand transform applies first: (p * q).Apply(v) equals p.Apply(q.Apply(v)), so a
    // parent goes on the left of its child.
    constexpr Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // Scales, then rotates counter-clockwise, then moves. With 90 degrees and scale (2, 1), the
    // point (1, 0) lands at t + (0, 2).
    static Affine Trs(Vec2 t, float degrees, Vec2 s) {
        const float rad = degrees * 3.14159265358979f / 180.f;
        const float cs = std::cos(rad), sn = std::sin(rad);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    Affine Inverse() const {
        const float det = a * d - b * c;
        // A flattened transform, such as one with a zero scale, has no inverse and yields the
        // identity. Uniform scales below about 1e-6 fall under this limit too.
        if (std::fabs(det) < 1e-12f) return {};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The translation is the old one passed through the inverted matrix and negated, so that
        // Apply undoes both parts.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // Uniform-ish scale factors along both axes (used to size text and corners).
    float ScaleX() const { return std::sqrt(a * a + b * b); }
    // Length of the transformed y axis, never negative, so mirroring does not show in it.
    float ScaleY() const { return std::sqrt(c * c + d * d); }
    // Angle of the transformed x axis; a negative x scale therefore reads as a half turn.
    float RotationDegrees() const { return std::atan2(b, a) * 180.f / 3.14159265358979f; }
};

inline float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace engine
