#include "common/ludo/BoardGeometry.h"

namespace ludo::board {
namespace {

// Seat 0's quarter of the ring, from its start square up to the square before seat 1's start: up the
// left column of the bottom arm, left along the bottom row of the left arm, up its outer edge.
constexpr std::array<GridCell, kSquaresPerQuarter> kSeat0Quarter = {{
    {6, 13},
    {6, 12},
    {6, 11},
    {6, 10},
    {6, 9},  // bottom arm, left column
    {5, 8},
    {4, 8},
    {3, 8},
    {2, 8},
    {1, 8},
    {0, 8},  // left arm, bottom row
    {0, 7},
    {0, 6},  // left arm, outer edge
}};

// Seat 0's home column (up the middle of the bottom arm) and home square (the bottom triangle of the
// centre).
constexpr std::array<GridCell, kHomeColumnLength + 1> kSeat0Home = {{
    {7, 13},
    {7, 12},
    {7, 11},
    {7, 10},
    {7, 9},
    {7, 8},
}};

// Seat 0's yard is the bottom-left 6 x 6 corner; its four spots sit one square in from the corner's
// edges.
constexpr std::array<GridCell, kTokensPerSeat> kSeat0Yard = {{{1, 10}, {4, 10}, {1, 13}, {4, 13}}};

// A quarter turn clockwise about the centre square (7, 7): seat s's geometry is seat 0's turned s times.
constexpr GridCell TurnClockwise(GridCell c) { return {kGridSize - 1 - c.row, c.col}; }

constexpr GridCell Turned(GridCell c, int quarters) {
    for (int i = 0; i < quarters; ++i) c = TurnClockwise(c);
    return c;
}

constexpr std::array<Square, kSquareCount> BuildSquares() {
    std::array<Square, kSquareCount> squares{};
    for (int seat = 0; seat < kSeatCount; ++seat) {
        for (int i = 0; i < kSquaresPerQuarter; ++i) {
            const int place = StartPlace(seat) + i;
            Square& sq = squares[place - 1];
            sq.place = place;
            sq.kind = SquareKind::kRing;
            sq.isSafe = IsSafePlace(place);
            sq.cell = Turned(kSeat0Quarter[i], seat);
        }
        for (int i = 0; i <= kHomeColumnLength; ++i) {
            const int place = kFirstHomePlace + (kHomeColumnLength + 1) * seat + i;
            Square& sq = squares[place - 1];
            sq.place = place;
            sq.isHome = i == kHomeColumnLength;
            sq.kind = sq.isHome ? SquareKind::kHome : SquareKind::kHomeColumn;
            sq.isSafe = true;
            sq.homePath = true;
            sq.ownerSeat = seat;
            sq.cell = Turned(kSeat0Home[i], seat);
        }
    }
    return squares;
}

constexpr std::array<std::array<int, kPathLength>, kSeatCount> BuildPaths() {
    std::array<std::array<int, kPathLength>, kSeatCount> paths{};
    for (int seat = 0; seat < kSeatCount; ++seat)
        for (int p = 1; p <= kPathLength; ++p) paths[seat][p - 1] = PlaceOnPath(seat, p);
    return paths;
}

constexpr auto kSquares = BuildSquares();
constexpr auto kPaths = BuildPaths();

}  // namespace

const Square& SquareAt(int place) { return kSquares[place - 1]; }

std::span<const Square, kSquareCount> Squares() { return kSquares; }

std::span<const int, kPathLength> Path(int seat) { return kPaths[seat]; }

GridCell CellOf(int place) { return IsValidPlace(place) ? kSquares[place - 1].cell : GridCell{-1, -1}; }

GridCell YardCell(int seat, int token) { return Turned(kSeat0Yard[token], seat); }

}  // namespace ludo::board
