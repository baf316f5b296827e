#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/Render.h"
#include "platform/engine/art/PixelImage.h"
#include "platform/engine/render/Geometry.h"
#include "platform/engine/render/TextLayout.h"

namespace engine {
class Sprites;
}

namespace engine::render {

// Executes draw lists on one SDL_Renderer. The same code draws into the window and, through a
// software renderer, into surfaces for screenshots, so both look alike. Textures of sprites
// and texts are cached per painter (textures belong to their renderer).
class Painter {
  public:
    // `sprites`: the registry to draw from (the shared one when null).
    explicit Painter(SDL_Renderer* renderer, Sprites* sprites = nullptr);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Draws the list so that `screenSize` layout units fill `target` (pixels of the renderer's
    // output) uniformly and centred; the bars outside the screen are painted `barColor`, the
    // screen the list's clear colour.
    void Draw(const DrawList& list, Vec2 screenSize, SDL_Rect target, Color barColor = Color::Black());

    std::size_t cachedTexts() const { return texts_.size(); }
    std::size_t cachedSprites() const { return sprites_.size(); }

  private:
    struct SpriteTextures {
        std::shared_ptr<const PixelImage> source;
        // Level 0 is the source itself (not copied). A deque, so that a level stays where it is while
        // later ones are added (callers hold a level while asking for the next).
        std::deque<PixelImage> levels;
        std::vector<SDL_Texture*> textures;
        SDL_Texture* masked = nullptr;  // radial fill, redrawn when the amount changes
        int maskedLevel = -1;
        float maskedAmount = -1;
        std::uint64_t lastUsed = 0;
    };
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        int dy = 0;  // pixels to move it down so that its baseline sits at DejaVu's ascent
        std::uint64_t lastUsed = 0;
    };
    using TextKey = std::tuple<std::string, int, bool, bool>;
    // Everything a text's layout depends on (sizes in 1/16 pixels, the colour without alpha).
    struct LayoutKey {
        std::string text;
        bool rich;
        int fontSize, width, height, scale;
        FontStyle style;
        TextAnchor alignment;
        bool wrap, shrink;
        std::uint32_t rgb;
        // Compared member by member (std::string has no <=> in every standard library yet).
        bool operator<(const LayoutKey& o) const {
            return std::tie(text, rich, fontSize, width, height, scale, style, alignment, wrap, shrink, rgb) <
                   std::tie(o.text, o.rich, o.fontSize, o.width, o.height, o.scale, o.style, o.alignment, o.wrap,
                            o.shrink, o.rgb);
        }
    };
    struct CachedLayout {
        TextBlock block;
        std::uint64_t lastUsed = 0;
    };

    void DrawShape(const DrawCommand& cmd, const PixelMapping& mapping);
    void DrawSprite(const DrawCommand& cmd, const PixelMapping& mapping);
    void DrawText(const DrawCommand& cmd, const PixelMapping& mapping);
    void DrawMesh(const Mesh& mesh, SDL_Texture* texture);
    void DrawSliced(SpriteTextures& s, const DrawCommand& cmd, const Placement& at, int left, int bottom, int right,
                    int top);
    SpriteTextures* Sprite(const std::string& name);
    const PixelImage& Level(SpriteTextures& s, int level);
    SDL_Texture* LevelTexture(SpriteTextures& s, int level);
    SDL_Texture* MaskedTexture(SpriteTextures& s, int level, const DrawCommand& cmd);
    TextTexture* Text(const std::string& text, int pixelSize, bool bold, bool italic);
    void Evict();

    SDL_Renderer* renderer_;
    Sprites* registry_;
    int maxTexture_ = 2048;
    std::uint64_t frame_ = 0;
    std::map<std::string, SpriteTextures, std::less<>> sprites_;
    std::map<TextKey, TextTexture> texts_;
    std::map<LayoutKey, CachedLayout> layouts_;
    std::set<std::string, std::less<>> missing_;  // sprite names already reported as unknown
    Mesh mesh_;
    std::vector<SDL_Vertex> vertices_;
};

SDL_Texture* MakeTexture(SDL_Renderer* renderer, const PixelImage& image, bool streaming = false);

}  // namespace engine::render
