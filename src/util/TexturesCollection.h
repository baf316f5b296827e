#pragma once

#include <string>

// Plain 1 x 1 pictures, registered in the sprite registry on first use and kept for the life of
// the process. Each function returns the picture's name.
struct TexturesCollection {
    static const std::string& whiteTexture();        // (1, 1, 1, 1)
    static const std::string& blackTexture();        // (0, 0, 0, 1)
    static const std::string& transparentTexture();  // (0, 0, 0, 0)
    // A sprite over the transparent texture.
    static const std::string& transparentSprite();
};
