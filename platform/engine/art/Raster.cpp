/*
 * Holds the less trivial distance functions, the gradient lookup and the whole-canvas operations
 * behind the drawn pictures. Distances are negative inside a shape and positive outside. A canvas
 * stores four floats per pixel with colour already multiplied by alpha, which makes layering and
 * averaging plain sums; ToImage undoes the multiplication at the very end. Shapes can be combined
 * freely, but canvases that are merged should have equal dimensions, because pixels are matched by
 * index.
 */
#include "platform/engine/art/Raster.h"

namespace engine::art {

float SdArc(Vec2 p, Vec2 c, float r, float a0, float a1, float w) {
    const Vec2 d = p - c;
    float a = std::atan2(d.y, d.x);
    // Bring the angle into [a0, a0 + 2pi) and test whether it lies on the arc.
    const float span = a1 - a0;
    // fmod keeps the sign of its first argument, hence the correction. For an arc from 0 to pi, a
    // point at -pi/2 becomes 3pi/2, which is beyond the span.
    float rel = std::fmod(a - a0, 2 * kPi);
    if (rel < 0) rel += 2 * kPi;
    if (rel <= span) return std::fabs(Len(d) - r) - w;
    // Beyond the arc, the nearer end point decides, which gives the stroke round ends.
    const Vec2 e0 = c + Vec2{std::cos(a0), std::sin(a0)} * r;
    const Vec2 e1 = c + Vec2{std::cos(a1), std::sin(a1)} * r;
    return std::min(Len(p - e0), Len(p - e1)) - w;
}

float Polygon::operator()(Vec2 p) const {
    const std::size_t n = points.size();
    // Fewer than three points enclose nothing; the huge distance keeps the shape from being
    // painted.
    if (n < 3) return 1e9f;
    float d = Dot(p - points[0], p - points[0]);
    float s = 1;
    // j trails i by one, starting at the last point, so the closing edge is handled first.
    for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        const Vec2 e = points[j] - points[i], w = p - points[i];
        // Offset from p to the nearest point of the edge. The lower limit on the divisor covers
        // repeated points, whose edge has no length.
        const Vec2 b = w - e * Clamp01(Dot(w, e) / std::max(Dot(e, e), 1e-12f));
        d = std::min(d, Dot(b, b));
        // The sign flips for each edge that a horizontal ray from p crosses, upwards or downwards.
        // An odd number of flips means inside, so the points may run in either direction.
        const bool c1 = p.y >= points[i].y, c2 = p.y<points[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

Bounds Polygon::bounds() const {
    // Starts inside out so that the first point replaces the limits; without points the box stays
    // inverted.
    Bounds b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Vec2 q : points) {
        b.x0 = std::min(b.x0, q.x);
        b.y0 = std::min(b.y0, q.y);
        b.x1 = std::max(b.x1, q.x);
        b.y1 = std::max(b.y1, q.y);
    }
    return b;
}

Polygon MakeStar(Vec2 c, float outer, float inner, int tips, float rotation) {
    Polygon poly;
    for (int i = 0; i < tips * 2; ++i) {
        // y points down, so -pi/2 puts the first tip at the top. Four tips give eight points 45
        // degrees apart, alternating between the two radii.
        const float a = rotation - kPi / 2 + i * kPi / tips;
        const float r = i % 2 == 0 ? outer : inner;
        poly.points.push_back(c + Vec2{std::cos(a), std::sin(a)} * r);
    }
    return poly;
}

Polygon MakeRegular(Vec2 c, float radius, int sides, float rotation) {
    Polygon poly;
    for (int i = 0; i < sides; ++i) {
        const float a = rotation - kPi / 2 + i * 2 * kPi / sides;
        poly.points.push_back(c + Vec2{std::cos(a), std::sin(a)} * radius);
    }
    return poly;
}

// Stops must be listed in rising t. Before the first and after the last, the end colours continue.
Color Gradient(std::initializer_list<Stop> stops, float t) {
    if (stops.size() == 0) return Color::Clear();
    const Stop* prev = stops.begin();
    if (t <= prev->t) return prev->c;
    for (const Stop* s = stops.begin() + 1; s != stops.end(); ++s) {
        // The lower limit on the divisor lets two stops share a t, as a hard edge, without
        // dividing by zero.
        if (t <= s->t) return Color::Lerp(prev->c, s->c, (t - prev->t) / std::max(s->t - prev->t, 1e-6f));
        prev = s;
    }
    return prev->c;
}

Canvas::Canvas(int width, int height, float pixelsPerUnit)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      scale_(pixelsPerUnit),
      px_(static_cast<std::size_t>(width_) * height_ * 4, 0.f) {}

void Canvas::Over(const Canvas& top, float opacity) {
    const std::size_t n = std::min(px_.size(), top.px_.size());
    for (std::size_t i = 0; i < n; i += 4) {
        const float a = top.px_[i + 3] * opacity;
        const float k = 1 - a;
        // The colour of `top` already contains its alpha, so it is scaled by the opacity alone,
        // not by a.
        for (int c = 0; c < 3; ++c) px_[i + c] = top.px_[i + c] * opacity + px_[i + c] * k;
        px_[i + 3] = a + px_[i + 3] * k;
    }
}

void Canvas::Accumulate(const Canvas& other, float weight) {
    const std::size_t n = std::min(px_.size(), other.px_.size());
    // Adds without covering, alpha included. Starting from an empty canvas, weights that sum to 1
    // give an average.
    for (std::size_t i = 0; i < n; ++i) px_[i] += other.px_[i] * weight;
}

PixelImage Canvas::ToImage() const {
    PixelImage image(width_, height_);
    const std::size_t n = static_cast<std::size_t>(width_) * height_;
    for (std::size_t i = 0; i < n; ++i) {
        const float* s = &px_[i * 4];
        std::uint8_t* d = &image.rgba[i * 4];
        const float a = Clamp01(s[3]);
        if (a <= 0) {
            d[0] = d[1] = d[2] = d[3] = 0;
            continue;
        }
        // Returns to straight alpha: a stored 0.25 with alpha 0.5 becomes 0.5, written as 128.
        // Adding 0.5 before the cast rounds to the nearest byte.
        const float inv = 1.f / a;
        for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(Clamp01(s[c] * inv) * 255.f + 0.5f);
        d[3] = static_cast<std::uint8_t>(a * 255.f + 0.5f);
    }
    return image;
}

}  // namespace engine::art
