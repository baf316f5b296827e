/*
 * Carries out a draw list on an SDL renderer: Draw maps the layout onto the target, paints bars
 * and background, then sends the commands in list order to the shape, sprite or text path. Shapes
 * become triangle meshes, while sprites and text become textures that are kept between frames and
 * tinted just before they are copied. Sprites are scaled down through a chain of reduced pictures,
 * and text passes through a layout cache and then a cache of rendered pieces. The frame counter
 * raised at the start of Draw stamps what is used, and eviction at the end relies on those stamps
 * to drop idle text. The textures belong to the renderer given at construction, so the painter has
 * to be destroyed before it.
 */
#include "platform/engine/render/Painter.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/art/Sprites.h"
#include "platform/engine/render/Fonts.h"
#include "platform/engine/render/RichText.h"
#include "platform/engine/render/TextLayout.h"

namespace engine::render {

namespace {

constexpr std::uint64_t kTextKeepFrames = 120;  // unused text textures go after this many frames
// Applies to the text textures and to the layouts separately. It is soft because entries used
// recently stay even when a cache holds more than this.
constexpr std::size_t kTextCacheSoftLimit = 192;

// Clamps before scaling, so out-of-range colours saturate instead of wrapping: 1.2 gives 255, and
// 0.5 gives 127.5, rounded to 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.f)); }

// The tint is state that stays on the texture, and cached textures are shared by many commands, so
// it has to be set again before a copy. Text is rendered white, which makes the tint its exact
// colour.
void Modulate(SDL_Texture* texture, Color c) {
    SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(texture, Byte(c.a));
}

// Draw tests this first because NaN or infinite coordinates would have no meaningful value once
// rounded to whole pixels.
bool Finite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

// Draws a texture into an unrotated target rectangle, then turns it about `pivot` (target pixels).
void Copy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, SDL_FRect dst, float rotation,
          Vec2 pivot) {
    if (rotation == 0) {
        SDL_RenderCopyF(renderer, texture, src, &dst);
        return;
    }
    // SDL wants the pivot relative to the rectangle's corner: a pivot at x 100 with dst.x 60
    // becomes 40. It also counts angles clockwise, hence the minus sign. Parts of one picture
    // given the same pivot turn together as a unit.
    const SDL_FPoint centre{pivot.x - dst.x, pivot.y - dst.y};
    SDL_RenderCopyExF(renderer, texture, src, &dst, -rotation, &centre, SDL_FLIP_NONE);
}

// Where the baseline of a run's rendered surface lies, from its top. SDL_ttf puts it at the
// face's ascent and grows the surface when glyphs reach beyond the face's height; the growth
// is at the top when the run's glyphs rise above the ascent (Devanagari vowel signs do).
int Baseline(const FontRun& run, const SDL_Surface* surface) {
    const int ascent = TTF_FontAscent(run.font);
    // Rows added beyond the face's normal height. With ascent 30, height 38 and a surface of 44
    // rows this is 6, and the loop below finds how many of them lie above the baseline.
    const int extra = surface->h - TTF_FontHeight(run.font);
    if (extra <= 0) return ascent;
    int top = ascent;
    for (std::size_t i = 0; i < run.text.size();) {
        // NextCodePoint moves i forward, which is why the loop header has no increment.
        const char32_t c = NextCodePoint(run.text, i);
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        // maxy is measured upwards from the baseline, so it compares directly with the ascent. A
        // glyph whose metrics cannot be read is left out.
        if (TTF_GlyphMetrics32(run.font, c, &minx, &maxx, &miny, &maxy, &advance) == 0) top = std::max(top, maxy);
    }
    // Continuing the example, a glyph reaching 34 puts the baseline at 34. One reporting 40 is
    // held to the 6 rows that were really added, giving 36.
    return ascent + std::clamp(top - ascent, 0, extra);
}

// The runs of a text drawn each with its face, side by side on one surface with their baselines
// on one line; baseline is set to that line's distance from the top. Null when nothing drew.
SDL_Surface* RenderRuns(const std::vector<FontRun>& runs, int& baseline) {
    // Holds a rendered run until the final loop of RenderRuns frees its surface.
    struct Piece {
        SDL_Surface* surface;
        int baseline;
    };
    std::vector<Piece> pieces;
    int width = 0, above = 0, below = 0;
    for (const FontRun& run : runs) {
        // The run is a view into a longer string with no terminator of its own, while SDL_ttf
        // needs a C string.
        const std::string text(run.text);
        SDL_Surface* s = TTF_RenderUTF8_Blended(run.font, text.c_str(), SDL_Color{255, 255, 255, 255});
        // A run that fails to render takes no width, and the remaining runs close up.
        if (!s) continue;
        const int b = Baseline(run, s);
        pieces.push_back({s, b});
        width += s->w;
        // Tracks the largest extent on either side of the baseline. Pieces with baseline 30 of 38
        // rows and 34 of 44 rows give above 34 and below 10, so the surface is 44 high and the
        // first piece starts at row 4.
        above = std::max(above, b);
        below = std::max(below, s->h - b);
    }
    SDL_Surface* out = pieces.empty()
                           ? nullptr
                           : SDL_CreateRGBSurfaceWithFormat(0, width, above + below, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) {
        // Clear white, so blending the white glyphs onto it keeps their edges white, not grey.
        SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
        int x = 0;
        for (const Piece& p : pieces) {
            SDL_SetSurfaceBlendMode(p.surface, SDL_BLENDMODE_BLEND);
            SDL_Rect at{x, above - p.baseline, p.surface->w, p.surface->h};
            SDL_BlitSurface(p.surface, nullptr, out, &at);
            // Advances by the surface's width, not by at.w, because SDL_BlitSurface writes the
            // clipped result back into that rectangle.
            x += p.surface->w;
        }
    }
    // Runs even when the joined surface could not be created, so the pieces do not leak.
    for (const Piece& p : pieces) SDL_FreeSurface(p.surface);
    baseline = above;
    return out;
}

}  // namespace

