#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// An RGBA picture in memory: 8 bits per channel, straight (not premultiplied) alpha, rows from
// the top, four bytes per pixel in the order R, G, B, A.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    PixelImage() = default;
    PixelImage(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* At(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// Half the size in both directions (at least 1x1), averaging with alpha weighting so that
// transparent pixels do not darken the edges.
PixelImage Downsample(const PixelImage& image);

// Gives fully transparent pixels the colour of a visible neighbour (up to `passes` pixels
// away), so that filtered sampling near an edge does not blend towards black.
void BleedEdges(PixelImage& image, int passes = 2);

// Decodes a picture file (PNG, JPEG, …) into RGBA. False with a reason on failure.
bool LoadImageFile(const std::string& path, PixelImage* out, std::string* error);
// The most pixels a picture held in memory may have (4096 x 4096: 64 MiB of RGBA).
inline constexpr std::uint64_t kMaxPicturePixels = 4096ull * 4096ull;
// Decodes a picture held in memory (e.g. a downloaded PNG). A picture of more than kMaxPicturePixels
// is refused with a reason; for PNG, GIF and JPEG before any pixel is made.
bool DecodeImage(const void* data, std::size_t size, PixelImage* out, std::string* error);
// Writes the picture as a PNG file.
bool SavePng(const PixelImage& image, const std::string& path, std::string* error);

}  // namespace engine
