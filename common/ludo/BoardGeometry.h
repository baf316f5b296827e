#pragma once

// The Ludo board shared by the client's board and the server's rules: square numbers, paths, safe
// squares and where every square sits on the classic 15 x 15 grid.
//
// Seats. The board has four seats, numbered 0 to 3 clockwise from the bottom-left corner:
//   seat 0 bottom-left, seat 1 top-left, seat 2 top-right, seat 3 bottom-right.
// Tokens move clockwise and turns go clockwise, so seat s + 1 plays after seat s and its start square
// lies 13 squares further along the ring. The client shows the local player in seat 0 and the other
// players in the server's slot order, so the player in server slot `slot` sits, on the screen of the
// player in slot `viewer`, in seat (slot - viewer) mod 4 (`SeatForViewer`). Colours are not fixed to
// seats: the client gives seat 0 the local player's colour and turns through the colour rotation from
// there (`ColourOfSeat`).
//
// Square numbers (`place` on the client, `boardIndex` in the server's token states):
//   1 ... 52   the shared ring; square 1 is seat 0's start square, 1 + 13 s is seat s's start square,
//              and the numbers grow in the direction of play;
//   53 ... 76  per seat s, six numbers from 53 + 6 s: the five squares of its home column (in the
//              direction of play) and then its home square;
//   -1         a token in its yard (`kYardIndex`); no square uses it.
// Safe squares: the four start squares (1, 14, 27, 40) and the four star squares eight squares after
// each start (9, 22, 35, 48). Home columns and home squares are marked safe as well; no opponent can
// reach them.
//
// Paths (`tokenPlace` on the client and server): a token of seat s at tokenPlace p stands on
//   p = 0        its yard,
//   p = 1 ... 51 the shared square 1 + (13 s + p - 1) mod 52 (p = 1 is its start square),
//   p = 52 ... 56 the home column squares 53 + 6 s + (p - 52),
//   p = 57       its home square 58 + 6 s.
// A move of n squares takes a token from tokenPlace p to p + n, and only when p + n <= 57.
//
// The squares on the 15 x 15 grid (columns left to right, rows top to bottom; a digit marks a yard
// spot of that seat, `YardCell`):
//     .  .  .  .  .  . 24 25 26  .  .  .  .  .  .
//     .  1  .  .  1  . 23 65 27  .  2  .  .  2  .
//     .  .  .  .  .  . 22 66 28  .  .  .  .  .  .
//     .  .  .  .  .  . 21 67 29  .  .  .  .  .  .
//     .  1  .  .  1  . 20 68 30  .  2  .  .  2  .
//     .  .  .  .  .  . 19 69 31  .  .  .  .  .  .
//    13 14 15 16 17 18  . 70  . 32 33 34 35 36 37
//    12 59 60 61 62 63 64  . 76 75 74 73 72 71 38
//    11 10  9  8  7  6  . 58  . 44 43 42 41 40 39
//     .  .  .  .  .  .  5 57 45  .  .  .  .  .  .
//     .  0  .  .  0  .  4 56 46  .  3  .  .  3  .
//     .  .  .  .  .  .  3 55 47  .  .  .  .  .  .
//     .  .  .  .  .  .  2 54 48  .  .  .  .  .  .
//     .  0  .  .  0  .  1 53 49  .  3  .  .  3  .
//     .  .  .  .  .  . 52 51 50  .  .  .  .  .  .

#include <array>
#include <span>

