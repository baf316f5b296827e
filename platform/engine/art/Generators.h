#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/art/PixelImage.h"

// The pictures of the art kit, each drawn in code. Sizes are in pixels; the art kit registers
// them at the sizes given in ArtKit.cpp.
namespace engine::art {

class Canvas;

// Pieces.cpp
// A glossy pin in one of the four board colours (0 red, 1 green, 2 yellow, 3 blue).
PixelImage MakeToken(int colour, int size);
// A white die showing `face` (1..6) with a soft shadow.
PixelImage MakeDice(int face, int size);
// Frame 0..5 of a rolling die: tilted, blurred by its spin, faces changing.
PixelImage MakeDiceRoll(int frame, int size);

// Draws a die of half size `half` centred at `c` (canvas units), turned by `angle` radians.
void DrawDie(Canvas& canvas, Vec2 c, float half, float angle, int face, bool shadow);

// Rewards.cpp
PixelImage MakeCoin(int size);
PixelImage MakeStarPicture(int size);
PixelImage MakeCrown(int size);
PixelImage MakeTrophy(int size);
// A white turn ring (tinted by the colour of the draw command).
PixelImage MakeTurnRing(int size);

// Avatars.cpp: twelve friendly round avatars (index 0..11).
PixelImage MakeAvatar(int index, int size);

// Emoji.cpp: twelve round emoji faces for the table chat (index 0..11).
PixelImage MakeEmoji(int index, int size);

// Interface.cpp
PixelImage MakePanel(int width, int height);
// Glossy button in a named colour: 0 green, 1 orange, 2 blue, 3 red.
PixelImage MakeButton(int colour, int width, int height);
// Network bars, `level` 0..4 of them lit.
PixelImage MakeSignal(int level, int size);
PixelImage MakeLobbyBackground(int width, int height);
PixelImage MakeGameBackground(int width, int height);

// Icons.cpp: white icons (tinted by the draw command's colour).
enum class Icon { Back, Settings, Sound, Music, Wallet, Home, Chat, Info, Close, Check, Camera };
PixelImage MakeIcon(Icon icon, int size);

// Logo.cpp: the game's logo, "LUDO" in the board colours with a die.
PixelImage MakeLogo(int width, int height);

}  // namespace engine::art
