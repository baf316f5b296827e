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

constexpr const char* kFallbackFiles[] = {"/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf",
                                          "/usr/share/fonts/lohit-devanagari/Lohit-Devanagari.ttf",
                                          "/usr/share/fonts/TTF/Lohit-Devanagari.ttf"};

std::string FallbackFile() {
    for (const char* path : kFallbackFiles) {
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) return path;
    }
    return {};
}

bool AllAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

}  // namespace

char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
        ++i;
        return b;
    }
    if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        c = b & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (static_cast<std::size_t>(extra) >= s.size() - i) {  // cut short at the end
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (next & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

bool JoinsPrevious(char32_t c) {
    // Devanagari signs: candrabindu, anusvara, visarga; vowel signs, nukta, virama; stress
    // marks and the vocalic vowel signs.
    if ((c >= 0x0900 && c <= 0x0903) || (c >= 0x093A && c <= 0x093C) || (c >= 0x093E && c <= 0x094F) ||
        (c >= 0x0951 && c <= 0x0957) || (c >= 0x0962 && c <= 0x0963))
        return true;
    if (c >= 0x1CD0 && c <= 0x1CFF) return true;  // Vedic extensions
    if (c >= 0xA8E0 && c <= 0xA8F1) return true;  // Devanagari extended combining digits and marks
    if (c >= 0x0300 && c <= 0x036F) return true;  // combining diacritical marks
    if ((c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
        (c >= 0xFE20 && c <= 0xFE2F))
        return true;                              // the other combining mark blocks
    if (c >= 0xFE00 && c <= 0xFE0F) return true;  // variation selectors
    return c == 0x200C || c == 0x200D;            // zero width non-joiner and joiner
}

Fonts& Fonts::Instance() {
    static Fonts fonts;
    return fonts;
}

Fonts::Fonts() {
    ready_ = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!ready_) Log::Error(std::string("text: SDL_ttf failed to start: ") + TTF_GetError());
}

Fonts::~Fonts() {
    // The fonts live as long as the process. At its end they are closed while SDL_ttf still runs; after
    // it quit they are gone with it and must not be touched.
    if (TTF_WasInit() <= 0) return;
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    for (auto& [key, font] : fallbacks_)
        if (font) TTF_CloseFont(font);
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

TTF_Font* Fonts::Fallback(int pixelSize, bool bold) const {
    if (!ready_) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 512);
    std::lock_guard lock(mutex_);
    const auto key = std::make_pair(pixelSize, bold);
    if (auto it = fallbacks_.find(key); it != fallbacks_.end()) return it->second;
    const std::string path = FallbackFile();
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixelSize);
    if (!font && !warnedFallback_) {
        warnedFallback_ = true;
        Log::Warning("text: no Devanagari font could be opened" + (path.empty() ? std::string() : ": " + path) +
                     "; Hindi letters draw as boxes");
    }
    if (font) {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        if (bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        // Shaped as Devanagari so that conjuncts form and vowel signs sit where they belong
        // (fails harmlessly when SDL_ttf is built without HarfBuzz).
        TTF_SetFontScriptName(font, "Deva");
        TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
    }
    fallbacks_[key] = font;
    return font;
}

std::vector<FontRun> Fonts::Runs(std::string_view utf8, int pixelSize, bool bold, bool italic) const {
    std::vector<FontRun> runs;
    TTF_Font* primary = Get(pixelSize, bold, italic);
    if (!primary || utf8.empty()) return runs;
    // DejaVu has every printable ASCII character: such text needs no look-ups.
    if (AllAscii(utf8)) {
        runs.push_back({utf8, primary, false});
        return runs;
    }
    TTF_Font* fallback = Fallback(pixelSize, bold);
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t start = i;
        const char32_t c = NextCodePoint(utf8, i);
        bool useFallback = false;
        if (!runs.empty() && JoinsPrevious(c))
            useFallback = runs.back().fallback;
        else if (!TTF_GlyphIsProvided32(primary, c))
            useFallback = fallback && TTF_GlyphIsProvided32(fallback, c);
        if (!runs.empty() && runs.back().fallback == useFallback) {
            const FontRun& last = runs.back();
            runs.back().text =
                utf8.substr(static_cast<std::size_t>(last.text.data() - utf8.data()), last.text.size() + (i - start));
        } else {
            runs.push_back({utf8.substr(start, i - start), useFallback ? fallback : primary, useFallback});
        }
    }
    return runs;
}

float Fonts::Width(std::string_view utf8, int pixelSize, bool bold, bool italic) const {
    float total = 0;
    for (const FontRun& run : Runs(utf8, pixelSize, bold, italic)) {
        int w = 0, h = 0;
        const std::string text(run.text);
        if (TTF_SizeUTF8(run.font, text.c_str(), &w, &h) == 0) total += static_cast<float>(w);
    }
    return total;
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
