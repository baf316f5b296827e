/*
 * Builds triangles for shapes and pictures and trims them to a partial fill. A Placement, made
 * from a layout rectangle through a PixelMapping, sets the local frame; AppendShape makes an
 * outline in it, Normals gives the offset directions, and FillConvex or FillBand adds solid and
 * fading triangles through Builder. ClipToFill then works on the indices added since a position
 * the caller noted beforehand, and tests the local coordinates stored in the vertices, so it needs
 * the same placement. FillCoverage answers the same question for a single point without a mesh.
 */
#include "platform/engine/render/Geometry.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFringe = 0.5f;  // pixels on each side of an edge over which alpha fades

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
Vec2 Normalised(Vec2 v) {
    const float l = v.Length();
    // Lengths up to 1e-9 give the zero vector, which avoids dividing by zero.
    return l > 1e-9f ? v * (1.f / l) : Vec2{0, 0};
}

// Outline of a shape in local pixels (y up), counter-clockwise.
void Ellipse(std::vector<Vec2>& out, Vec2 r) {
    const float longest = std::max(r.x, r.y);
    // The number of points follows the longer half axis: 100 pixels give 120 points, with 16 as
    // the floor for tiny shapes and 160 as the ceiling. The first point is not repeated at the
    // end, since users of the outline wrap round.
    const int n = std::clamp(static_cast<int>(longest * 1.2f), 16, 160);
    for (int i = 0; i < n; ++i) {
        const float a = 2 * kPi * i / n;
        out.push_back({std::cos(a) * r.x, std::sin(a) * r.y});
    }
}

void RoundedBox(std::vector<Vec2>& out, Vec2 half, float radius) {
    // A radius beyond the shorter half side would make the corner arcs overlap: half sizes 50 by
    // 20 limit a radius of 30 to 20.
    radius = std::clamp(radius, 0.f, std::min(half.x, half.y));
    if (radius < 0.25f) {
        out.insert(out.end(), {{half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}, {-half.x, -half.y}});
        return;
    }
    // Segments per corner; each corner gets one point more than that. A radius of 20 gives 12
    // segments, so 13 points per corner and 52 in all.
    const int n = std::clamp(static_cast<int>(radius * 0.6f), 3, 24);
    const Vec2 centres[4] = {{half.x - radius, -half.y + radius},
                             {half.x - radius, half.y - radius},
                             {-half.x + radius, half.y - radius},
                             {-half.x + radius, -half.y + radius}};
    for (int c = 0; c < 4; ++c) {
        // Corner 0 is the lower right and sweeps from -90 degrees to 0; each next one starts where
        // the last ended. The order of centres has to match this for the outline to stay
        // counter-clockwise.
        const float start = -kPi / 2 + c * kPi / 2;
        for (int i = 0; i <= n; ++i) {
            const float a = start + (kPi / 2) * i / n;
            out.push_back(centres[c] + Vec2{std::cos(a), std::sin(a)} * radius);
        }
    }
}

// Outward miter normals of a counter-clockwise closed outline.
std::vector<Vec2> Normals(const std::vector<Vec2>& outline) {
    const std::size_t n = outline.size();
    std::vector<Vec2> normals(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i =
        // 0.
        const Vec2 prev = outline[(i + n - 1) % n], cur = outline[i], next = outline[(i + 1) % n];
        const Vec2 e0 = Normalised(cur - prev), e1 = Normalised(next - cur);
        // Turning a counter-clockwise edge direction by a right angle clockwise points it
        // outwards: a bottom edge (1, 0) gives (0, -1).
        const Vec2 n0{e0.y, -e0.x}, n1{e1.y, -e1.x};
        const Vec2 avg = Normalised(n0 + n1);
        // Lengthened so that moving a point by d along it moves both adjoining edges by d. At a
        // square corner the dot product is 0.707 and the length 1.414, so 0.5 pixels shift the
        // corner by 0.5 in x and in y. The floor of 0.35 limits the length to about 2.86, which
        // stops sharp corners from throwing long spikes.
        normals[i] = avg * (1.f / std::max(Dot(avg, n0), 0.35f));
    }
    return normals;
}