namespace ludo::board {

inline constexpr int kSeatCount = 4;
inline constexpr int kTokensPerSeat = 4;
inline constexpr int kRingSize = 52;           // shared squares
inline constexpr int kSquaresPerQuarter = 13;  // start-to-start distance of neighbouring seats
inline constexpr int kHomeColumnLength = 5;
inline constexpr int kLastRingPlace = 51;  // tokenPlace of the last shared square of a path
inline constexpr int kPathLength = 57;     // tokenPlace of the home square
inline constexpr int kYardIndex = -1;      // square number of a token in its yard
inline constexpr int kFirstHomePlace = kRingSize + 1;
inline constexpr int kSquareCount = kRingSize + kSeatCount * (kHomeColumnLength + 1);  // 76 numbered squares
inline constexpr int kStarOffset = 8;  // a star square lies this many squares after a start square
inline constexpr int kGridSize = 15;

// The colour order of the client's colour rotation: RED 0, BLUE 1, GREEN 2, YELLOW 3.
inline constexpr int kColourCount = 4;

struct GridCell {
    int col = 0;  // 0 = left edge
    int row = 0;  // 0 = top edge
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

enum class SquareKind { kRing, kHomeColumn, kHome };

struct Square {
    int place = 0;
    SquareKind kind = SquareKind::kRing;
    bool isSafe = false;
    bool homePath = false;  // on a seat's home column or its home square
    bool isHome = false;
    int ownerSeat = -1;  // the seat whose home column holds the square; -1 on the ring
    GridCell cell;
};

// Seat s's start square (tokenPlace 1).
constexpr int StartPlace(int seat) { return 1 + kSquaresPerQuarter * seat; }

// True for the ring squares 1 ... 52.
constexpr bool IsRingPlace(int place) { return place >= 1 && place <= kRingSize; }

// True for every numbered square, 1 ... 76.
constexpr bool IsValidPlace(int place) { return place >= 1 && place <= kSquareCount; }

// A token standing here cannot be captured. False for -1 and other numbers that are no square.
constexpr bool IsSafePlace(int place) {
    if (IsRingPlace(place)) {
        const int offset = (place - 1) % kSquaresPerQuarter;
        return offset == 0 || offset == kStarOffset;
    }
    return IsValidPlace(place);
}

// The square on which a token of `seat` at `tokenPlace` stands: kYardIndex for tokenPlace 0, -2 when
// the seat or the tokenPlace is out of range (0 ... 3, 0 ... 57).
constexpr int PlaceOnPath(int seat, int tokenPlace) {
    if (seat < 0 || seat >= kSeatCount || tokenPlace < 0 || tokenPlace > kPathLength) return -2;
    if (tokenPlace == 0) return kYardIndex;
    if (tokenPlace <= kLastRingPlace) return 1 + (kSquaresPerQuarter * seat + tokenPlace - 1) % kRingSize;
    return kFirstHomePlace + (kHomeColumnLength + 1) * seat + (tokenPlace - kLastRingPlace - 1);
}

// The tokenPlace at which `seat`'s path reaches `place`: 0 for kYardIndex, -1 when the square is not
// on the seat's path (the ring square just before its start, other seats' home columns, no square).
constexpr int TokenPlaceOnPath(int seat, int place) {
    if (seat < 0 || seat >= kSeatCount) return -1;
    if (place == kYardIndex) return 0;
    if (IsRingPlace(place)) {
        const int p = (place - StartPlace(seat) + kRingSize) % kRingSize + 1;
        return p <= kLastRingPlace ? p : -1;
    }
    if (!IsValidPlace(place)) return -1;
    const int first = kFirstHomePlace + (kHomeColumnLength + 1) * seat;
    if (place < first || place > first + kHomeColumnLength) return -1;
    return kLastRingPlace + 1 + (place - first);
}

// The seat in which the player of server slot `slot` is shown to the player of slot `viewer`.
constexpr int SeatForViewer(int slot, int viewer) { return ((slot - viewer) % kSeatCount + kSeatCount) % kSeatCount; }

// The colour of `seat` when seat 0 shows `seat0Colour` (colour numbers in rotation order).
constexpr int ColourOfSeat(int seat, int seat0Colour) { return (seat0Colour + seat) % kColourCount; }

// The seat that shows `colour` when seat 0 shows `seat0Colour`.
constexpr int SeatOfColour(int colour, int seat0Colour) {
    return ((colour - seat0Colour) % kColourCount + kColourCount) % kColourCount;
}

// The numbered square `place` (1 ... 76); the caller checks IsValidPlace first.
const Square& SquareAt(int place);

// Every numbered square, in order of their numbers (index = place - 1).
std::span<const Square, kSquareCount> Squares();

// The 57 squares of `seat`'s path, index = tokenPlace - 1.
std::span<const int, kPathLength> Path(int seat);

// The grid cell of a square (1 ... 76); {-1, -1} for anything else.
GridCell CellOf(int place);

// The grid cell of a yard spot: the place of `token` (0 ... 3) in `seat`'s yard.
GridCell YardCell(int seat, int token);

}  // namespace ludo::board
