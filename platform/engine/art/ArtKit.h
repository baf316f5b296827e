#pragma once

namespace engine {
class Sprites;
}

namespace engine::art {

// Registers every picture of the built-in art kit with its generator; Sprites::Instance() does
// this itself. Pictures are made on first use (a few milliseconds each, the large ones up to
// about 50), so a screen may ask for its pictures while it loads. Names and sizes in pixels:
//   board 1024x1024 (geometry in art/Board.h)
//   token_red, token_green, token_yellow, token_blue 128x128 (pins; see kTokenFoot)
//   dice_1 .. dice_6 128x128, dice_roll_0 .. dice_roll_5 128x128 (frames of a rolling die)
//   avatar_0 .. avatar_11 128x128
//   coin, star, crown, trophy 128x128; ring 256x256 (white turn ring: tint it, fill it radially)
//   panel 512x384, button_green, button_orange, button_blue, button_red 384x128 (nine-sliced)
//   icon_back, icon_settings, icon_sound, icon_music, icon_wallet, icon_home, icon_chat,
//   icon_info, icon_close, icon_check 96x96 (white: tint them)
//   signal_0 .. signal_4 64x64 (network bars)
//   bg_lobby, bg_game 720x1280; logo 832x320
void RegisterArtKit(Sprites& sprites);

}  // namespace engine::art