// Returns null for an empty picture or when SDL refuses, and the caller owns the result. Streaming
// access suits pictures whose pixels are replaced later. The pitch assumes tightly packed rows of
// four bytes per pixel.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, const PixelImage& image, bool streaming) {
    if (image.empty()) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                       streaming ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, image.width,
                                       image.height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, image.rgba.data(), image.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

Painter::Painter(SDL_Renderer* renderer, Sprites* sprites)
    : renderer_(renderer), registry_(sprites ? sprites : &Sprites::Instance()) {
    SDL_RendererInfo info;
    // A failed query or a reported size of 0 leaves maxTexture_ at its initial value. Otherwise
    // the smaller side is taken, because both dimensions of a picture are tested against this one
    // number.
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
        maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
}

Painter::~Painter() {
    for (auto& [name, s] : sprites_) {
        for (SDL_Texture* t : s.textures)
            if (t) SDL_DestroyTexture(t);
        if (s.masked) SDL_DestroyTexture(s.masked);
    }
    for (auto& [key, t] : texts_)
        if (t.texture) SDL_DestroyTexture(t.texture);
}

void Painter::Draw(const DrawList& list, Vec2 screenSize, SDL_Rect target, Color barColor) {
    // Advanced before anything is drawn, so that all entries touched in this pass carry the new
    // number and have age 0 when Evict runs.
    ++frame_;
    PixelMapping mapping = PixelMapping::Fit(screenSize, target.w, target.h);
    // Fit works as if the target began at (0, 0), so its position is added here. An offset of (0,
    // 100) in a target at (10, 20) becomes (10, 120).
    mapping.offset = mapping.offset + Vec2{static_cast<float>(target.x), static_cast<float>(target.y)};
    // A clip left by earlier drawing would cut the two fills below. Blending is turned off next so
    // that they replace what was there.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Byte(barColor.r), Byte(barColor.g), Byte(barColor.b), 255);
    SDL_RenderFillRect(renderer_, &target);
    const Vec2 topLeft = mapping.offset;
    const Vec2 bottomRight = mapping.offset + screenSize * mapping.scale;
    SDL_Rect screen{static_cast<int>(std::lround(topLeft.x)), static_cast<int>(std::lround(topLeft.y)), 0, 0};
    // The edges are rounded, not the size: 10.4 to 110.6 covers pixels 10 to 111, a width of 101,
    // where rounding the width alone would give 100 and miss a column.
    screen.w = static_cast<int>(std::lround(bottomRight.x)) - screen.x;
    screen.h = static_cast<int>(std::lround(bottomRight.y)) - screen.y;
    const Color clear = list.clearColor;
    SDL_SetRenderDrawColor(renderer_, Byte(clear.r), Byte(clear.g), Byte(clear.b), 255);
    SDL_RenderFillRect(renderer_, &screen);
    SDL_RenderSetClipRect(renderer_, &screen);
    // Shapes are drawn without a texture and so use the renderer's blend mode, whereas textures
    // carry their own.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Commands inside a scroll view are drawn clipped to its view (whole pixels, within the screen).
    bool clipping = false, clipEmpty = false;
    Rect clipUnits;
    for (const DrawCommand& cmd : list.commands) {
        // Skipped commands leave the clip state alone, so clipping and clipUnits still describe
        // the last command that got past these tests.
        if (!Finite(cmd.rect) || cmd.rect.w == 0 || cmd.rect.h == 0 || cmd.color.a <= 0.001f) continue;
        if (cmd.filled && cmd.fillAmount <= 0) continue;
        // The clip is recomputed only when clipping starts, ends or moves to another rectangle, so
        // a run of commands in one scroll view sets it once.
        if (cmd.clipped != clipping || (cmd.clipped && !(cmd.clip == clipUnits))) {
            clipping = cmd.clipped;
            clipUnits = cmd.clip;
            SDL_Rect r = screen;
            if (clipping) {
                // Layout y grows upwards, so the upper-left pixel corner comes from y + h and the
                // lower-right one from y.
                const Vec2 a = mapping.ToPixels({cmd.clip.x, cmd.clip.y + cmd.clip.h});
                const Vec2 b = mapping.ToPixels({cmd.clip.x + cmd.clip.w, cmd.clip.y});
                SDL_Rect c{static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)), 0, 0};
                c.w = std::max(0, static_cast<int>(std::lround(b.x)) - c.x);
                c.h = std::max(0, static_cast<int>(std::lround(b.y)) - c.y);
                // A view wholly outside the screen becomes an empty rectangle rather than an
                // undefined one.
                if (!SDL_IntersectRect(&screen, &c, &r)) r = {screen.x, screen.y, 0, 0};
            }
            clipEmpty = r.w <= 0 || r.h <= 0;
            // With an empty clip the previous one stays set in SDL. Nothing is drawn through it,
            // because clipEmpty skips commands until the clip changes.
            if (!clipEmpty) SDL_RenderSetClipRect(renderer_, &r);
        }
        if (clipEmpty) continue;
        switch (cmd.kind) {
            case DrawCommand::Kind::Shape:
                DrawShape(cmd, mapping);
                break;
            case DrawCommand::Kind::Sprite:
                DrawSprite(cmd, mapping);
                break;
            case DrawCommand::Kind::Text:
                DrawText(cmd, mapping);
                break;
        }
    }
    // Leaves the renderer unclipped for whoever draws next. Evict comes last because it may
    // destroy textures the loop was still using.
    SDL_RenderSetClipRect(renderer_, nullptr);
    Evict();
}

