#pragma once

// The board's own pictures, drawn from the shared board geometry so that what the player sees is
// what the server's rules use: the board painted for one colour arrangement (the local player's
// colour in seat 0, the colour rotation for the other seats), the flash a passing token leaves on
// a square, and the player-panel background of each colour.
//
//     board_picture::RegisterPictures(engine::Sprites::Instance());   // once; drawn on first use
//     image->sprite = board_picture::BoardSpriteName(UserStats::tokenColor);
//     engine::Vec2 at = board_picture::CellOffset(ludo::board::CellOf(27), 700);

#include <string>

#include "common/ludo/BoardGeometry.h"
#include "platform/engine/Math.h"
#include "platform/engine/art/PixelImage.h"
#include "util/SessionRecords.h"

namespace engine {
class Sprites;
}

namespace board_picture {

// The frame around the 15 x 15 grid, in cells on each side.
inline constexpr float kMarginCells = 0.4f;
inline constexpr float kTotalCells = ludo::board::kGridSize + 2 * kMarginCells;
inline constexpr int kBoardPixels = 1024;

// The colour of seat `seat` when seat 0 shows `localColour`.
TokenColor SeatColour(int seat, TokenColor localColour);
// The paint of a token colour (the art kit's board colours).
engine::Color ColourValue(TokenColor colour);

// "board_<colour>": the board as the player of that colour sees it.
std::string BoardSpriteName(TokenColor localColour);
// "square_flash_<colour>" and "seat_panel_<colour>".
std::string FlashSpriteName(TokenColor colour);
std::string PanelSpriteName(TokenColor colour);

// Registers the four boards, the four flashes and the four panel backgrounds (made on first use).
void RegisterPictures(engine::Sprites& sprites);
// The same on the shared registry, once per process.
void EnsureRegistered();

// Paints the board with seat s in SeatColour(s, localColour), `size` pixels square.
engine::PixelImage MakeBoard(TokenColor localColour, int size = kBoardPixels);

// Centre of a grid cell relative to the centre of a board drawn `boardSize` units wide (y up).
engine::Vec2 CellOffset(ludo::board::GridCell cell, float boardSize);
// Size of one cell of a board drawn `boardSize` units wide.
inline float CellSize(float boardSize) { return boardSize / kTotalCells; }

}  // namespace board_picture
