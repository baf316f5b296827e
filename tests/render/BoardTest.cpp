#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "platform/engine/art/Board.h"
#include "platform/engine/art/Sprites.h"

namespace {

using engine::art::BoardColor;
using engine::art::Cell;
using namespace engine::art;

int Distance(Cell a, Cell b) { return std::abs(a.col - b.col) + std::abs(a.row - b.row); }
// Squares that touch, also across a corner (the track turns diagonally round the centre).
bool Touch(Cell a, Cell b) { return std::max(std::abs(a.col - b.col), std::abs(a.row - b.row)) == 1; }
bool InYard(Cell c) { return (c.col < 6 || c.col > 8) && (c.row < 6 || c.row > 8); }

constexpr BoardColor kColours[] = {BoardColor::Red, BoardColor::Green, BoardColor::Yellow, BoardColor::Blue};

TEST(BoardGeometryTest, TheTrackIsOneClosedLoopOf52SquaresAroundTheYards) {
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < kTrackLength; ++i) {
        const Cell c = TrackCell(i);
        EXPECT_TRUE(seen.insert({c.col, c.row}).second) << "square " << i << " repeats";
        EXPECT_FALSE(InYard(c)) << i;
        EXPECT_TRUE(Touch(c, TrackCell(i + 1))) << "squares " << i << " and " << i + 1 << " do not touch";
    }
    EXPECT_EQ(seen.size(), 52u);
    // Only the four inner corners are crossed diagonally.
    int diagonal = 0;
    for (int i = 0; i < kTrackLength; ++i) diagonal += Distance(TrackCell(i), TrackCell(i + 1)) == 2 ? 1 : 0;
    EXPECT_EQ(diagonal, 4);
    // No home-column square is part of the track.
    for (const BoardColor c : kColours)
        for (int s = 0; s < kHomeColumnLength; ++s) {
            const Cell h = HomeColumnCell(c, s);
            EXPECT_EQ(seen.count({h.col, h.row}), 0u);
        }
    EXPECT_EQ(TrackCell(52), TrackCell(0));
    EXPECT_EQ(TrackCell(-1), TrackCell(51));
}

TEST(BoardGeometryTest, EachColourStartsBesideItsYardAndTurnsIntoItsColumn) {
    const Cell yardCorner[] = {{0, 0}, {0, 9}, {9, 9}, {9, 0}};
    for (int k = 0; k < 4; ++k) {
        const BoardColor colour = kColours[k];
        EXPECT_EQ(StartIndex(colour), 13 * k);
        const Cell start = TrackCell(StartIndex(colour));
        // The start square touches the colour's yard (a 6 x 6 block).
        bool touches = false;
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) {
                const Cell n{start.col + dc, start.row + dr};
                touches |= n.col >= yardCorner[k].col && n.col < yardCorner[k].col + 6 && n.row >= yardCorner[k].row &&
                           n.row < yardCorner[k].row + 6;
            }
        EXPECT_TRUE(touches) << k;
        // After 51 squares (start + 50) the column begins next door and runs to the centre.
        EXPECT_EQ(Distance(TrackCell(StartIndex(colour) + 50), HomeColumnCell(colour, 0)), 1) << k;
        for (int s = 0; s + 1 < kHomeColumnLength; ++s)
            EXPECT_EQ(Distance(HomeColumnCell(colour, s), HomeColumnCell(colour, s + 1)), 1) << k;
        const Cell last = HomeColumnCell(colour, kHomeColumnLength - 1);
        EXPECT_EQ(std::abs(last.col - 7) + std::abs(last.row - 7), 2) << k;
        // The triangle's centre lies between the column's end and the middle of the board.
        const engine::Vec2 home = HomeCenter(colour), end = CellCenter(last), mid = CellCenter(7, 7);
        EXPECT_LT((home - mid).Length(), (end - mid).Length());
    }
}

