/*
 * Holds the board's geometry and paints the board picture from that same geometry, so pieces
 * placed by the lookup functions land on the painted squares. Positions start as grid cells with y
 * up; they become board-local fractions for callers, or drawing units in cells with y down for the
 * canvas. The track is built once on first use and then read by index. The painter works from the
 * back to the front: frame, grid lines, cells, stars and arrows, yards, then the centre.
 */
#include "platform/engine/art/Board.h"

#include <array>

#include "platform/engine/art/Raster.h"

namespace engine::art {

namespace {

// 15 + 2 * 0.4 = 15.8 cells across, the divisor for board-local units and the width of the canvas
// in drawing units.
constexpr float kTotalCells = kBoardCells + 2 * kBoardMarginCells;

// The order of the runs is the walking order of the tokens, so index 0 must be red's start (6, 1)
// and each multiple of 13 another start: (1, 8), (8, 13) and (13, 6). The runs must fill the array
// exactly: 5+6+1+6+6+1+6+6+1+6+6+1+1 = 52.
std::array<Cell, kTrackLength> BuildTrack() {
    std::array<Cell, kTrackLength> t{};
    int i = 0;
    auto add = [&](int c, int r) { t[i++] = {c, r}; };
    for (int r = 1; r <= 5; ++r) add(6, r);  // up the bottom arm
    for (int c = 5; c >= 0; --c) add(c, 6);  // out along the left arm
    add(0, 7);
    for (int c = 0; c <= 5; ++c) add(c, 8);   // back in
    for (int r = 9; r <= 14; ++r) add(6, r);  // up the top arm
    add(7, 14);
    for (int r = 14; r >= 9; --r) add(8, r);  // back down
    for (int c = 9; c <= 14; ++c) add(c, 8);  // out along the right arm
    add(14, 7);
    for (int c = 14; c >= 9; --c) add(c, 6);  // back in
    for (int r = 5; r >= 0; --r) add(8, r);   // down the bottom arm
    add(7, 0);
    add(6, 0);
    return t;
}

const std::array<Cell, kTrackLength>& Track() {
    // A local static is initialised once, even when several threads arrive together, and lives on,
    // so the returned reference stays valid.
    static const auto track = BuildTrack();
    return track;
}

// Grid coordinates (cells, y up, origin at the grid's lower-left) to board-local units.
Vec2 GridToLocal(Vec2 g) { return {(kBoardMarginCells + g.x) / kTotalCells, (kBoardMarginCells + g.y) / kTotalCells}; }
// Grid coordinates to the picture's drawing units (cells, y down, origin at the picture's top).
Vec2 GridToDraw(Vec2 g) { return {kBoardMarginCells + g.x, kBoardMarginCells + kBoardCells - g.y}; }
// Adding half a cell moves from the lower-left corner to the centre: cell (6, 1) becomes (0.4 +
// 6.5, 0.4 + 15 - 1.5) = (6.9, 13.9).
Vec2 CellDraw(Cell c) { return GridToDraw({c.col + 0.5f, c.row + 0.5f}); }

// Lower-left corner of the colour's 6 x 6 yard, in grid cells with y up.
Vec2 YardOrigin(BoardColor color) {
    switch (color) {
        case BoardColor::Red:
            return {0, 0};
        case BoardColor::Green:
            return {0, 9};
        case BoardColor::Yellow:
            return {9, 9};
        case BoardColor::Blue:
            return {9, 0};
    }
    return {0, 0};
}

// Which colour owns a cell's paint (home columns and start squares), or -1 for white.
int CellColour(Cell c) {
    // The order of the checks does not matter, because no cell belongs to two colours. For example
    // (6, 1) is red's start and (7, 3) is in red's column, and both give 0.
    for (int k = 0; k < 4; ++k) {
        const auto color = static_cast<BoardColor>(k);
        if (TrackCell(StartIndex(color)) == c) return k;
        for (int s = 0; s < kHomeColumnLength; ++s)
            if (HomeColumnCell(color, s) == c) return k;
    }
    return -1;
}

// Both coordinates must lie outside the middle band 6..8; with only one outside, the cell is on an
// arm of the cross.
bool InYard(Cell c) { return (c.col < 6 || c.col > 8) && (c.row < 6 || c.row > 8); }
bool InCentre(Cell c) { return c.col >= 6 && c.col <= 8 && c.row >= 6 && c.row <= 8; }

void DrawStar(Canvas& canvas, Vec2 centre, float size, Color color) {
    // The star scales with size, but the rounding and shadow widths are fixed in cells. The bounds
    // are grown to hold them: 0.1 covers 0.025 + 0.05 for the shadow, and 0.05 covers the
    // rounding.
    const Polygon star = MakeStar(centre, size * 0.36f, size * 0.16f, 5);
    const auto rounded = [&star](Vec2 p) { return star(p) - 0.025f; };
    canvas.Shadow(rounded, Alpha(Color::Black(), 0.18f), 0.05f, star.bounds().Grown(0.1f));
    canvas.Fill(
        rounded,
        Linear(centre - Vec2{0, size * 0.4f}, centre + Vec2{0, size * 0.4f}, Shade(color, 0.15f), Shade(color, -0.12f)),
        star.bounds().Grown(0.05f));
}

// An arrow pointing along `dir` (a unit axis), marking where a colour turns into its column.
void DrawArrow(Canvas& canvas, Vec2 centre, Vec2 dir, Color color) {
    // A quarter turn of dir, which spreads the base of the arrow head to both sides. This and the
    // offsets below rely on dir having length 1.
    const Vec2 side{-dir.y, dir.x};
    Polygon head;
    head.points = {centre + dir * 0.36f, centre - dir * 0.02f + side * 0.3f, centre - dir * 0.02f - side * 0.3f};
    const auto sdf = [&](Vec2 p) {
        // The shaft ends 0.05 ahead of the centre while the head's base lies 0.02 behind it, so
        // they overlap and read as one shape.
        return Union(head(p) - 0.03f, SdSegment(p, centre - dir * 0.32f, centre + dir * 0.05f, 0.085f));
    };
    canvas.Fill(sdf, Solid(color), Bounds::Around(centre, 0.5f));
}

}  // namespace

Vec2 CellCenter(Cell cell) { return GridToLocal({cell.col + 0.5f, cell.row + 0.5f}); }

Cell TrackCell(int index) {
    // Wraps negative indices too, so -1 becomes 51, the square (6, 0) just before red's start.
    const int i = ((index % kTrackLength) + kTrackLength) % kTrackLength;
    return Track()[i];
}

bool IsStarSquare(int index) {
    const int i = ((index % kTrackLength) + kTrackLength) % kTrackLength;
    // With offsets 13 and 8 this gives 0, 8, 13, 21, 26, 34, 39 and 47.
    return i % kStartOffset == 0 || i % kStartOffset == kStarOffset;
}

Cell HomeColumnCell(BoardColor color, int step) {
    // Steps out of range stay on the nearest end of the column: for red, -1 gives (7, 1) and 9
    // gives (7, 5), the last cell before the centre.
    step = std::clamp(step, 0, kHomeColumnLength - 1);
    switch (color) {
        case BoardColor::Red:
            return {7, 1 + step};
        case BoardColor::Green:
            return {1 + step, 7};
        case BoardColor::Yellow:
            return {7, 13 - step};
        case BoardColor::Blue:
            return {13 - step, 7};
    }
    return {7, 7};
}

// Each point is the centroid of the triangle painted by MakeBoard. Red's corners have y 6, 6 and
// 7.5, whose mean is 6.5.
Vec2 HomeCenter(BoardColor color) {
    switch (color) {
        case BoardColor::Red:
            return GridToLocal({7.5f, 6.5f});
        case BoardColor::Green:
            return GridToLocal({6.5f, 7.5f});
        case BoardColor::Yellow:
            return GridToLocal({7.5f, 8.5f});
        case BoardColor::Blue:
            return GridToLocal({8.5f, 7.5f});
    }
    return GridToLocal({7.5f, 7.5f});
}

Vec2 YardSpot(BoardColor color, int place) {
    const Vec2 o = YardOrigin(color);
    // Places 0 and 1 form the upper row, 2 and 3 the lower one, with even places on the left. The
    // offsets lie 1.15 either side of the yard's middle at 3, so green's place 3 is at grid (4.15,
    // 10.85).
    const float dx = (place % 2 == 0) ? 1.85f : 4.15f;
    const float dy = (place / 2 == 0) ? 4.15f : 1.85f;
    return GridToLocal({o.x + dx, o.y + dy});
}

// Keep 0.72 equal to r in MakeBoard, which paints these circles in cells; here it is divided into
// board-local units.
float YardSpotRadius() { return 0.72f / kTotalCells; }

Color BoardColorValue(BoardColor color) {
    switch (color) {
        case BoardColor::Red:
            return Color::Hex(0xE8363C);
        case BoardColor::Green:
            return Color::Hex(0x25B350);
        case BoardColor::Yellow:
            return Color::Hex(0xFFC21A);
        case BoardColor::Blue:
            return Color::Hex(0x2B7FE8);
    }
    return Color::White();
}

PixelImage MakeBoard(int size) {
    // One drawing unit is one cell, so all lengths below are in cells and the picture scales with
    // size. At 1024 pixels a cell is about 65 pixels wide.
    Canvas canvas(size, size, size / kTotalCells);
    const float total = kTotalCells;
    const Vec2 mid{total / 2, total / 2};

    // Frame: a gilded rim around a dark edge, drawn only where the grid does not cover it.
    const auto outer = [&](Vec2 p) { return SdBox(p, mid, {total / 2, total / 2}, 0.55f); };
    const auto rim = [&](Vec2 p) { return SdBox(p, mid, {total / 2 - 0.12f, total / 2 - 0.12f}, 0.45f); };
    const auto gridBox = [&](Vec2 p) { return SdBox(p, mid, {kBoardCells / 2.f, kBoardCells / 2.f}, 0.12f); };
    // Adding 0.02 shrinks the cut-out, so the gold runs slightly under the dark band painted next
    // and no gap shows at the joint. The dark band overlaps the grid's edge the same way.
    canvas.Fill([&](Vec2 p) { return Subtract(outer(p), rim(p) + 0.02f); },
                Linear({0, 0}, {0, total}, Color::Hex(0xF7D774), Color::Hex(0xB9821F)));
    canvas.Fill([&](Vec2 p) { return Subtract(rim(p), gridBox(p) + 0.02f); },
                Linear({0, 0}, {0, total}, Color::Hex(0x4A2A6B), Color::Hex(0x2A1640)));
    // Lines between the cells: the cross of the track shows through the gaps of its cells.
    const Color line = Color::Hex(0xB8BFCC);
    const Vec2 crossMid = GridToDraw({7.5f, 7.5f});
    canvas.Fill(
        [&](Vec2 p) {
            return Intersect(gridBox(p), SdBox(p, crossMid, {1.5f, 7.5f}, 0));
        },
        line, Bounds::Of(crossMid, {1.5f, 7.5f}));
    canvas.Fill(
        [&](Vec2 p) {
            return Intersect(gridBox(p), SdBox(p, crossMid, {7.5f, 1.5f}, 0));
        },
        line, Bounds::Of(crossMid, {7.5f, 1.5f}));

    // Track and home-column cells.
    for (int col = 0; col < kBoardCells; ++col) {
        for (int row = 0; row < kBoardCells; ++row) {
            const Cell cell{col, row};
            // Of 225 cells, 144 are in yards and 9 in the centre. The 72 left are the 52 track
            // squares and the 20 home-column cells.
            if (InYard(cell) || InCentre(cell)) continue;
            const Vec2 c = CellDraw(cell);
            const int owner = CellColour(cell);
            const Color base = owner < 0 ? Color::White() : BoardColorValue(static_cast<BoardColor>(owner));
            const Color top = owner < 0 ? Color::White() : Shade(base, 0.12f);
            const Color bottom = owner < 0 ? Color::Hex(0xE9EDF3) : Shade(base, -0.1f);
            canvas.Fill(
                [&](Vec2 p) {
                    // A half size of 0.465 leaves 0.07 of a cell between neighbours, where the
                    // line colour painted before shows.
                    return SdBox(p, c, {0.465f, 0.465f}, 0.09f);
                },
                Linear(c - Vec2{0, 0.5f}, c + Vec2{0, 0.5f}, top, bottom), Bounds::Around(c, 0.5f));
        }
    }

    // Stars: white on the coloured start squares, silver on the others.
    for (int i = 0; i < kTrackLength; ++i) {
        if (!IsStarSquare(i)) continue;
        const bool start = i % kStartOffset == 0;
        DrawStar(canvas, CellDraw(TrackCell(i)), 1.f, start ? Color::White() : Color::Hex(0xA9B2C0));
    }
    // Arrows on the squares where each colour turns into its column.
    for (int k = 0; k < 4; ++k) {
        const auto color = static_cast<BoardColor>(k);
        // Two squares before the start is the same as start + 50 after wrapping: red gives index
        // 50, cell (7, 0), and green gives 63, wrapped to 11, cell (0, 7).
        const Cell turn = TrackCell(StartIndex(color) + kTrackLength - 2);
        const Cell first = HomeColumnCell(color, 0);
        const Vec2 a = CellDraw(turn), b = CellDraw(first);
        // The difference is taken in drawing units, so y is already flipped: red's arrow points
        // along (0, -1), up the picture.
        DrawArrow(canvas, a, (b - a) * (1.f / Len(b - a)), BoardColorValue(color));
    }

    // Yards.
    for (int k = 0; k < 4; ++k) {
        const auto color = static_cast<BoardColor>(k);
        const Color base = BoardColorValue(color);
        // The origin is the lower-left corner, and y grows downwards here, so the upper corner is
        // 6 less: red's goes from (0.4, 15.4) to (0.4, 9.4).
        const Vec2 o = GridToDraw(YardOrigin(color)) - Vec2{0, 6};  // upper-left corner
        const Vec2 c = o + Vec2{3, 3};
        const auto yard = [&](Vec2 p) { return SdBox(p, c, {2.97f, 2.97f}, 0.22f); };
        canvas.Fill(yard, Radial(c - Vec2{1.5f, 1.5f}, 6.5f, Shade(base, 0.18f), Shade(base, -0.18f)),
                    Bounds::Around(c, 3));
        // A light line just inside the edge for a bevelled look.
        canvas.Fill([&](Vec2 p) { return Intersect(yard(p), -(yard(p) + 0.07f)); }, Alpha(Color::White(), 0.25f),
                    Bounds::Around(c, 3));
        // The place circles reach 1.15 + 0.72 = 1.87 from the yard's middle, so a half size of 2.1
        // keeps them inside this panel.
        const auto inner = [&](Vec2 p) { return SdBox(p, c, {2.1f, 2.1f}, 0.45f); };
        canvas.Shadow([&](Vec2 p) { return inner(p) - 0.02f; }, Alpha(Shade(base, -0.6f), 0.45f), 0.14f,
                      Bounds::Around(c, 2.4f));
        canvas.Fill(inner, Linear(c - Vec2{0, 2}, c + Vec2{0, 2}, Color::White(), Color::Hex(0xEEF0F5)),
                    Bounds::Around(c, 2.2f));
        for (int place = 0; place < 4; ++place) {
            const Vec2 local = YardSpot(color, place);
            // Turns the board-local position back into drawing units and flips y. Going through
            // YardSpot keeps the painted circles where callers put tokens: red's place 0 comes out
            // at (2.25, 11.25).
            const Vec2 s{local.x * total, (1 - local.y) * total};
            const float r = 0.72f;
            canvas.Shadow(
                [&](Vec2 p) {
                    return SdCircle(p, s + Vec2{0, 0.06f}, r - 0.04f);
                },
                Alpha(Color::Black(), 0.25f), 0.1f, Bounds::Around(s, r + 0.3f));
            canvas.Fill([&](Vec2 p) { return SdCircle(p, s, r); },
                        Linear(s - Vec2{0, r}, s + Vec2{0, r}, Shade(base, 0.1f), Shade(base, -0.15f)),
                        Bounds::Around(s, r));
            // Recessed centre where the token sits.
            canvas.Fill([&](Vec2 p) { return SdCircle(p, s, r * 0.7f); },
                        Linear(s - Vec2{0, r}, s + Vec2{0, r}, Shade(base, -0.22f), Shade(base, 0.05f)),
                        Bounds::Around(s, r));
            canvas.Fill([&](Vec2 p) { return SdRing(p, s, r * 0.7f, 0.02f); }, Alpha(Color::White(), 0.35f),
                        Bounds::Around(s, r));
        }
    }

    // Centre: four triangles meeting in the middle, each pointing at its colour's column.
    const Vec2 a = GridToDraw({6, 6}), b = GridToDraw({9, 6}), cc = GridToDraw({9, 9}), d = GridToDraw({6, 9});
    const Vec2 centre = GridToDraw({7.5f, 7.5f});
    // Outer edges in BoardColor order: bottom for red, left for green, top for yellow, right for
    // blue. The loop below takes the colour from the index, so reordering would recolour the
    // triangles.
    const std::array<std::array<Vec2, 2>, 4> edges = {{{a, b}, {d, a}, {cc, d}, {b, cc}}};
    canvas.Fill(
        [&](Vec2 p) {
            return SdBox(p, centre, {1.5f, 1.5f}, 0.02f);
        },
        Solid(Color::White()), Bounds::Around(centre, 1.6f));
    for (int k = 0; k < 4; ++k) {
        Polygon tri;
        tri.points = {edges[k][0], edges[k][1], centre};
        const Color base = BoardColorValue(static_cast<BoardColor>(k));
        const Vec2 edgeMid = (edges[k][0] + edges[k][1]) * 0.5f;
        // Adding 0.03 pulls in each side, so the white square underneath shows as seams between
        // the triangles.
        canvas.Fill([&](Vec2 p) { return tri(p) + 0.03f; },
                    Linear(edgeMid, centre, Shade(base, -0.08f), Shade(base, 0.2f)), tri.bounds());
    }
    canvas.Shadow([&](Vec2 p) { return SdCircle(p, centre, 0.42f); }, Alpha(Color::Black(), 0.25f), 0.12f,
                  Bounds::Around(centre, 0.8f));
    canvas.Fill([&](Vec2 p) { return SdCircle(p, centre, 0.42f); },
                Linear(centre - Vec2{0, 0.4f}, centre + Vec2{0, 0.4f}, Color::White(), Color::Hex(0xE2E6EE)),
                Bounds::Around(centre, 0.5f));
    // The star reaches 0.95 * 0.36 + 0.025 = 0.367 from the centre, inside the disc of radius 0.42
    // that also hides the meeting tips.
    DrawStar(canvas, centre, 0.95f, Color::Hex(0xFFC21A));
    return canvas.ToImage();
}

}  // namespace engine::art