void Painter::DrawShape(const DrawCommand& cmd, const PixelMapping& mapping) {
    // The mesh is a member so its storage is reused between shapes. It holds one shape at a time,
    // which is why clipping can start at index 0.
    mesh_.Clear();
    const Placement at = Placement::Of(cmd.rect, cmd.rotation, mapping);
    AppendShape(mesh_, cmd, at, mapping.scale);
    if (cmd.filled) ClipToFill(mesh_, 0, at, cmd.fillMethod, cmd.fillAmount);
    DrawMesh(mesh_, nullptr);
}

// Converts to SDL's vertex format in a reused buffer. The indices pass through unchanged, so the
// vertex order has to be kept. A null texture means plain vertex colours.
void Painter::DrawMesh(const Mesh& mesh, SDL_Texture* texture) {
    if (mesh.empty()) return;
    vertices_.resize(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vertex& v = mesh.vertices[i];
        vertices_[i] = {
            {v.pos.x, v.pos.y}, {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)}, {v.uv.x, v.uv.y}};
    }
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()), mesh.indices.data(),
                       static_cast<int>(mesh.indices.size()));
}

// Finds or creates the cache entry for a sprite. The registry is asked on each call, so replacing
// or removing a picture takes effect at the next draw. Returns null when there is no usable
// picture.
Painter::SpriteTextures* Painter::Sprite(const std::string& name) {
    std::shared_ptr<const PixelImage> image = registry_->Get(name);
    auto it = sprites_.find(name);
    if (!image || image->empty()) {
        // The name is remembered so that a sprite drawn frame after frame is reported once instead
        // of flooding the log.
        if (!missing_.contains(name)) {
            missing_.insert(name);
            Log::Warning("draw: no sprite \"" + name + "\"");
        }
        // The picture has gone from the registry, so its textures and reduced levels go too.
        if (it != sprites_.end()) {
            for (SDL_Texture* t : it->second.textures)
                if (t) SDL_DestroyTexture(t);
            if (it->second.masked) SDL_DestroyTexture(it->second.masked);
            sprites_.erase(it);
        }
        return nullptr;
    }
    // Compares the picture's identity, not its pixels. The entry shares ownership of its source,
    // so a new picture cannot turn up at the old one's address and pass for it.
    if (it != sprites_.end() && it->second.source != image) {
        // Registered anew: the old textures are stale.
        for (SDL_Texture* t : it->second.textures)
            if (t) SDL_DestroyTexture(t);
        if (it->second.masked) SDL_DestroyTexture(it->second.masked);
        sprites_.erase(it);
        it = sprites_.end();
    }
    if (it == sprites_.end()) {
        it = sprites_.emplace(name, SpriteTextures{}).first;
        it->second.source = std::move(image);
    }
    it->second.lastUsed = frame_;
    return &it->second;
}

