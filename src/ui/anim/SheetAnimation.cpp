/*
 * Cuts a sheet into frames registered as pictures of their own, then shows them in turn by writing
 * their names to the image. Play cuts only when sprites is empty, so a changed animSheet or count
 * needs SetImage or CreateSprites to take effect.
 */
#include "ui/anim/SheetAnimation.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/art/PixelImage.h"
#include "platform/engine/art/Sprites.h"
#include "platform/engine/ui/Image.h"

void SheetAnimation::CreateSprites() {
    sprites.clear();
    if (xCount <= 0 || yCount <= 0) return;
    std::shared_ptr<const engine::PixelImage> sheet = engine::Sprites::Instance().Get(animSheet);
    if (!sheet || sheet->empty()) return;
    // Whole pixels only: 100 wide in 3 columns gives 33, and the last pixel column is left out.
    const int w = sheet->width / xCount;
    const int h = sheet->height / yCount;
    if (w <= 0 || h <= 0) return;
    for (int row = 0; row < yCount; ++row) {
        for (int col = 0; col < xCount; ++col) {
            engine::PixelImage frame(w, h);
            for (int y = 0; y < h; ++y)
                std::memcpy(frame.At(0, y), sheet->At(col * w, row * h + y), static_cast<std::size_t>(w) * 4);
            // Numbered across rows: with 4 columns, the first frame of the second row is "#4".
            const std::string name = animSheet + "#" + std::to_string(sprites.size());
            engine::Sprites::Instance().RegisterImage(name, std::move(frame));
            sprites.push_back(name);
        }
    }
}

void SheetAnimation::SetImage(const std::string& sheet, int x, int y, bool play) {
    animSheet = sheet;
    xCount = x;
    yCount = y;
    CreateSprites();
    if (play) Play();
}

void SheetAnimation::Play() {
    if (!image) return;
    if (sprites.empty()) CreateSprites();
    if (sprites.empty()) return;
    frames_.Start(*this, Frames());
}

engine::Routine SheetAnimation::Frames() {
    std::size_t frame = 0;
    while (true) {
        if (frame >= sprites.size()) {
            if (!loop) co_return;
            frame = 0;
        }
        image->sprite = sprites[frame++];
        // The last frame also gets its full wait before the routine ends or wraps.
        co_await engine::WaitForSeconds(fps > 0 ? 1.0 / fps : 0);
    }
}
