#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/engine/Render.h"
#include "platform/engine/art/PixelImage.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace engine::render {

class Painter;

// An offscreen picture drawn by SDL's software renderer with the same painter as the window.
// Needs no display and no SDL video subsystem.
class SoftwareTarget {
  public:
    SoftwareTarget();
    ~SoftwareTarget();
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;

    // Draws the list into a picture of width x height pixels (the screen fitted and centred).
    // False with a reason when SDL cannot make the surface or renderer.
    bool Render(const DrawList& list, Vec2 screenSize, int width, int height, std::string* error);
    // The last picture drawn (empty before the first Render).
    PixelImage Pixels() const;
    bool SavePng(const std::string& path, std::string* error) const;

  private:
    void Release();
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Painter> painter_;
};

// Renders the list at the screen's own size (one pixel per layout unit) and writes a PNG.
// Uses one shared software target, so textures stay cached between screenshots.
bool WriteDrawListPng(const DrawList& list, Vec2 screenSize, const std::string& path, std::string* error);

// A back end without a window: each presented frame is drawn in software and kept, so that
// tests and headless runs can read it back.
class SoftwareRenderer : public Renderer {
  public:
    // `pixelsPerUnit` sets the size of the kept frame relative to the screen.
    explicit SoftwareRenderer(float pixelsPerUnit = 1) : pixelsPerUnit_(pixelsPerUnit) {}
    void Present(const DrawList& list, Vec2 screenSize) override;
    bool WritePng(const DrawList& list, Vec2 screenSize, const std::string& path, std::string* error) override;
    // The last presented frame.
    PixelImage LastFrame() const { return target_.Pixels(); }
    int framesPresented() const { return frames_; }

  private:
    float pixelsPerUnit_;
    SoftwareTarget target_;
    int frames_ = 0;
};

}  // namespace engine::render
