#pragma once

// Writes RGB pictures as PNG files (uncompressed deflate blocks: large but simple and exact).

#include <cstdint>
#include <string>
#include <vector>

namespace server::http {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3 bytes, rows top to bottom
};

std::string EncodePng(const Picture& picture);

}  // namespace server::http