// Holds references, so it must not outlive the mesh or the placement. The indices it returns count
// from the start of the whole mesh, which lets many shapes share one.
struct Builder {
    Mesh& mesh;
    const Placement& at;
    Color color;
    int Add(Vec2 local, float alpha) {
        Vertex v;
        v.local = local;
        v.pos = at.ToTarget(local);
        v.color = {color.r, color.g, color.b, color.a * alpha};
        // Maps -half.x..half.x to 0..1 and flips v so that the top edge is 0. Fringe vertices lie
        // outside the half size, so their coordinates go slightly beyond that range.
        v.uv = {at.half.x > 0 ? (local.x + at.half.x) / (2 * at.half.x) : 0,
                at.half.y > 0 ? 1 - (local.y + at.half.y) / (2 * at.half.y) : 0};
        mesh.vertices.push_back(v);
        return static_cast<int>(mesh.vertices.size()) - 1;
    }
    void Tri(int a, int b, int c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }
    void Quad(int a, int b, int c, int d) {
        // The corners must come in order round the quad, because it is split along the diagonal
        // from a to c.
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

// A filled convex outline: a fan of full alpha inside, a strip fading to nothing outside.
void FillConvex(Builder& b, const std::vector<Vec2>& outline, float inset) {
    const std::size_t n = outline.size();
    if (n < 3) return;
    const auto normals = Normals(outline);
    // The fan starts at the local origin, so the outline has to surround it.
    const int centre = b.Add({0, 0}, 1);
    const int first = static_cast<int>(b.mesh.vertices.size());
    for (std::size_t i = 0; i < n; ++i) {
        b.Add(outline[i] - normals[i] * inset, 1);
        b.Add(outline[i] + normals[i] * kFringe, 0);
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Points are stored in pairs, solid then faded, so point i sits at first + 2i. Each edge
        // takes three triangles: a plain rectangle becomes 9 vertices and 12 triangles.
        const int in0 = first + static_cast<int>(i) * 2, out0 = in0 + 1;
        const int in1 = first + static_cast<int>((i + 1) % n) * 2, out1 = in1 + 1;
        b.Tri(centre, in0, in1);
        b.Quad(in0, out0, out1, in1);
    }
}

// A band between two outlines with matching points (outer counter-clockwise, inner likewise).
void FillBand(Builder& b, const std::vector<Vec2>& outer, const std::vector<Vec2>& inner) {
    const std::size_t n = outer.size();
    if (n < 3 || inner.size() != n) return;
    const auto on = Normals(outer), in = Normals(inner);
    const int first = static_cast<int>(b.mesh.vertices.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Four vertices per point, from the outside in: faded, solid, solid, faded. The inner
        // outline's normals also point away from the centre, so adding one moves into the band and
        // subtracting one moves into the hole.
        b.Add(outer[i] + on[i] * kFringe, 0);
        b.Add(outer[i] - on[i] * kFringe, 1);
        b.Add(inner[i] + in[i] * kFringe, 1);
        b.Add(inner[i] - in[i] * kFringe, 0);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const int a = first + static_cast<int>(i) * 4, c = first + static_cast<int>((i + 1) % n) * 4;
        // Joins neighbouring rings into three strips: the outer fade, the solid band and the inner
        // fade.
        for (int k = 0; k < 3; ++k) b.Quad(a + k, c + k, c + k + 1, a + k + 1);
    }
}

// Keeps the part of a polygon where f(local) <= 0 for an affine f (Sutherland-Hodgman).
template <class F>
void ClipPolygon(std::vector<Vertex>& poly, const F& f) {
    std::vector<Vertex> out;
    out.reserve(poly.size() + 2);
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vertex& a = poly[i];
        const Vertex& b = poly[(i + 1) % poly.size()];
        const float fa = f(a.local), fb = f(b.local);
        if (fa <= 0) out.push_back(a);
        if ((fa <= 0) != (fb <= 0)) {
            // The ends lie on different sides here, so fa - fb is not zero. With fa = -1 and fb =
            // 3, t is 0.25, a quarter of the way from a to b. The vertex is added in walking
            // order, which keeps the winding.
            const float t = fa / (fa - fb);
            Vertex v;
            v.pos = a.pos + (b.pos - a.pos) * t;
            v.color = Color::Lerp(a.color, b.color, t);
            v.uv = a.uv + (b.uv - a.uv) * t;
            v.local = a.local + (b.local - a.local) * t;
            out.push_back(v);
        }
    }
    poly = std::move(out);
}

// Direction of the clockwise angle `a` measured from straight up (local y up).
Vec2 Ray(float a) { return {std::sin(a), std::cos(a)}; }

}  // namespace

PixelMapping PixelMapping::Fit(Vec2 screenSize, int width, int height) {
    PixelMapping m;
    // Sizes of zero or less give the default mapping, with scale 1 and no offset, instead of a
    // division by zero.
    if (screenSize.x <= 0 || screenSize.y <= 0 || width <= 0 || height <= 0) return m;
    // The smaller ratio makes both sides fit. A 1600 by 900 screen in 1000 by 1000 pixels gets
    // scale 0.625 and bars of 218.75 pixels above and below.
    m.scale = std::min(width / screenSize.x, height / screenSize.y);
    m.offset = {(width - screenSize.x * m.scale) / 2, (height - screenSize.y * m.scale) / 2};
    m.screenHeight = screenSize.y;
    return m;
}

