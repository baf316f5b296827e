/*
 * Checks the board's numbering and layout, both by fixed sample values and by rules that must hold
 * across seats. Two numberings run through it: a place names a square on the whole board, 1 to 52
 * on the ring and 53 to 76 in the home columns, while a tokenPlace counts along one seat's path,
 * from 0 in the yard to 57 at home. PlaceOnPath turns the second into the first and
 * TokenPlaceOnPath goes back. Later tests tie places to grid cells, then turn seats and colours to
 * suit a viewer. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "common/ludo/BoardGeometry.h"

namespace ludo::board {
namespace {

TEST(BoardGeometry, StartAndStarSquaresAreTheOnlySafeRingSquares) {
    std::set<int> safe;
    for (int place = 1; place <= kRingSize; ++place)
        if (IsSafePlace(place)) safe.insert(place);
    // Starts lie 13 apart (1, 14, 27, 40) and each star 8 further on (9, 22, 35, 48). Comparing
    // whole sets catches an extra safe square as well as a missing one.
    EXPECT_EQ(safe, (std::set<int>{1, 9, 14, 22, 27, 35, 40, 48}));
    for (int seat = 0; seat < kSeatCount; ++seat) {
        EXPECT_EQ(PlaceOnPath(seat, 1), StartPlace(seat));
        EXPECT_TRUE(IsSafePlace(StartPlace(seat)));
        EXPECT_TRUE(IsSafePlace(PlaceOnPath(seat, 1 + kStarOffset)));
    }
    // Values that name no square must simply give false, so callers may ask about a token still in
    // the yard.
    EXPECT_FALSE(IsSafePlace(kYardIndex));
    EXPECT_FALSE(IsSafePlace(0));
    EXPECT_FALSE(IsSafePlace(kSquareCount + 1));
}

struct PathCase {
    int seat;
    int tokenPlace;
    int place;
};

class PathNumbering : public ::testing::TestWithParam<PathCase> {};

// Each row is checked in both directions, so the two functions must stay exact inverses, including
// tokenPlace 0 and kYardIndex.
TEST_P(PathNumbering, MapsBothWays) {
    const PathCase c = GetParam();
    EXPECT_EQ(PlaceOnPath(c.seat, c.tokenPlace), c.place);
    EXPECT_EQ(TokenPlaceOnPath(c.seat, c.place), c.tokenPlace);
}

// On the ring the place is 1 + (13 * seat + tokenPlace - 1) mod 52: seat 1 at 40 gives 1 + 52 mod
// 52 = 1, the wrap past square 52. From tokenPlace 52 on it is 53 + 6 * seat + (tokenPlace - 52),
// so seat 3 at 57 gives 53 + 18 + 5 = 76.
INSTANTIATE_TEST_SUITE_P(Cases, PathNumbering,
                         ::testing::Values(PathCase{0, 0, kYardIndex}, PathCase{0, 1, 1}, PathCase{0, 51, 51},
                                           PathCase{0, 52, 53}, PathCase{0, 56, 57}, PathCase{0, 57, 58},
                                           PathCase{1, 1, 14}, PathCase{1, 39, 52}, PathCase{1, 40, 1},
                                           PathCase{1, 51, 12}, PathCase{1, 52, 59}, PathCase{1, 57, 64},
                                           PathCase{2, 1, 27}, PathCase{2, 26, 52}, PathCase{2, 51, 25},
                                           PathCase{3, 1, 40}, PathCase{3, 14, 1}, PathCase{3, 51, 38},
                                           PathCase{3, 57, 76}));

// The two directions refuse with different values, -2 from PlaceOnPath and -1 from
// TokenPlaceOnPath, so a caller must test for the right one.
TEST(BoardGeometry, OutOfRangeInputsAreRefused) {
    EXPECT_EQ(PlaceOnPath(0, 58), -2);
    EXPECT_EQ(PlaceOnPath(0, -1), -2);
    EXPECT_EQ(PlaceOnPath(4, 1), -2);
    // The ring square just behind the start square and the other seats' home columns are off the path.
    EXPECT_EQ(TokenPlaceOnPath(0, 52), -1);
    EXPECT_EQ(TokenPlaceOnPath(1, 13), -1);
    EXPECT_EQ(TokenPlaceOnPath(0, 59), -1);
    EXPECT_EQ(TokenPlaceOnPath(3, 58), -1);
    EXPECT_EQ(TokenPlaceOnPath(0, 77), -1);
    EXPECT_EQ(TokenPlaceOnPath(0, 0), -1);
}

TEST(BoardGeometry, EveryPathHas57DistinctSquaresEndingInItsOwnHome) {
    for (int seat = 0; seat < kSeatCount; ++seat) {
        const auto path = Path(seat);
        std::set<int> distinct(path.begin(), path.end());
        EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kPathLength));
        for (int p = 1; p <= kPathLength; ++p) {
            // The path array is zero-based while tokenPlace starts at 1, hence p - 1.
            const Square& sq = SquareAt(path[p - 1]);
            EXPECT_EQ(TokenPlaceOnPath(seat, sq.place), p);
            // Comparing two booleans tests both directions at once: ring squares up to
            // kLastRingPlace, and none after it.
            EXPECT_EQ(sq.kind == SquareKind::kRing, p <= kLastRingPlace) << seat << " " << p;
            EXPECT_EQ(sq.homePath, p > kLastRingPlace);
            EXPECT_EQ(sq.isHome, p == kPathLength);
            // Ring squares belong to nobody (-1), even a start square; only the home column
            // carries its seat.
            EXPECT_EQ(sq.ownerSeat, p > kLastRingPlace ? seat : -1);
        }
    }
}

TEST(BoardGeometry, SquaresAreNumberedInOrderWithDistinctCells) {
    std::set<std::pair<int, int>> cells;
    for (int i = 0; i < kSquareCount; ++i) {
        const Square& sq = Squares()[i];
        EXPECT_EQ(sq.place, i + 1);
        EXPECT_EQ(CellOf(sq.place), sq.cell);
        EXPECT_GE(sq.cell.col, 0);
        EXPECT_LT(sq.cell.col, kGridSize);
        EXPECT_GE(sq.cell.row, 0);
        EXPECT_LT(sq.cell.row, kGridSize);
        cells.insert({sq.cell.col, sq.cell.row});
        // No square lies inside a corner yard (the 6 x 6 corners).
        const bool inCorner = (sq.cell.col < 6 || sq.cell.col > 8) && (sq.cell.row < 6 || sq.cell.row > 8);
        EXPECT_FALSE(inCorner) << sq.place;
    }
    // The set drops duplicates, so a full count proves that no two squares share a cell.
    EXPECT_EQ(cells.size(), static_cast<std::size_t>(kSquareCount));
    EXPECT_EQ(CellOf(kYardIndex), (GridCell{-1, -1}));
}

TEST(BoardGeometry, EachStepOfAPathGoesToANeighbouringCell) {
    for (int seat = 0; seat < kSeatCount; ++seat) {
        // Stops one short of the end because p + 1 would otherwise leave the path and yield -2,
        // which is no square.
        for (int p = 1; p < kPathLength; ++p) {
            const GridCell a = CellOf(PlaceOnPath(seat, p));
            const GridCell b = CellOf(PlaceOnPath(seat, p + 1));
            const int dc = std::abs(a.col - b.col);
            const int dr = std::abs(a.row - b.row);
            // Straight steps, and a diagonal one where the path turns round an inner corner of the cross.
            EXPECT_EQ(std::max(dc, dr), 1) << "seat " << seat << " tokenPlace " << p;
        }
    }
}

// Cells are written {col, row} from zero at the top left, with rows growing downwards, so {6, 13}
// is near the bottom edge.
struct CellCase {
    int place;
    GridCell cell;
};

class ClassicBoardCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(ClassicBoardCells, SitWhereTheClassicBoardHasThem) { EXPECT_EQ(CellOf(GetParam().place), GetParam().cell); }

// Start squares one in from the edge on the outgoing column of each arm, stars eight squares on,
// home squares on the centre's four sides.
INSTANTIATE_TEST_SUITE_P(Cases, ClassicBoardCells,
                         ::testing::Values(CellCase{1, {6, 13}}, CellCase{14, {1, 6}}, CellCase{27, {8, 1}},
                                           CellCase{40, {13, 8}}, CellCase{9, {2, 8}}, CellCase{22, {6, 2}},
                                           CellCase{35, {12, 6}}, CellCase{48, {8, 12}}, CellCase{51, {7, 14}},
                                           CellCase{53, {7, 13}}, CellCase{58, {7, 8}}, CellCase{64, {6, 7}},
                                           CellCase{70, {7, 6}}, CellCase{76, {8, 7}}));

TEST(BoardGeometry, YardSpotsLieInTheSeatsCorner) {
    // Seat 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
    const std::pair<bool, bool> corner[] = {{false, true}, {false, false}, {true, false}, {true, true}};
    // Collected across the seats, so the final count of 16 (4 seats with 4 tokens) also rules out
    // two tokens sharing a spot.
    std::set<std::pair<int, int>> spots;
    for (int seat = 0; seat < kSeatCount; ++seat) {
        for (int t = 0; t < kTokensPerSeat; ++t) {
            const GridCell c = YardCell(seat, t);
            // In each corner pair, first means the right-hand side and second means the bottom.
            EXPECT_EQ(c.col > 8, corner[seat].first) << seat;
            EXPECT_EQ(c.row > 8, corner[seat].second) << seat;
            EXPECT_TRUE(c.col < 6 || c.col > 8);
            EXPECT_TRUE(c.row < 6 || c.row > 8);
            spots.insert({c.col, c.row});
        }
    }
    EXPECT_EQ(spots.size(), 16u);
}

TEST(BoardGeometry, StartSquareIsNextToItsSeatsYardAndHomeColumnFollowsTheLastRingSquare) {
    for (int seat = 0; seat < kSeatCount; ++seat) {
        const GridCell start = CellOf(StartPlace(seat));
        // One spot is enough here, since only the half of the board matters. No start cell has 7
        // as a column or row, so the comparison with 7 splits the board cleanly.
        const GridCell spot = YardCell(seat, 0);
        // The start square is on the arm beside the seat's own corner.
        EXPECT_EQ(start.col < 7, spot.col < 7) << seat;
        EXPECT_EQ(start.row < 7, spot.row < 7) << seat;
        // The last ring square sits at the mouth of the seat's home column, on the board's edge.
        const GridCell last = CellOf(PlaceOnPath(seat, kLastRingPlace));
        EXPECT_TRUE(last.col == 7 || last.row == 7);
        EXPECT_TRUE(last.col == 0 || last.col == 14 || last.row == 0 || last.row == 14);
    }
}

struct ViewerCase {
    int slot;
    int viewer;
    int seat;
};

class ViewerSeats : public ::testing::TestWithParam<ViewerCase> {};

TEST_P(ViewerSeats, PutTheViewerInSeatZeroAndOthersInSlotOrder) {
    EXPECT_EQ(SeatForViewer(GetParam().slot, GetParam().viewer), GetParam().seat);
}

// The seat is the slot's distance after the viewer, modulo 4: slot 0 seen by viewer 3 gives (0 - 3
// + 4) mod 4 = 1.
INSTANTIATE_TEST_SUITE_P(Cases, ViewerSeats,
                         ::testing::Values(ViewerCase{0, 0, 0}, ViewerCase{2, 0, 2}, ViewerCase{0, 2, 2},
                                           ViewerCase{2, 2, 0}, ViewerCase{3, 1, 2}, ViewerCase{0, 3, 1},
                                           ViewerCase{1, 3, 2}));

// A seat's colour is (local + seat) mod 4, so seat 2 with local colour 2 wraps to 0. The loops
// then check that SeatOfColour undoes this for each local colour.
TEST(BoardGeometry, ColourRotationFollowsTheSeats) {
    // Local colour GREEN (2) in seat 0: the next seats show YELLOW, RED, BLUE.
    EXPECT_EQ(ColourOfSeat(0, 2), 2);
    EXPECT_EQ(ColourOfSeat(1, 2), 3);
    EXPECT_EQ(ColourOfSeat(2, 2), 0);
    EXPECT_EQ(ColourOfSeat(3, 2), 1);
    for (int local = 0; local < kColourCount; ++local)
        for (int seat = 0; seat < kSeatCount; ++seat) EXPECT_EQ(SeatOfColour(ColourOfSeat(seat, local), local), seat);
}

// Changing the viewer turns the ring by a multiple of 13, which keeps both meetings and safe
// squares. For example, seat 0 at 14 and seat 1 at 1 both stand on 14; for viewer 1 they become
// seats 3 and 0, and both stand on 1.
TEST(BoardGeometry, ViewsOfOneBoardAgreeAboutMeetings) {
    // Two tokens share a square on the server's board exactly when they share one on every viewer's
    // board, so server and clients agree about captures whoever looks.
    for (int a = 0; a < kSeatCount; ++a)
        for (int b = 0; b < kSeatCount; ++b)
            for (int pa = 1; pa <= kLastRingPlace; ++pa)
                for (int pb = 1; pb <= kLastRingPlace; ++pb) {
                    const bool meet = PlaceOnPath(a, pa) == PlaceOnPath(b, pb);
                    for (int v = 0; v < kSeatCount; ++v) {
                        const int qa = PlaceOnPath(SeatForViewer(a, v), pa);
                        const int qb = PlaceOnPath(SeatForViewer(b, v), pb);
                        // ASSERT rather than EXPECT ends the test at the first mismatch, as these
                        // loops make over 160,000 comparisons of each kind.
                        ASSERT_EQ(qa == qb, meet);
                        ASSERT_EQ(IsSafePlace(qa), IsSafePlace(PlaceOnPath(a, pa)));
                    }
                }
}

}  // namespace
}  // namespace ludo::board
