#pragma once

// Writes RGB pictures as compressed PNG files (through libpng).

#include <cstdint>
#include <string>
#include <vector>

namespace server::http {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3 bytes, rows top to bottom
};

// The PNG file; empty when the picture cannot be encoded (its size does not match its pixels).
std::string EncodePng(const Picture& picture);

}  // namespace server::http