Placement Placement::Of(const Rect& rect, float rotationDegrees, const PixelMapping& mapping) {
    Placement p;
    p.centre = mapping.ToPixels(rect.Center());
    p.half = {std::fabs(rect.w) * mapping.scale / 2, std::fabs(rect.h) * mapping.scale / 2};
    if (rotationDegrees != 0) {
        // Counter-clockwise in layout units is counter-clockwise on screen too; only y flips.
        const float a = rotationDegrees * kPi / 180.f, c = std::cos(a), s = std::sin(a);
        // At 90 degrees this gives axisX = (0, -1) and axisY = (-1, 0): local right points up on
        // the target and local up points left.
        p.axisX = {c, -s};
        p.axisY = {-s, -c};
    }
    return p;
}

Placement Placement::Fitted(float aspect) const {
    Placement p = *this;
    if (aspect <= 0 || half.x <= 0 || half.y <= 0) return p;
    // Only the side that is too long shrinks: half sizes 100 by 50 with aspect 1 become 50 by 50,
    // and with aspect 4 become 100 by 25.
    if (half.x / half.y > aspect)
        p.half.x = half.y * aspect;
    else
        p.half.y = half.x / aspect;
    return p;
}

void AppendShape(Mesh& mesh, const DrawCommand& cmd, const Placement& at, float pixelsPerUnit) {
    if (at.half.x <= 0 || at.half.y <= 0) return;
    Builder b{mesh, at, cmd.color};
    // Thin shapes get a smaller inset so that the solid outline does not cross the centre: a half
    // height of 0.4 gives 0.2 rather than 0.5.
    const float inset = std::min(kFringe, 0.5f * std::min(at.half.x, at.half.y));
    std::vector<Vec2> outline;
    switch (cmd.shape) {
        case Shape::Rect:
            RoundedBox(outline, at.half, 0);
            FillConvex(b, outline, inset);
            break;
        case Shape::RoundedRect:
            RoundedBox(outline, at.half, cmd.cornerRadius * pixelsPerUnit);
            FillConvex(b, outline, inset);
            break;
        case Shape::Circle:
            Ellipse(outline, at.half);
            FillConvex(b, outline, inset);
            break;
        case Shape::Ring: {
            // Each side of the band fades inwards by half a pixel, so below one pixel the two
            // solid edges would cross.
            const float t = std::max(cmd.thickness * pixelsPerUnit, 1.f);
            const Vec2 innerR{at.half.x - t, at.half.y - t};
            Ellipse(outline, at.half);
            // The hole is too small to hold its own fading edge, so the ring is drawn as a full
            // disc: a radius of 10 with thickness 9.6 leaves only 0.4.
            if (innerR.x <= kFringe || innerR.y <= kFringe) {
                FillConvex(b, outline, inset);
                break;
            }
            // Both outlines at the same angles so that their points pair up.
            std::vector<Vec2> inner;
            inner.reserve(outline.size());
            // Ellipse would choose its own point count for the smaller radius, such as 96 for 80
            // pixels against 120 for 100, and FillBand draws nothing when the counts differ.
            for (std::size_t i = 0; i < outline.size(); ++i) {
                const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(outline.size());
                inner.push_back({std::cos(a) * innerR.x, std::sin(a) * innerR.y});
            }
            FillBand(b, outline, inner);
            break;
        }
    }
}

void AppendQuad(Mesh& mesh, const Placement& at, Color color) {
    Builder b{mesh, at, color};
    // No fringe here: the corners lie exactly on the placement, so the texture coordinates are
    // exactly 0 and 1.
    const int a = b.Add({-at.half.x, -at.half.y}, 1), c = b.Add({at.half.x, -at.half.y}, 1);
    const int d = b.Add({at.half.x, at.half.y}, 1), e = b.Add({-at.half.x, at.half.y}, 1);
    b.Quad(a, c, d, e);
}

