/*
 * Builds the built-in picture tables and searches tables of the same shape by colour and number.
 * The builders walk one fixed colour order, so the entries of all three tables line up by
 * position. The searches are linear and report a miss as an empty name instead of failing, so a
 * caller has to be ready for "none".
 */
#include "game/board/SpriteRecords.h"

#include <array>

#include "game/board/BoardPicture.h"

namespace sprite_records {
namespace {

constexpr std::array<TokenColor, 4> kRotation{TokenColor::RED, TokenColor::BLUE, TokenColor::GREEN, TokenColor::YELLOW};

// One template serves still faces and rolling frames because both records name their members
// `color` and `diceSprite`.
template <class Entry>
std::string Find(const std::vector<Entry>& list, int num, int colour) {
    for (const Entry& entry : list) {
        if (static_cast<int>(entry.color) != colour) continue;
        for (const DiceSprite& s : entry.diceSprite)
            if (s.num == num) return s.dice;
        // The search ends at the first entry of the colour: with two RED entries and face 6 only
        // in the second, the result is empty.
        return {};
    }
    return {};
}

}  // namespace

std::string FindDiceSprite(const std::vector<DiceColoredSprite>& list, int num, int colour) {
    return Find(list, num, colour);
}

std::string FindDiceSprite(const std::vector<DiceAnimSprite>& list, int num, int colour) {
    return Find(list, num, colour);
}

std::string FindTokenAnimSprite(const std::vector<TokenSprite>& list, TokenColor colour) {
    for (const TokenSprite& entry : list)
        if (entry.tokenColor == colour) return entry.animSprite;
    return {};
}

std::string ColourWord(TokenColor colour) {
    switch (colour) {
        case TokenColor::RED:
            return "red";
        case TokenColor::BLUE:
            return "blue";
        case TokenColor::GREEN:
            return "green";
        case TokenColor::YELLOW:
            return "yellow";
    }
    // Reached only by a value outside the four enumerators, which is treated as red.
    return "red";
}

std::vector<DiceColoredSprite> DefaultDiceSprites() {
    std::vector<DiceColoredSprite> out;
    for (TokenColor c : kRotation) {
        DiceColoredSprite entry{c, {}};
        // The names carry no colour, so face 3 is "dice_3" in all four entries.
        for (int face = 1; face <= 6; ++face) entry.diceSprite.push_back({face, "dice_" + std::to_string(face)});
        out.push_back(std::move(entry));
    }
    return out;
}

std::vector<DiceAnimSprite> DefaultDiceAnimSprites() {
    std::vector<DiceAnimSprite> out;
    for (TokenColor c : kRotation) {
        DiceAnimSprite entry{c, {}};
        // Frames count from 0 while faces count from 1, so number 0 is found here but not among
        // the still faces.
        for (int frame = 0; frame < 6; ++frame)
            entry.diceSprite.push_back({frame, "dice_roll_" + std::to_string(frame)});
        out.push_back(std::move(entry));
    }
    return out;
}

std::vector<TokenSprite> DefaultTokenSprites() {
    std::vector<TokenSprite> out;
    for (TokenColor c : kRotation)
        out.push_back(
            {c, "token_" + ColourWord(c), board_picture::FlashSpriteName(c), board_picture::PanelSpriteName(c)});
    return out;
}

}  // namespace sprite_records
