#pragma once

// The pictures each token colour gets: still dice faces, rolling-dice frames, token pictures, the
// flash a passing token leaves on a square and the panel background. Plain records filled by the
// scene; sprites are names in the sprite registry, an empty name is "none".

#include <string>
#include <vector>

#include "util/SessionRecords.h"

// One dice picture: a face (1 to 6) or a frame number of a rolling animation.
struct DiceSprite {
    int num = 0;
    std::string dice;
};

// The still faces drawn in one colour.
struct DiceColoredSprite {
    TokenColor color = TokenColor::RED;
    std::vector<DiceSprite> diceSprite;
};

// The frames of the rolling dice in one colour.
struct DiceAnimSprite {
    TokenColor color = TokenColor::RED;
    std::vector<DiceSprite> diceSprite;
};

struct TokenSprite {
    TokenColor tokenColor = TokenColor::RED;
    std::string sprite;        // the token picture
    std::string animSprite;    // flashed on a square a token of this colour passes
    std::string profileColor;  // the player panel's background
};

namespace sprite_records {

// The first entry of `list` whose colour is `colour`, and in it the first picture whose `num` is
// `num`; empty when either is missing (no second colour entry is searched).
std::string FindDiceSprite(const std::vector<DiceColoredSprite>& list, int num, int colour);
std::string FindDiceSprite(const std::vector<DiceAnimSprite>& list, int num, int colour);
// The `animSprite` of the first entry of that colour; empty when there is none.
std::string FindTokenAnimSprite(const std::vector<TokenSprite>& list, TokenColor colour);

// The tables of the built-in art, one entry per colour in the colour-rotation order RED, BLUE,
// GREEN, YELLOW: dice faces "dice_1" … "dice_6", rolling frames 0 … 5 ("dice_roll_n"), tokens
// "token_<colour>", and the board's own flash and panel pictures (see BoardPicture.h).
std::vector<DiceColoredSprite> DefaultDiceSprites();
std::vector<DiceAnimSprite> DefaultDiceAnimSprites();
std::vector<TokenSprite> DefaultTokenSprites();

// "red", "blue", "green" or "yellow".
std::string ColourWord(TokenColor colour);

}  // namespace sprite_records