void ClipToFill(Mesh& mesh, std::size_t firstIndex, const Placement& at, FillMethod method, float amount) {
    if (amount >= 1 || firstIndex >= mesh.indices.size()) return;
    std::vector<int> triangles(mesh.indices.begin() + static_cast<std::ptrdiff_t>(firstIndex), mesh.indices.end());
    // The old triangles are dropped from the mesh and their clipped parts appended anew. Their
    // vertices stay behind unreferenced, so indices of earlier shapes remain valid.
    mesh.indices.resize(firstIndex);
    if (amount <= 0) return;

    // The kept region as convex pieces, each a list of half-planes f(local) <= 0.
    struct Plane {
        Vec2 n;
        float c;
        float operator()(Vec2 p) const { return Dot(n, p) - c; }
    };
    std::vector<std::vector<Plane>> pieces;
    switch (method) {
        case FillMethod::Horizontal:
            // The limit runs from the left edge to the right one: a half width of 50 and an amount
            // of 0.25 keep x up to -25.
            pieces.push_back({{{1, 0}, -at.half.x + 2 * at.half.x * amount}});
            break;
        case FillMethod::Vertical:
            pieces.push_back({{{0, 1}, -at.half.y + 2 * at.half.y * amount}});
            break;
        case FillMethod::Radial360: {
            const float end = 2 * kPi * amount;
            // A wedge of more than half a turn is not convex, so it is cut into quarters, each
            // bounded by two planes. An amount of 0.6 ends at 216 degrees and gives the pieces 0
            // to 90, 90 to 180 and 180 to 216; the fourth is empty and ends the loop.
            for (int k = 0; k < 4; ++k) {
                const float a0 = k * kPi / 2, a1 = std::min((k + 1) * kPi / 2, end);
                if (a1 <= a0) break;
                const Vec2 d0 = Ray(a0), d1 = Ray(a1);
                // Clockwise of the first ray: cross(d0, p) <= 0; anticlockwise of the second.
                pieces.push_back({{{-d0.y, d0.x}, 0}, {{d1.y, -d1.x}, 0}});
            }
            break;
        }
    }
    std::vector<Vertex> poly;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        for (const auto& planes : pieces) {
            // Clipping starts again from the whole triangle for each piece, as one triangle may
            // reach into several. These are copies, so adding vertices below cannot disturb them.
            poly = {mesh.vertices[triangles[t]], mesh.vertices[triangles[t + 1]], mesh.vertices[triangles[t + 2]]};
            for (const Plane& p : planes) {
                ClipPolygon(poly, p);
                if (poly.size() < 3) break;
            }
            if (poly.size() < 3) continue;
            const int base = static_cast<int>(mesh.vertices.size());
            mesh.vertices.insert(mesh.vertices.end(), poly.begin(), poly.end());
            // Clipping a triangle by planes leaves it convex, so a fan from its first vertex
            // covers it: four corners give two triangles.
            for (std::size_t i = 1; i + 1 < poly.size(); ++i)
                mesh.indices.insert(mesh.indices.end(),
                                    {base, base + static_cast<int>(i), base + static_cast<int>(i) + 1});
        }
    }
}

float FillCoverage(Vec2 local, Vec2 half, FillMethod method, float amount, float pixelSize) {
    if (amount >= 1) return 1;
    if (amount <= 0) return 0;
    const float px = std::max(pixelSize, 1e-6f);
    switch (method) {
        case FillMethod::Horizontal:
            // A ramp one pixelSize wide, centred on the edge. With the edge at -25 and a size of
            // 1, x = -25.5 gives 1, -25 gives 0.5 and -24.5 gives 0.
            return Clamp01(0.5f + (-half.x + 2 * half.x * amount - local.x) / px);
        case FillMethod::Vertical:
            return Clamp01(0.5f + (-half.y + 2 * half.y * amount - local.y) / px);
        case FillMethod::Radial360: {
            // Passing x before y measures from the up direction, so a point straight to the right
            // gives 90 degrees. Negative results are then moved into the range up to a full turn.
            float a = std::atan2(local.x, local.y);  // clockwise from straight up
            if (a < 0) a += 2 * kPi;
            const float end = 2 * kPi * amount;
            // Distances to the two edge rays of the wedge (each a half-line from the centre).
            auto distance = [&](float rayAngle) {
                const Vec2 d = Ray(rayAngle);
                const float along = Dot(local, d);
                // Behind the start of the ray the nearest point is the centre; using the line's
                // distance there would blur the opposite side of the wedge.
                return along > 0 ? std::fabs(Cross(d, local)) : local.Length();
            };
            const float edge = std::min(distance(0), distance(end));
            const bool inside = a <= end;
            // The distance counts as positive inside and negative outside, so coverage passes
            // through 0.5 on the edge itself.
            return Clamp01(inside ? 0.5f + edge / px : 0.5f - edge / px);
        }
    }
    return 1;
}

}  // namespace engine::render
