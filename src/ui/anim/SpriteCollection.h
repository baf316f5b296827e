#pragma once

#include <string>
#include <string_view>
#include <vector>

// A list of pictures shared as data (reels, sets of icons).
struct SpriteCollection {
    std::vector<std::string> sprites;

    // The picture at `index`; the transparent 1 x 1 picture when the index is negative or past the end.
    std::string GetSpriteByIndex(int index) const;
    // The text read as a whole number (-1 when it is not one), then as above.
    std::string GetSpriteByIndex(std::string_view index) const;
};