// Level 0 is the source, and each further level is made from the one before it on first request.
// Asking for level 2 first adds the placeholder, then a reduction of the source, then a reduction
// of that.
const PixelImage& Painter::Level(SpriteTextures& s, int level) {
    if (level == 0) return *s.source;
    if (s.levels.empty()) s.levels.emplace_back();  // slot 0 stands for the source
    while (static_cast<int>(s.levels.size()) <= level)
        s.levels.push_back(Downsample(s.levels.size() == 1 ? *s.source : s.levels.back()));
    return s.levels[level];
}

SDL_Texture* Painter::LevelTexture(SpriteTextures& s, int level) {
    if (static_cast<int>(s.textures.size()) <= level) s.textures.resize(level + 1, nullptr);
    // Uploaded when first drawn. A failed creation leaves the slot null, so the next draw tries
    // again.
    if (!s.textures[level]) s.textures[level] = MakeTexture(renderer_, Level(s, level));
    return s.textures[level];
}

// Keeps one masked picture per sprite, remade when the level or amount changes. The fill method is
// not compared, so callers must come here for radial fills only, as DrawSprite does.
SDL_Texture* Painter::MaskedTexture(SpriteTextures& s, int level, const DrawCommand& cmd) {
    const PixelImage& image = Level(s, level);
    if (s.masked && s.maskedLevel == level && std::fabs(s.maskedAmount - cmd.fillAmount) < 1e-4f) return s.masked;
    // Another level has other dimensions, so the texture cannot be updated in place. A change of
    // amount alone reuses it.
    if (s.masked && s.maskedLevel != level) {
        SDL_DestroyTexture(s.masked);
        s.masked = nullptr;
    }
    // The wedge is cut out of a copy of the picture with a soft edge, so it stays smooth in
    // every renderer (software triangles would sample without filtering).
    PixelImage cut = image;
    const Vec2 half{image.width / 2.f, image.height / 2.f};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Takes the pixel's centre and flips y to point up. In a 4 by 4 picture, pixel (0, 0)
            // becomes (-1.5, 1.5), the upper-left.
            const Vec2 local{x + 0.5f - half.x, half.y - (y + 0.5f)};
            const float cover = FillCoverage(local, half, cmd.fillMethod, cmd.fillAmount, 1.f);
            std::uint8_t* p = cut.At(x, y);
            // Only alpha is scaled: 200 at half coverage becomes 100, and the colour stays as it
            // was.
            p[3] = static_cast<std::uint8_t>(std::lround(p[3] * cover));
        }
    }
    if (!s.masked)
        s.masked = MakeTexture(renderer_, cut, true);
    else
        SDL_UpdateTexture(s.masked, nullptr, cut.rgba.data(), cut.width * 4);
    s.maskedLevel = level;
    s.maskedAmount = cmd.fillAmount;
    return s.masked;
}

