#include "platform/engine/render/Fonts.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

#if LUDO_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include "platform/engine/Log.h"
#include "platform/engine/Utf8.h"

namespace engine::render {

namespace {

// The folders searched before the system's fonts (the app's own font files, e.g. an installation's
// share/<app>/fonts); set before the first text is drawn.
std::vector<std::string>& FontFolders() {
    static std::vector<std::string> folders;
    return folders;
}

// Where systems without fontconfig keep the faces.
constexpr const char* kSystemFontDirectories[] = {
    "/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/", "/usr/share/fonts/TTF/",
    "/usr/share/fonts/truetype/lohit-devanagari/", "/usr/share/fonts/lohit-devanagari/"};

#if LUDO_HAVE_FONTCONFIG
// The file fontconfig names for a family and style, when its best match is that very family
// (fontconfig always answers with something; a stand-in face would change every text's metrics).
std::string FontconfigFile(const char* family, bool bold, bool italic) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // Destroyed at exit, so that the process hands fontconfig's tables back.
    static const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> owned(FcInitLoadConfigAndFonts(),
                                                                              &FcConfigDestroy);
    FcConfig* config = owned.get();
    if (!config) return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string path;
    if (match) {
        FcChar8* file = nullptr;
        FcChar8* matchedFamily = nullptr;
        int weight = 0, slant = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
            std::string_view(reinterpret_cast<const char*>(matchedFamily)) == family &&
            FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch &&
            FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch && (weight >= FC_WEIGHT_BOLD) == bold &&
            (slant != FC_SLANT_ROMAN) == italic)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}
#endif

// The first of the named files in the app's folders, then the file fontconfig names for the face,
// then the first in the usual system folders.
std::string FindFace(const std::vector<const char*>& names, [[maybe_unused]] const char* family,
                     [[maybe_unused]] bool bold, [[maybe_unused]] bool italic) {
    std::error_code ec;
    for (const char* name : names) {
        for (const std::string& dir : FontFolders()) {
            const std::filesystem::path path = std::filesystem::path(dir) / name;
            if (std::filesystem::is_regular_file(path, ec)) return path.string();
        }
    }
#if LUDO_HAVE_FONTCONFIG
    if (std::string path = FontconfigFile(family, bold, italic); !path.empty()) return path;
#endif
    for (const char* name : names) {
        for (const char* dir : kSystemFontDirectories) {
            std::string path = std::string(dir) + name;
            if (std::filesystem::is_regular_file(path, ec)) return path;
        }
    }
    return {};
}

// Called with the Fonts mutex held; each face is looked for once.
std::string FontFile(bool bold, bool italic) {
    static std::map<std::pair<bool, bool>, std::string> found;
    if (auto it = found.find({bold, italic}); it != found.end()) return it->second;
    // Closest face first: the oblique faces stand in for italics when present.
    std::vector<const char*> names;
    if (bold && italic) names.push_back("DejaVuSans-BoldOblique.ttf");
    if (italic && !bold) names.push_back("DejaVuSans-Oblique.ttf");
    if (bold) names.push_back("DejaVuSans-Bold.ttf");
    names.push_back("DejaVuSans.ttf");
    std::string path = FindFace(names, "DejaVu Sans", bold, italic);
    // A missing styled face falls back to the regular one, as the file list above does.
    if (path.empty() && (bold || italic)) path = FindFace({"DejaVuSans.ttf"}, "DejaVu Sans", false, false);
    if (!path.empty()) Log::Debug("text: face " + path);
    found[{bold, italic}] = path;
    return path;
}

std::string FallbackFile() {
    static const std::string path = [] {
        std::string p = FindFace({"Lohit-Devanagari.ttf"}, "Lohit Devanagari", false, false);
        if (!p.empty()) Log::Debug("text: fallback face " + p);
        return p;
    }();
    return path;
}

bool AllAscii(std::string_view s) {
    // The cast matters where char is signed: a byte of 0x80 or more would be negative there and
    // pass the comparison.
    return std::all_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

}  // namespace

char32_t NextCodePoint(std::string_view s, std::size_t& i) { return utf8::Next(s, i); }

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

void Fonts::SetFontFolders(std::vector<std::string> folders) { FontFolders() = std::move(folders); }

Fonts& Fonts::Instance() {
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race for it.
    static Fonts fonts;
    return fonts;
}

Fonts::Fonts() {
    // An SDL_ttf that is already running is used as it is. ready_ is not written after this, so
    // the getters can read it before taking the lock.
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
    // Clamped before the key is made, so requests for 600 and 512 share one cache entry.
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
    // A failure is cached as null too, so the disk is not searched again for that size and style
    // on later calls.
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
        // The style is set on the cached font itself, which is why bold is part of the key: one
        // shared font would turn regular text bold as well.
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
    // This may be null; useFallback then stays false and every code point goes to the primary
    // face.
    TTF_Font* fallback = Fallback(pixelSize, bold);
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t start = i;
        const char32_t c = NextCodePoint(utf8, i);
        bool useFallback = false;
        // A mark takes the face of the run before it without a glyph look-up. At the very start of
        // the text there is no such run, so the mark is looked up like a letter.
        if (!runs.empty() && JoinsPrevious(c))
            useFallback = runs.back().fallback;
        else if (!TTF_GlyphIsProvided32(primary, c))
            useFallback = fallback && TTF_GlyphIsProvided32(fallback, c);
        if (!runs.empty() && runs.back().fallback == useFallback) {
            const FontRun& last = runs.back();
            // Runs touch each other with no gap, so lengthening the last view by i - start bytes
            // takes in exactly the new code point. The views point into the caller's string, which
            // has to outlive them.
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
        // SDL_ttf wants a terminated string and a view into the middle of the text has no
        // terminator, hence the copy. A run that cannot be measured adds nothing.
        const std::string text(run.text);
        if (TTF_SizeUTF8(run.font, text.c_str(), &w, &h) == 0) total += static_cast<float>(w);
    }
    return total;
}

float Fonts::Ascent(int pixelSize, bool bold, bool italic) const {
    TTF_Font* font = Get(pixelSize, bold, italic);
    // Without a font a rough share of the size stands in, so layout still gets usable numbers:
    // size 20 gives an ascent of 16 and, in LineHeight, a height of 24.
    return font ? static_cast<float>(TTF_FontAscent(font)) : pixelSize * 0.8f;
}

float Fonts::LineHeight(int pixelSize, bool bold, bool italic) const {
    TTF_Font* font = Get(pixelSize, bold, italic);
    return font ? static_cast<float>(TTF_FontHeight(font)) : pixelSize * 1.2f;
}

}  // namespace engine::render
