/*
 * Looks up sprite names by position; the text overload parses its argument and leaves the bounds
 * check to the integer one.
 */
#include "ui/anim/SpriteCollection.h"

#include <charconv>

#include "util/TexturesCollection.h"

std::string SpriteCollection::GetSpriteByIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(sprites.size())) return TexturesCollection::transparentSprite();
    return sprites[static_cast<std::size_t>(index)];
}

std::string SpriteCollection::GetSpriteByIndex(std::string_view index) const {
    int value = -1;
    const auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), value);
    // Leftover characters reject the text too: "3a" becomes -1.
    if (error != std::errc() || end != index.data() + index.size()) value = -1;
    return GetSpriteByIndex(value);
}