void Painter::DrawSprite(const DrawCommand& cmd, const PixelMapping& mapping) {
    SpriteTextures* s = Sprite(cmd.sprite);
    if (!s) return;
    const PixelImage& source = *s->source;
    Placement at = Placement::Of(cmd.rect, cmd.rotation, mapping);
    if (cmd.preserveAspect) at = at.Fitted(static_cast<float>(source.width) / static_cast<float>(source.height));
    if (at.half.x <= 0 || at.half.y <= 0) return;
    // An amount of 1 or more counts as the whole picture. Amounts of 0 or less were already
    // dropped in Draw.
    const bool partial = cmd.filled && cmd.fillAmount < 1;
    // Borders apply only to a whole picture stretched to its rectangle. Keeping the aspect or
    // filling partly uses the plain paths below.
    if (!cmd.preserveAspect && !partial) {
        const SpriteBorder b = registry_->Border(cmd.sprite);
        if (!b.empty()) {
            DrawSliced(*s, cmd, at, b.left, b.bottom, b.right, b.top);
            return;
        }
    }
    // The smallest level still at least as large as the drawn size (and within texture limits).
    int level = 0;
    auto fitsLimit = [this](const PixelImage& i) { return i.width <= maxTexture_ && i.height <= maxTexture_; };
    while (true) {
        const PixelImage& cur = Level(*s, level);
        if (cur.width <= 1 || cur.height <= 1) break;
        const PixelImage& next = Level(*s, level + 1);
        // For a picture 256 wide drawn 60 wide, the widths run 128, 64, 32. Since 64 is enough and
        // 32 is not, level 2 is taken, provided the height agrees.
        const bool nextBigEnough = next.width >= 2 * at.half.x && next.height >= 2 * at.half.y;
        // A picture too large for a texture keeps shrinking even below the drawn size, because a
        // softer picture is better than none.
        if (!nextBigEnough && fitsLimit(cur)) break;
        ++level;
    }
    SDL_FRect dst{at.centre.x - at.half.x, at.centre.y - at.half.y, 2 * at.half.x, 2 * at.half.y};
    if (partial && cmd.fillMethod == FillMethod::Radial360) {
        SDL_Texture* t = MaskedTexture(*s, level, cmd);
        if (!t) return;
        Modulate(t, cmd.color);
        Copy(renderer_, t, nullptr, dst, cmd.rotation, at.centre);
        return;
    }
    SDL_Texture* t = LevelTexture(*s, level);
    if (!t) return;
    Modulate(t, cmd.color);
    if (!partial) {
        Copy(renderer_, t, nullptr, dst, cmd.rotation, at.centre);
        return;
    }
    // Horizontal and vertical fills crop the picture exactly: a whole number of its pixels.
    const PixelImage& img = Level(*s, level);
    SDL_Rect src{0, 0, img.width, img.height};
    if (cmd.fillMethod == FillMethod::Horizontal) {
        // With 64 columns and an amount of 0.3, 19 are kept. The target shrinks by the same 19/64,
        // not by 0.3, so the picture is not stretched.
        src.w = std::clamp(static_cast<int>(std::lround(img.width * cmd.fillAmount)), 0, img.width);
        dst.w = dst.w * src.w / img.width;
    } else {
        src.h = std::clamp(static_cast<int>(std::lround(img.height * cmd.fillAmount)), 0, img.height);
        // Keeps the bottom rows. With 64 rows and an amount of 0.25, rows 48 to 63 remain, and a
        // target 100 high moves down by 75 and becomes 25 high.
        src.y = img.height - src.h;
        const float h = dst.h * src.h / img.height;
        dst.y += dst.h - h;
        dst.h = h;
    }
    if (src.w <= 0 || src.h <= 0) return;
    // The pivot is still the centre of the whole picture, so a cropped part stays in place when
    // rotated.
    Copy(renderer_, t, &src, dst, cmd.rotation, at.centre);
}

