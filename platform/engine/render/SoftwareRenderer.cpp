/*
 * Draws display lists without a window by running Painter on an SDL software renderer whose output
 * is a surface in memory. Render sizes the surface and draws into it; Pixels and SavePng then read
 * that same surface. WriteDrawListPng does both steps on one static target under a lock, while
 * SoftwareRenderer keeps a target of its own so the last frame can be read back.
 */
#include "platform/engine/render/SoftwareRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>

#include "platform/engine/render/Painter.h"

namespace engine::render {

SoftwareTarget::SoftwareTarget() = default;

SoftwareTarget::~SoftwareTarget() { Release(); }

// The renderer draws into the surface, so it has to go before the surface is freed. Null pointers
// are skipped, which lets this run after a half-finished Render.
void SoftwareTarget::Release() {
    painter_.reset();  // its textures belong to the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
}

bool SoftwareTarget::Render(const DrawList& list, Vec2 screenSize, int width, int height, std::string* error) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        if (error) *error = "bad picture size " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    // A target of the same size is kept, and the painter with it. Another size rebuilds surface,
    // renderer and painter, since the renderer is bound to its surface.
    if (!surface_ || surface_->w != width || surface_->h != height) {
        Release();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface_) {
            if (error) *error = std::string("cannot make a surface: ") + SDL_GetError();
            return false;
        }
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_) {
            if (error) *error = std::string("cannot make a software renderer: ") + SDL_GetError();
            Release();
            return false;
        }
        painter_ = std::make_unique<Painter>(renderer_);
    }
    painter_->Draw(list, screenSize, SDL_Rect{0, 0, width, height});
    // Flushes drawing that SDL may still have queued, so the surface is complete when it is read.
    SDL_RenderPresent(renderer_);
    return true;
}

PixelImage SoftwareTarget::Pixels() const {
    if (!surface_) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return {};
    PixelImage image(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // Rows are copied one by one because the surface's pitch can be larger than width times 4.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.At(0, y), static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

bool SoftwareTarget::SavePng(const std::string& path, std::string* error) const {
    if (!surface_) {
        if (error) *error = "nothing drawn yet";
        return false;
    }
    if (IMG_SavePNG(surface_, path.c_str()) != 0) {
        if (error) *error = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

bool WriteDrawListPng(const DrawList& list, Vec2 screenSize, const std::string& path, std::string* error) {
    static std::mutex mutex;
    static SoftwareTarget target;
    // Held over both drawing and saving, so another thread cannot redraw the shared target before
    // the file is written.
    std::lock_guard lock(mutex);
    const int w = static_cast<int>(std::lround(screenSize.x)), h = static_cast<int>(std::lround(screenSize.y));
    return target.Render(list, screenSize, w, h, error) && target.SavePng(path, error);
}

void SoftwareRenderer::Present(const DrawList& list, Vec2 screenSize) {
    const int w = static_cast<int>(std::lround(screenSize.x * pixelsPerUnit_));
    const int h = static_cast<int>(std::lround(screenSize.y * pixelsPerUnit_));
    // A frame that fails to draw is not counted.
    if (target_.Render(list, screenSize, w, h, nullptr)) ++frames_;
}

bool SoftwareRenderer::WritePng(const DrawList& list, Vec2 screenSize, const std::string& path, std::string* error) {
    return WriteDrawListPng(list, screenSize, path, error);
}

}  // namespace engine::render