TEST(BoardGeometryTest, StarSquaresAreTheStartsAndEightAfterThem) {
    int stars = 0;
    for (int i = 0; i < kTrackLength; ++i) stars += IsStarSquare(i) ? 1 : 0;
    EXPECT_EQ(stars, 8);
    for (const BoardColor c : kColours) {
        EXPECT_TRUE(IsStarSquare(StartIndex(c)));
        EXPECT_TRUE(IsStarSquare(StartIndex(c) + kStarOffset));
        EXPECT_FALSE(IsStarSquare(StartIndex(c) + 1));
    }
}

TEST(BoardGeometryTest, CellCentresSpanTheGridInsideTheFrame) {
    const engine::Vec2 lowerLeft = CellCenter(0, 0), upperRight = CellCenter(14, 14);
    EXPECT_NEAR(lowerLeft.x, (kBoardMarginCells + 0.5f) * CellSize(), 1e-6);
    EXPECT_NEAR(upperRight.y, 1 - (kBoardMarginCells + 0.5f) * CellSize(), 1e-6);
    EXPECT_NEAR(CellCenter(7, 7).x, 0.5f, 1e-6);
    EXPECT_NEAR(CellCenter(3, 4).x - CellCenter(2, 4).x, CellSize(), 1e-6);
    EXPECT_GT(CellCenter(3, 5).y, CellCenter(3, 4).y);  // rows count upwards
}

// The board picture shows each colour where the geometry says it is.
TEST(BoardPictureTest, YardSpotsStartSquaresAndColumnsCarryTheirColours) {
    const auto board = engine::Sprites::Instance().Get("board");
    ASSERT_NE(board, nullptr);
    auto pixel = [&](engine::Vec2 local) {
        const int x = static_cast<int>(local.x * board->width);
        const int y = static_cast<int>((1 - local.y) * board->height);
        const std::uint8_t* p = board->At(x, y);
        return engine::Color{p[0] / 255.f, p[1] / 255.f, p[2] / 255.f};
    };
    auto close = [](engine::Color a, engine::Color b) {
        return std::abs(a.r - b.r) < 0.25f && std::abs(a.g - b.g) < 0.25f && std::abs(a.b - b.b) < 0.25f;
    };
    for (const BoardColor c : kColours) {
        const engine::Color want = BoardColorValue(c);
        const engine::Vec2 spot = YardSpot(c, 0);
        // Just inside the place circle's rim.
        EXPECT_TRUE(close(pixel({spot.x + YardSpotRadius() * 0.85f, spot.y}), want)) << static_cast<int>(c);
        EXPECT_TRUE(close(pixel(CellCenter(HomeColumnCell(c, 2))), want)) << static_cast<int>(c);
        // The corner of the start square (its centre holds a white star).
        const engine::Vec2 start = CellCenter(TrackCell(StartIndex(c)));
        EXPECT_TRUE(close(pixel({start.x - CellSize() * 0.4f, start.y - CellSize() * 0.4f}), want));
        EXPECT_TRUE(close(pixel(HomeCenter(c)), want) ||
                    (HomeCenter(c) - CellCenter(7, 7)).Length() < CellSize())  // the centre badge may cover it
            << static_cast<int>(c);
    }
    // A plain track square is white.
    EXPECT_TRUE(close(pixel(CellCenter(TrackCell(3))), engine::Color::White()));
}

TEST(BoardPictureTest, TokenPinsStandOnTheirFoot) {
    for (const char* name : {"token_red", "token_green", "token_yellow", "token_blue"}) {
        const auto token = engine::Sprites::Instance().Get(name);
        ASSERT_NE(token, nullptr);
        auto alpha = [&](float x, float yUp) {
            return token->At(static_cast<int>(x * token->width), static_cast<int>((1 - yUp) * token->height))[3];
        };
        EXPECT_EQ(alpha(kTokenFoot.x, kTokenFoot.y + 0.06f), 255) << name;  // the pin just above its tip
        EXPECT_LT(alpha(kTokenFoot.x, kTokenFoot.y - 0.06f), 160) << name;  // only shadow below it
        EXPECT_EQ(alpha(0.5f, 0.64f), 255) << name;                         // the head
        EXPECT_EQ(alpha(0.02f, 0.98f), 0) << name;
    }
}

}  // namespace