// Draws the picture as a 3 by 3 grid: corners keep their proportions, edges stretch along one axis
// and the centre along both. Borders are given in source pixels.
void Painter::DrawSliced(SpriteTextures& s, const DrawCommand& cmd, const Placement& at, int left, int bottom,
                         int right, int top) {
    const PixelImage& source = *s.source;
    // Limits opposite borders so that a middle remains: at a width of 10 each side gets at most 4,
    // leaving 2 columns.
    left = std::clamp(left, 0, source.width / 2 - 1);
    right = std::clamp(right, 0, source.width / 2 - 1);
    top = std::clamp(top, 0, source.height / 2 - 1);
    bottom = std::clamp(bottom, 0, source.height / 2 - 1);
    const float w = 2 * at.half.x, h = 2 * at.half.y;
    // One scale for all corners: as large as the picture's own, shrunk when the target is too
    // small to hold two corners side by side.
    const float k = std::min({1.f, w / static_cast<float>(left + right + 1), h / static_cast<float>(top + bottom + 1)});
    int level = 0;
    // Goes down a level while that level still has at least the detail the corners are drawn with.
    // At k = 0.3, level 1 passes (0.6) and level 2 does not (1.2).
    while (static_cast<float>(1 << (level + 1)) * k <= 1.f && Level(s, level + 1).width > 2 &&
           Level(s, level + 1).height > 2)
        ++level;
    const PixelImage& img = Level(s, level);
    SDL_Texture* t = LevelTexture(s, level);
    if (!t) return;
    Modulate(t, cmd.color);
    const float f = static_cast<float>(img.width) / static_cast<float>(source.width);
    // Cut positions on the chosen level. A source 64 wide with borders of 16, read from a level 32
    // wide, is cut at 0, 8, 24 and 32.
    int sx[4] = {0, static_cast<int>(std::lround(left * f)), img.width - static_cast<int>(std::lround(right * f)),
                 img.width};
    int sy[4] = {0, static_cast<int>(std::lround(top * f)), img.height - static_cast<int>(std::lround(bottom * f)),
                 img.height};
    // On a smaller level the middle of the picture can round away to nothing while the target
    // still has a middle; it then takes the one row (column) where the borders meet, so no gap
    // (a seam of what lies behind) opens between the borders.
    auto keepMiddle = [](int* v, int size) {
        if (v[2] > v[1]) return;
        // Cuts that meet at 3 in a size of 5 become 3 and 4. If they meet at the far edge, 5, they
        // become 4 and 5, so the strip stays inside the picture.
        v[2] = std::min(size, v[1] + 1);
        v[1] = v[2] - 1;
    };
    keepMiddle(sx, img.width);
    keepMiddle(sy, img.height);
    const float x0 = at.centre.x - at.half.x, y0 = at.centre.y - at.half.y;
    float dx[4] = {x0, x0 + left * k, x0 + w - right * k, x0 + w};
    float dy[4] = {y0, y0 + top * k, y0 + h - bottom * k, y0 + h};
    if (cmd.rotation == 0) {
        // Whole pixels, so that neighbouring pieces neither overlap nor leave gaps.
        for (float& v : dx) v = std::round(v);
        for (float& v : dy) v = std::round(v);
    }
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const SDL_Rect src{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
            const SDL_FRect dst{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
            // A border of zero gives an empty column or row, which is skipped.
            if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) continue;
            Copy(renderer_, t, &src, dst, cmd.rotation, at.centre);
        }
    }
}

// Returns the cached texture for one piece of text, rendering it on first use. Failures are cached
// as well, with a null texture, so text that cannot be rendered is not tried again each frame.
Painter::TextTexture* Painter::Text(const std::string& text, int pixelSize, bool bold, bool italic) {
    TextKey key{text, pixelSize, bold, italic};
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    TextTexture entry;
    entry.lastUsed = frame_;
    const Fonts& fonts = Fonts::Instance();
    const std::vector<FontRun> runs = fonts.Runs(text, pixelSize, bold, italic);
    SDL_Surface* surface = nullptr;
    int baseline = 0;
    if (runs.size() == 1) {
        // One face for the whole text (the usual case): rendered as it is, no copies.
        surface = TTF_RenderUTF8_Blended(runs[0].font, text.c_str(), SDL_Color{255, 255, 255, 255});
        // The baseline is measured only for the fallback face. Text wholly in the main face is
        // taken to sit at its ascent.
        if (surface) baseline = runs[0].fallback ? Baseline(runs[0], surface) : TTF_FontAscent(runs[0].font);
    } else if (runs.size() > 1) {
        surface = RenderRuns(runs, baseline);
    }
    if (surface) {
        entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        entry.w = surface->w;
        entry.h = surface->h;
        // Shift that puts the baseline where the layout expects it. An expected ascent of 30 and a
        // rendered baseline of 34 give -4, so the texture is drawn 4 pixels higher.
        entry.dy = static_cast<int>(std::lround(fonts.Ascent(pixelSize, bold, italic))) - baseline;
        SDL_FreeSurface(surface);
        if (entry.texture) {
            SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);  // smooth when rotated
        }
    }
    auto& stored = texts_[std::move(key)] = entry;
    return stored.texture ? &stored : nullptr;
}

