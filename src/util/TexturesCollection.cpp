/*
 * Builds four one-pixel pictures on demand. An accessor registers its picture through Make on its
 * first call and from then on returns the same stored name.
 */
#include "util/TexturesCollection.h"

#include <cstdint>

#include "platform/engine/art/Sprites.h"

namespace {

// Registers the 1 x 1 picture and gives back its name.
std::string Make(const char* name, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    engine::PixelImage image(1, 1);
    std::uint8_t* px = image.At(0, 0);
    px[0] = r;
    px[1] = g;
    px[2] = b;
    px[3] = a;
    engine::Sprites::Instance().RegisterImage(name, std::move(image));
    return name;
}

}  // namespace

const std::string& TexturesCollection::whiteTexture() {
    // The function-local static runs Make once, even if several threads make the first call
    // together, and keeps the returned reference valid between calls.
    static const std::string name = Make("texture_white", 255, 255, 255, 255);
    return name;
}

const std::string& TexturesCollection::blackTexture() {
    static const std::string name = Make("texture_black", 0, 0, 0, 255);
    return name;
}

const std::string& TexturesCollection::transparentTexture() {
    static const std::string name = Make("texture_transparent", 0, 0, 0, 0);
    return name;
}

const std::string& TexturesCollection::transparentSprite() {
    static const std::string name = Make("sprite_transparent", 0, 0, 0, 0);
    return name;
}
