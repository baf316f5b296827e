/*
 * Moves pictures between encoded files or memory, SDL surfaces and the engine's own RGBA pixels,
 * and prepares those pixels for scaled drawing. Both loaders end in FromSurface, which converts
 * any format to four bytes per pixel. DecodeImage also holds its input to a pixel limit, once from
 * the header and once after decoding. Downsample and BleedEdges work on the pixels alone and deal
 * with the colour of transparent ones.
 */
#include "platform/engine/art/PixelImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Takes ownership of `loaded` and frees it on every path. A null surface means the decoder failed,
// so the reason comes from SDL_image; `out` is written on success alone.
bool FromSurface(SDL_Surface* loaded, PixelImage* out, std::string* error) {
    if (!loaded) {
        if (error) *error = IMG_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = SDL_GetError();
        return false;
    }
    PixelImage image(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may be larger than its width times four.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.At(0, y), static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    *out = std::move(image);
    return true;
}

// The size a PNG, GIF or JPEG says it has, read from its header without decoding it; false for other
// formats or a header cut short.
bool DeclaredSize(const std::uint8_t* d, std::size_t n, std::uint32_t* w, std::uint32_t* h) {
    auto be16 = [d](std::size_t i) { return std::uint32_t(d[i]) << 8 | d[i + 1]; };
    auto be32 = [&](std::size_t i) { return be16(i) << 16 | be16(i + 2); };
    // The signature takes 8 bytes and the chunk length 4, so the type stands at 12, the width at
    // 16 and the height at 20, which is why 24 bytes are needed.
    if (n >= 24 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(d + 12, "IHDR", 4) == 0) {
        *w = be32(16);
        *h = be32(20);
        return true;
    }
    // GIF stores its sizes low byte first: 40 01 in hexadecimal is 320.
    if (n >= 10 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) {
        *w = std::uint32_t(d[6]) | std::uint32_t(d[7]) << 8;
        *h = std::uint32_t(d[8]) | std::uint32_t(d[9]) << 8;
        return true;
    }
    if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
        // JPEG: walk the segments to the first start-of-frame marker (C0..CF but C4, C8, CC).
        std::size_t i = 2;
        // Nine bytes hold the marker (2), length (2), precision (1), height (2) and width (2), so
        // the reads below stay inside the data.
        while (i + 9 <= n) {
            if (d[i] != 0xFF) return false;
            const std::uint8_t marker = d[i + 1];
            // Extra FF bytes may pad the space before a marker; step over one at a time.
            if (marker == 0xFF) {
                ++i;
                continue;
            }
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                *h = be16(i + 5);
                *w = be16(i + 7);
                return true;
            }
            // The length counts its own two bytes but not the marker's. A segment at 2 with length
            // 16 leads to 20, and even a length of 0 moves on by two, so the walk ends.
            i += 2 + be16(i + 2);
        }
    }
    return false;
}

// The 64-bit parameters keep the product of two 32-bit sizes from overflowing. A picture exactly
// at the limit passes.
bool TooManyPixels(std::uint64_t w, std::uint64_t h, std::string* error) {
    if (w * h <= kMaxPicturePixels) return false;
    if (error)
        *error = "the picture is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
                 std::to_string(kMaxPicturePixels) + " in all";
    return true;
}

}  // namespace

// Halves the picture by averaging 2 x 2 blocks, with colours weighted by alpha so that transparent
// pixels don't darken the edges. One opaque red pixel among three clear ones stays full red, with
// alpha (255 + 2) / 4 = 64.
PixelImage Downsample(const PixelImage& image) {
    const int w = std::max(1, image.width / 2), h = std::max(1, image.height / 2);
    PixelImage out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned sum[4] = {0, 0, 0, 0};
            unsigned alpha = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    // The clamp matters for a side of one pixel, which is then read twice. On
                    // longer odd sides the last row or column is left out: width 5 gives 2, read
                    // from columns 0 to 3.
                    const int sx = std::min(image.width - 1, x * 2 + dx), sy = std::min(image.height - 1, y * 2 + dy);
                    const std::uint8_t* p = image.At(sx, sy);
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * static_cast<unsigned>(p[3]);
                    sum[3] += p[3];
                    alpha += p[3];
                }
            }
            std::uint8_t* o = out.At(x, y);
            if (alpha == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(sum[c] / alpha);
            o[3] = static_cast<std::uint8_t>((sum[3] + 2) / 4);
        }
    }
    return out;
}

// Spreads the colour of visible pixels into fully transparent neighbours, one pixel further per
// pass, so that smooth scaling doesn't mix in a foreign colour at the edges. Alpha stays 0, so the
// picture looks the same unscaled.
void BleedEdges(PixelImage& image, int passes) {
    const int w = image.width, h = image.height;
    std::vector<std::uint8_t> known(static_cast<std::size_t>(w) * h);
    for (int i = 0; i < w * h; ++i) known[i] = image.rgba[static_cast<std::size_t>(i) * 4 + 3] > 0;
    // New pixels are marked in a second map, so they feed their neighbours from the next pass on;
    // with one map the colour would run along the scan direction within a single pass.
    std::vector<std::uint8_t> next = known;
    for (int pass = 0; pass < passes; ++pass) {
        bool changed = false;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (known[y * w + x]) continue;
                unsigned sum[3] = {0, 0, 0}, n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !known[ny * w + nx]) continue;
                        const std::uint8_t* p = image.At(nx, ny);
                        for (int c = 0; c < 3; ++c) sum[c] += p[c];
                        ++n;
                    }
                }
                if (n == 0) continue;
                std::uint8_t* o = image.At(x, y);
                for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(sum[c] / n);
                next[y * w + x] = 1;
                changed = true;
            }
        }
        known = next;
        if (!changed) break;
    }
}

bool LoadImageFile(const std::string& path, PixelImage* out, std::string* error) {
    return FromSurface(IMG_Load(path.c_str()), out, error);
}

bool DecodeImage(const void* data, std::size_t size, PixelImage* out, std::string* error) {
    // The upper bound is there because SDL takes the size as an int.
    if (!data || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        if (error) *error = "no picture data";
        return false;
    }
    // A small file may declare a huge picture: its size is checked before the pixels are made.
    std::uint32_t w = 0, h = 0;
    if (DeclaredSize(static_cast<const std::uint8_t*>(data), size, &w, &h) && TooManyPixels(w, h, error)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    PixelImage decoded;
    // The 1 makes SDL_image close `rw`, on failure as well.
    if (!FromSurface(IMG_Load_RW(rw, 1), &decoded, error)) return false;
    // Covers formats whose header DeclaredSize doesn't read. Decoding into a local leaves `out`
    // untouched when the picture is refused.
    if (TooManyPixels(static_cast<std::uint64_t>(decoded.width), static_cast<std::uint64_t>(decoded.height), error))
        return false;
    *out = std::move(decoded);
    return true;
}

bool SavePng(const PixelImage& image, const std::string& path, std::string* error) {
    if (image.empty()) {
        if (error) *error = "empty picture";
        return false;
    }
    // The surface borrows the image's pixels without copying them, so `image` must outlive it and
    // SDL_FreeSurface leaves them alone. The const_cast is needed as SDL takes a non-const
    // pointer; saving just reads.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        if (error) *error = SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok && error) *error = IMG_GetError();
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace engine