void Painter::DrawText(const DrawCommand& cmd, const PixelMapping& mapping) {
    if (cmd.text.empty()) return;
    const Placement at = Placement::Of(cmd.rect, cmd.rotation, mapping);
    // Whole sixteenths make the key immune to tiny float differences: 12.03 and 12.0 both become
    // 192 and share a layout.
    auto sixteenths = [](float v) { return static_cast<int>(std::lround(v * 16)); };
    // Colour is part of the key because the placed pieces carry it. Alpha is left out.
    const std::uint32_t rgb =
        (std::uint32_t{Byte(cmd.color.r)} << 16) | (std::uint32_t{Byte(cmd.color.g)} << 8) | Byte(cmd.color.b);
    LayoutKey key{cmd.text,
                  cmd.rich,
                  sixteenths(cmd.fontSize),
                  sixteenths(2 * at.half.x),
                  sixteenths(2 * at.half.y),
                  sixteenths(mapping.scale),
                  cmd.fontStyle,
                  cmd.alignment,
                  cmd.wrap,
                  cmd.shrinkToFit,
                  rgb};
    auto found = layouts_.find(key);
    if (found == layouts_.end()) {
        // Laid out at full opacity; the command's alpha is applied when drawing, so fading text
        // keeps its layout.
        const TextStyle base{
            cmd.fontStyle == FontStyle::Bold, false, {cmd.color.r, cmd.color.g, cmd.color.b, 1}, cmd.fontSize};
        std::vector<TextRun> runs;
        if (cmd.rich)
            runs = ParseRichText(cmd.text, base);
        else
            runs.push_back({cmd.text, base});
        TextBox box;
        box.size = {2 * at.half.x, 2 * at.half.y};
        box.pixelsPerUnit = mapping.scale;
        box.alignment = cmd.alignment;
        box.wrap = cmd.wrap;
        box.shrinkToFit = cmd.shrinkToFit;
        found = layouts_.emplace(std::move(key), CachedLayout{LayoutText(runs, box, Fonts::Instance()), 0}).first;
    }
    found->second.lastUsed = frame_;
    const TextBlock& block = found->second.block;
    const Vec2 corner = at.centre - at.half;
    for (const PlacedText& piece : block.pieces) {
        // Pieces made only of spaces show nothing, so no texture is made for them.
        if (piece.text.find_first_not_of(' ') == std::string::npos) continue;
        TextTexture* t = Text(piece.text, piece.pixelSize, piece.style.bold, piece.style.italic);
        if (!t) continue;
        const Color c = piece.style.color;
        // Alpha from the piece's own style multiplies with the command's: 0.5 in a command at 0.5
        // draws at 0.25.
        Modulate(t->texture, {c.r, c.g, c.b, c.a * cmd.color.a});
        SDL_FRect dst{corner.x + piece.x, corner.y + piece.y + static_cast<float>(t->dy), static_cast<float>(t->w),
                      static_cast<float>(t->h)};
        if (cmd.rotation == 0) {
            // Glyphs are drawn at their own pixel size: whole pixels keep them crisp.
            dst.x = std::round(dst.x);
            dst.y = std::round(dst.y);
        }
        // All pieces turn about the centre of the box, so rotated text keeps its layout.
        Copy(renderer_, t->texture, nullptr, dst, cmd.rotation, at.centre);
    }
}

void Painter::Evict() {
    if (texts_.size() > kTextCacheSoftLimit) {
        for (auto it = texts_.begin(); it != texts_.end();) {
            // An entry last used in frame 100 survives through frame 220 and goes in frame 221, if
            // the cache is over its limit then.
            if (frame_ - it->second.lastUsed > kTextKeepFrames) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = texts_.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (layouts_.size() > kTextCacheSoftLimit) {
        // Layouts own no SDL textures, so erasing them is enough. A dropped one is laid out again
        // when needed.
        std::erase_if(layouts_, [this](const auto& entry) { return frame_ - entry.second.lastUsed > kTextKeepFrames; });
    }
}

}  // namespace engine::render
