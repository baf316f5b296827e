/*
 * Paints the Ludo board, the square flash and the player panel from signed distance shapes and
 * registers each in the four token colours. RegisterPictures stores painters under the same names
 * that the sprite name functions give to callers, so both sides agree on the key. MakeBoard lays
 * down the frame first, then the squares, the yards and the centre on one canvas, so later layers
 * cover earlier ones. The layers find grid cells through CellDraw, and CellOffset applies the same
 * margin and spacing with y turned upwards.
 */
#include "game/board/BoardPicture.h"

#include <array>

#include "game/board/SpriteRecords.h"
#include "platform/engine/art/Board.h"
#include "platform/engine/art/Raster.h"
#include "platform/engine/art/Sprites.h"

namespace board_picture {
namespace {

using engine::Color;
using engine::Vec2;
using engine::art::Alpha;
using engine::art::Bounds;
using engine::art::Canvas;
using engine::art::Intersect;
using engine::art::Linear;
using engine::art::Polygon;
using engine::art::Radial;
using engine::art::SdBox;
using engine::art::SdCircle;
using engine::art::SdRing;
using engine::art::SdSegment;
using engine::art::Shade;
using engine::art::Solid;
using engine::art::Subtract;
using engine::art::Union;
namespace geo = ludo::board;

constexpr std::array<TokenColor, 4> kColours{TokenColor::RED, TokenColor::BLUE, TokenColor::GREEN, TokenColor::YELLOW};

// Drawing units are cells with y growing downwards, as the grid's rows do.
Vec2 CellDraw(geo::GridCell c) { return {kMarginCells + c.col + 0.5f, kMarginCells + c.row + 0.5f}; }

void DrawStar(Canvas& canvas, Vec2 centre, float size, Color color) {
    const Polygon star = engine::art::MakeStar(centre, size * 0.36f, size * 0.16f, 5);
    // Subtracting 0.025 from the distance grows the star by that much and rounds its points. The
    // shadow gets a larger area than the fill because its blur reaches past the outline.
    const auto rounded = [&star](Vec2 p) { return star(p) - 0.025f; };
    canvas.Shadow(rounded, Alpha(Color::Black(), 0.18f), 0.05f, star.bounds().Grown(0.1f));
    canvas.Fill(
        rounded,
        Linear(centre - Vec2{0, size * 0.4f}, centre + Vec2{0, size * 0.4f}, Shade(color, 0.15f), Shade(color, -0.12f)),
        star.bounds().Grown(0.05f));
}

void DrawArrow(Canvas& canvas, Vec2 centre, Vec2 dir, Color color) {
    const Vec2 side{-dir.y, dir.x};
    Polygon head;
    head.points = {centre + dir * 0.36f, centre - dir * 0.02f + side * 0.3f, centre - dir * 0.02f - side * 0.3f};
    const auto sdf = [&](Vec2 p) {
        return Union(head(p) - 0.03f, SdSegment(p, centre - dir * 0.32f, centre + dir * 0.05f, 0.085f));
    };
    canvas.Fill(sdf, Solid(color), Bounds::Around(centre, 0.5f));
}

void DrawFrame(Canvas& canvas) {
    const float total = kTotalCells;
    const Vec2 mid{total / 2, total / 2};
    const float grid = geo::kGridSize;
    const auto outer = [&](Vec2 p) { return SdBox(p, mid, {total / 2, total / 2}, 0.55f); };
    const auto rim = [&](Vec2 p) { return SdBox(p, mid, {total / 2 - 0.12f, total / 2 - 0.12f}, 0.45f); };
    const auto gridBox = [&](Vec2 p) { return SdBox(p, mid, {grid / 2, grid / 2}, 0.12f); };
    // The cut-out is the rim shrunk by 0.02, so the gold runs slightly under the darker fill that
    // follows and no gap shows at the seam. The next fill overlaps the grid's edge in the same
    // way.
    canvas.Fill([&](Vec2 p) { return Subtract(outer(p), rim(p) + 0.02f); },
                Linear({0, 0}, {0, total}, Color::Hex(0xF7D774), Color::Hex(0xB9821F)));
    canvas.Fill([&](Vec2 p) { return Subtract(rim(p), gridBox(p) + 0.02f); },
                Linear({0, 0}, {0, total}, Color::Hex(0x4A2A6B), Color::Hex(0x2A1640)));
    // The lines between the cells: the cross of the track shows through the gaps of its cells.
    const Color line = Color::Hex(0xB8BFCC);
    // The middle cell of the grid, so the same point as `mid`: 0.4 + 7 + 0.5 = 7.9 = 15.8 / 2.
    // Each strip is 3 cells wide and 15 long.
    const Vec2 cross = CellDraw({7, 7});
    canvas.Fill(
        [&](Vec2 p) {
            return Intersect(gridBox(p), SdBox(p, cross, {1.5f, 7.5f}, 0));
        },
        line, Bounds::Of(cross, {1.5f, 7.5f}));
    canvas.Fill(
        [&](Vec2 p) {
            return Intersect(gridBox(p), SdBox(p, cross, {7.5f, 1.5f}, 0));
        },
        line, Bounds::Of(cross, {7.5f, 1.5f}));
}

void DrawSquares(Canvas& canvas, TokenColor localColour) {
    for (const geo::Square& sq : geo::Squares()) {
        if (sq.isHome) continue;  // the home squares are the centre's triangles
        // A negative owner means that no seat colours the square. The loop gives a start square
        // the colour of its seat and stops once an owner is known; squares that stay negative are
        // painted white.
        int owner = sq.ownerSeat;
        for (int seat = 0; seat < geo::kSeatCount && owner < 0; ++seat)
            if (sq.place == geo::StartPlace(seat)) owner = seat;
        const Vec2 c = CellDraw(sq.cell);
        const Color base = owner < 0 ? Color::White() : ColourValue(SeatColour(owner, localColour));
        const Color top = owner < 0 ? Color::White() : Shade(base, 0.12f);
        const Color bottom = owner < 0 ? Color::Hex(0xE9EDF3) : Shade(base, -0.1f);
        canvas.Fill(
            [&](Vec2 p) {
                // A half-width of 0.465 makes the square 0.93 wide and leaves a 0.07 gap to its
                // neighbour, where the grey line colour shows.
                return SdBox(p, c, {0.465f, 0.465f}, 0.09f);
            },
            Linear(c - Vec2{0, 0.5f}, c + Vec2{0, 0.5f}, top, bottom), Bounds::Around(c, 0.5f));
        if (sq.kind == geo::SquareKind::kRing && sq.isSafe)
            DrawStar(canvas, c, 1.f, owner < 0 ? Color::Hex(0xA9B2C0) : Color::White());
    }
    // Arrows on the squares where each seat turns into its home column.
    for (int seat = 0; seat < geo::kSeatCount; ++seat) {
        const auto path = geo::Path(seat);
        // `path` is indexed from zero while places count from one, so index kLastRingPlace - 1 is
        // the last ring square and the next index is the first step into the home column.
        const Vec2 a = CellDraw(geo::CellOf(path[geo::kLastRingPlace - 1]));
        const Vec2 b = CellDraw(geo::CellOf(path[geo::kLastRingPlace]));
        const Vec2 d = b - a;
        // Dividing by the length gives DrawArrow the unit vector it needs.
        DrawArrow(canvas, a, d * (1.f / engine::art::Len(d)), ColourValue(SeatColour(seat, localColour)));
    }
}

void DrawYards(Canvas& canvas, TokenColor localColour) {
    for (int seat = 0; seat < geo::kSeatCount; ++seat) {
        const Color base = ColourValue(SeatColour(seat, localColour));
        Vec2 c{0, 0};
        // The yard's centre is the mean of its token cells. The factor 0.25 is one over
        // kTokensPerSeat and has to change with it.
        for (int t = 0; t < geo::kTokensPerSeat; ++t) c = c + CellDraw(geo::YardCell(seat, t)) * 0.25f;
        const auto yard = [&](Vec2 p) { return SdBox(p, c, {2.97f, 2.97f}, 0.22f); };
        canvas.Fill(yard, Radial(c - Vec2{1.5f, 1.5f}, 6.5f, Shade(base, 0.18f), Shade(base, -0.18f)),
                    Bounds::Around(c, 3));
        // The intersection keeps only points inside the yard and less than 0.07 from its edge,
        // which gives a thin light border.
        canvas.Fill([&](Vec2 p) { return Intersect(yard(p), -(yard(p) + 0.07f)); }, Alpha(Color::White(), 0.25f),
                    Bounds::Around(c, 3));
        const auto inner = [&](Vec2 p) { return SdBox(p, c, {2.1f, 2.1f}, 0.45f); };
        canvas.Shadow([&](Vec2 p) { return inner(p) - 0.02f; }, Alpha(Shade(base, -0.6f), 0.45f), 0.14f,
                      Bounds::Around(c, 2.4f));
        canvas.Fill(inner, Linear(c - Vec2{0, 2}, c + Vec2{0, 2}, Color::White(), Color::Hex(0xEEF0F5)),
                    Bounds::Around(c, 2.2f));
        for (int t = 0; t < geo::kTokensPerSeat; ++t) {
            const Vec2 s = CellDraw(geo::YardCell(seat, t));
            const float r = 0.72f;
            canvas.Shadow(
                [&](Vec2 p) {
                    return SdCircle(p, s + Vec2{0, 0.06f}, r - 0.04f);
                },
                Alpha(Color::Black(), 0.25f), 0.1f, Bounds::Around(s, r + 0.3f));
            canvas.Fill([&](Vec2 p) { return SdCircle(p, s, r); },
                        Linear(s - Vec2{0, r}, s + Vec2{0, r}, Shade(base, 0.1f), Shade(base, -0.15f)),
                        Bounds::Around(s, r));
            // This gradient runs from dark to light, against the light to dark of the disc below
            // it, so the spot looks hollow.
            canvas.Fill([&](Vec2 p) { return SdCircle(p, s, r * 0.7f); },
                        Linear(s - Vec2{0, r}, s + Vec2{0, r}, Shade(base, -0.22f), Shade(base, 0.05f)),
                        Bounds::Around(s, r));
            canvas.Fill([&](Vec2 p) { return SdRing(p, s, r * 0.7f, 0.02f); }, Alpha(Color::White(), 0.35f),
                        Bounds::Around(s, r));
        }
    }
}

// Four triangles meeting in the middle, each on the side of its seat's home column.
void DrawCentre(Canvas& canvas, TokenColor localColour) {
    const Vec2 centre = CellDraw({7, 7});
    canvas.Fill(
        [&](Vec2 p) {
            return SdBox(p, centre, {1.5f, 1.5f}, 0.02f);
        },
        Solid(Color::White()), Bounds::Around(centre, 1.6f));
    for (int seat = 0; seat < geo::kSeatCount; ++seat) {
        const Vec2 home = CellDraw(geo::CellOf(geo::PlaceOnPath(seat, geo::kPathLength)));
        const Vec2 dir = home - centre;  // one cell towards the seat's side
        const Vec2 side{-dir.y, dir.x};
        // For a home square above the centre, dir is (0, -1) and side is (1, 0): edgeMid is (7.9,
        // 6.4) and the corners are (9.4, 6.4), (6.4, 6.4) and (7.9, 7.9).
        const Vec2 edgeMid = centre + dir * 1.5f;
        Polygon tri;
        tri.points = {edgeMid + side * 1.5f, edgeMid - side * 1.5f, centre};
        const Color base = ColourValue(SeatColour(seat, localColour));
        // Adding 0.03 shrinks each triangle on all its sides, so the white square below shows as
        // lines about 0.06 wide between neighbours.
        canvas.Fill([&](Vec2 p) { return tri(p) + 0.03f; },
                    Linear(edgeMid, centre, Shade(base, -0.08f), Shade(base, 0.2f)), tri.bounds());
    }
    canvas.Shadow([&](Vec2 p) { return SdCircle(p, centre, 0.42f); }, Alpha(Color::Black(), 0.25f), 0.12f,
                  Bounds::Around(centre, 0.8f));
    canvas.Fill([&](Vec2 p) { return SdCircle(p, centre, 0.42f); },
                Linear(centre - Vec2{0, 0.4f}, centre + Vec2{0, 0.4f}, Color::White(), Color::Hex(0xE2E6EE)),
                Bounds::Around(centre, 0.5f));
    DrawStar(canvas, centre, 0.95f, Color::Hex(0xFFC21A));
}

// A soft glow filling a rounded square, white at its heart.
engine::PixelImage MakeFlash(TokenColor colour, int size) {
    // The scale equals the pixel size, so the image is 1 unit wide and the shapes below are
    // fractions of it at any size.
    Canvas canvas(size, size, static_cast<float>(size));
    const Vec2 c{0.5f, 0.5f};
    const Color base = ColourValue(colour);
    canvas.Shadow([&](Vec2 p) { return SdBox(p, c, {0.36f, 0.36f}, 0.12f); }, Alpha(base, 0.85f), 0.1f);
    canvas.Fill(
        [&](Vec2 p) {
            return SdBox(p, c, {0.3f, 0.3f}, 0.1f);
        },
        Radial(c, 0.42f, Shade(base, 0.65f), Alpha(base, 0.9f)));
    return canvas.ToImage();
}

// A rounded card in the seat's colour with a darker inner field for the texts.
engine::PixelImage MakePanel(TokenColor colour, int width, int height) {
    // One unit is the panel's height, so insets and corner radii keep their proportion to it; at
    // 384 x 224 the canvas is about 1.71 by 1.
    const float ppu = static_cast<float>(height);
    Canvas canvas(width, height, ppu);
    const Vec2 size = canvas.size();
    const Vec2 c = size * 0.5f;
    const Color base = ColourValue(colour);
    canvas.Fill(
        [&](Vec2 p) {
            return SdBox(p, c, c - Vec2{0.02f, 0.02f}, 0.16f);
        },
        Linear({0, 0}, {0, size.y}, Shade(base, 0.2f), Shade(base, -0.25f)));
    canvas.Fill(
        [&](Vec2 p) {
            return SdBox(p, c, c - Vec2{0.07f, 0.07f}, 0.12f);
        },
        Linear({0, 0}, {0, size.y}, Color::Hex(0x24305A), Color::Hex(0x141B36)));
    return canvas.ToImage();
}

}  // namespace

// The casts rely on TokenColor using the same numbers as the colours of the board geometry;
// reordering the enum would give seats the wrong colours.
TokenColor SeatColour(int seat, TokenColor localColour) {
    return static_cast<TokenColor>(geo::ColourOfSeat(seat, static_cast<int>(localColour)));
}

engine::Color ColourValue(TokenColor colour) {
    using engine::art::BoardColor;
    switch (colour) {
        case TokenColor::RED:
            return engine::art::BoardColorValue(BoardColor::Red);
        case TokenColor::BLUE:
            return engine::art::BoardColorValue(BoardColor::Blue);
        case TokenColor::GREEN:
            return engine::art::BoardColorValue(BoardColor::Green);
        case TokenColor::YELLOW:
            return engine::art::BoardColorValue(BoardColor::Yellow);
    }
    // Reached only by a value outside the four cases, which a cast from int can produce.
    return Color::White();
}

std::string BoardSpriteName(TokenColor localColour) { return "board_" + sprite_records::ColourWord(localColour); }
std::string FlashSpriteName(TokenColor colour) { return "square_flash_" + sprite_records::ColourWord(colour); }
std::string PanelSpriteName(TokenColor colour) { return "seat_panel_" + sprite_records::ColourWord(colour); }

engine::PixelImage MakeBoard(TokenColor localColour, int size) {
    // The scale is pixels per cell: 1024 / 15.8 is about 64.8. DrawFrame fills exactly
    // kTotalCells, so the frame ends at the image's edge.
    Canvas canvas(size, size, size / kTotalCells);
    DrawFrame(canvas);
    DrawSquares(canvas, localColour);
    DrawYards(canvas, localColour);
    DrawCentre(canvas, localColour);
    return canvas.ToImage();
}

void RegisterPictures(engine::Sprites& sprites) {
    for (TokenColor c : kColours) {
        // `c` is captured by value because the painter runs later, when the loop variable is gone.
        sprites.Register(BoardSpriteName(c), [c] { return MakeBoard(c); });
        sprites.Register(FlashSpriteName(c), [c] { return MakeFlash(c, 96); });
        sprites.Register(PanelSpriteName(c), [c] { return MakePanel(c, 384, 224); }, {56, 56, 56, 56});
    }
}

void EnsureRegistered() {
    // The initialiser of a static local runs once, even when several threads arrive together.
    static const bool done = [] {
        RegisterPictures(engine::Sprites::Instance());
        return true;
    }();
    (void)done;
}

engine::Vec2 CellOffset(ludo::board::GridCell cell, float boardSize) {
    // Both values are fractions of the board with 0 at its middle. For col 0, row 0 and a board
    // 790 wide, x = 0.9 / 15.8 - 0.5 = -0.443, giving -350, while y gives +350 because rows grow
    // downwards and the result grows upwards.
    const float x = (kMarginCells + cell.col + 0.5f) / kTotalCells - 0.5f;
    const float y = 0.5f - (kMarginCells + cell.row + 0.5f) / kTotalCells;
    return {x * boardSize, y * boardSize};
}

}  // namespace board_picture
