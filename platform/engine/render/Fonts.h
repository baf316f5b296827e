#pragma once

#include <SDL_ttf.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/engine/render/TextLayout.h"

namespace engine::render {

// The DejaVu fonts, opened once per pixel size and style and shared by every back end (fonts
// are not tied to a renderer). Missing glyphs draw as the font's empty box.
class Fonts : public TextMeasurer {
  public:
    static Fonts& Instance();
    ~Fonts() override;

    // The font at a pixel size (clamped to 1..512); null when no font file could be opened (the
    // reason is logged once).
    TTF_Font* Get(int pixelSize, bool bold, bool italic) const;

    float Width(std::string_view utf8, int pixelSize, bool bold, bool italic) const override;
    float Ascent(int pixelSize, bool bold, bool italic) const override;
    float LineHeight(int pixelSize, bool bold, bool italic) const override;

  private:
    Fonts();
    mutable std::mutex mutex_;
    mutable std::map<std::tuple<int, bool, bool>, TTF_Font*> fonts_;
    mutable bool warned_ = false;
    bool ready_ = false;
};

}  // namespace engine::render
