#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/art/PixelImage.h"

// Geometry of the "board" picture: a 15 x 15 grid inside a thin frame. Board-local coordinates
// run from (0, 0) at the picture's lower-left corner to (1, 1) at its upper-right (y up, as in
// layout units), so a board drawn in a rectangle r has the point q at
// (r.x + q.x * r.w, r.y + q.y * r.h). Cells are (col, row) with col 0 on the left and row 0 at
// the bottom.
//
// Yards: red lower-left, green upper-left, yellow upper-right, blue lower-right, which is also
// the clockwise order of play. The shared track has 52 squares numbered clockwise from red's
// start square; each colour starts 13 squares after the previous one, leaves the track after
// its 51st square (start + 50) into its home column of five squares and ends in its triangle in
// the centre.
namespace engine::art {

enum class BoardColor : int { Red = 0, Green = 1, Yellow = 2, Blue = 3 };

struct Cell {
    int col = 0;
    int row = 0;
    constexpr bool operator==(const Cell&) const = default;
};

constexpr int kBoardCells = 15;
constexpr int kBoardPixels = 1024;         // size of the "board" picture
constexpr float kBoardMarginCells = 0.4f;  // frame on each side, in cells
constexpr int kTrackLength = 52;
constexpr int kHomeColumnLength = 5;
constexpr int kStartOffset = 13;  // track squares between two colours' starts
constexpr int kStarOffset = 8;    // a star square lies this far after each start

// Size of one cell in board-local units.
constexpr float CellSize() { return 1.f / (kBoardCells + 2 * kBoardMarginCells); }
// Centre of a cell in board-local units.
Vec2 CellCenter(Cell cell);
inline Vec2 CellCenter(int col, int row) { return CellCenter(Cell{col, row}); }

// The track square at an index (taken modulo 52), clockwise from red's start square.
Cell TrackCell(int index);
// Index of a colour's start square (the square a token enters when it leaves the yard).
constexpr int StartIndex(BoardColor color) { return kStartOffset * static_cast<int>(color); }
// Squares drawn with a star: the four start squares and the four star squares.
bool IsStarSquare(int index);
// Step 0..4 of a colour's home column, from the track inwards.
Cell HomeColumnCell(BoardColor color, int step);
// Centre of a colour's triangle in the middle of the board (where finished tokens rest).
Vec2 HomeCenter(BoardColor color);
// Centre of token place 0..3 in a colour's yard, and the radius of the place circles.
Vec2 YardSpot(BoardColor color, int place);
float YardSpotRadius();

// Where a token picture's pin stands, in picture-local units (0..1, y up): put this point of a
// "token_*" picture on a cell centre to make the pin stand on that cell.
constexpr Vec2 kTokenFoot{0.5f, 0.13f};

// The colour each yard is painted in.
Color BoardColorValue(BoardColor color);

// The board picture at the given size (kBoardPixels for the sprite).
PixelImage MakeBoard(int size = kBoardPixels);

}  // namespace engine::art
