#include "platform/engine/render/Fonts.h"

#include <algorithm>
#include <filesystem>

#include "platform/engine/Log.h"

namespace engine::render {

namespace {

constexpr const char* kFontDirectories[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/",
                                            "/usr/share/fonts/TTF/"};

std::string FontFile(bool bold, bool italic) {
    // Closest face first: the oblique faces stand in for italics when present.
    std::vector<const char*> names;
    if (bold && italic) names.push_back("DejaVuSans-BoldOblique.ttf");
    if (italic && !bold) names.push_back("DejaVuSans-Oblique.ttf");
    if (bold) names.push_back("DejaVuSans-Bold.ttf");
    names.push_back("DejaVuSans.ttf");
    for (const char* name : names) {
        for (const char* dir : kFontDirectories) {
            std::string path = std::string(dir) + name;
            std::error_code ec;
            if (std::filesystem::exists(path, ec)) return path;
        }
    }
    return {};
}

}  // namespace

Fonts& Fonts::Instance() {
    static Fonts fonts;
    return fonts;
}

Fonts::Fonts() {
    ready_ = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!ready_) Log::Error(std::string("text: SDL_ttf failed to start: ") + TTF_GetError());
}

Fonts::~Fonts() {
    // The fonts live as long as the process; closing them at exit could run after SDL_ttf quit.
}

TTF_Font* Fonts::Get(int pixelSize, bool bold, bool italic) const {
    if (!ready_) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 512);
    std::lock_guard lock(mutex_);
    const auto key = std::make_tuple(pixelSize, bold, italic);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::string path = FontFile(bold, italic);
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixelSize);
    if (!font && !warned_) {
        warned_ = true;
        Log::Error("text: no DejaVu font could be opened" + (path.empty() ? std::string() : ": " + path) + " " +
                   TTF_GetError());
    }
    if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts_[key] = font;
    return font;
}

float Fonts::Width(std::string_view utf8, int pixelSize, bool bold, bool italic) const {
    TTF_Font* font = Get(pixelSize, bold, italic);
    if (!font || utf8.empty()) return 0;
    int w = 0, h = 0;
    const std::string text(utf8);
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

float Fonts::Ascent(int pixelSize, bool bold, bool italic) const {
    TTF_Font* font = Get(pixelSize, bold, italic);
    return font ? static_cast<float>(TTF_FontAscent(font)) : pixelSize * 0.8f;
}

float Fonts::LineHeight(int pixelSize, bool bold, bool italic) const {
    TTF_Font* font = Get(pixelSize, bold, italic);
    return font ? static_cast<float>(TTF_FontHeight(font)) : pixelSize * 1.2f;
}

}  // namespace engine::render
