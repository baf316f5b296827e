#pragma once

#include <SDL_ttf.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/render/TextLayout.h"

namespace engine::render {

// A stretch of a string drawn with one face.
struct FontRun {
    std::string_view text;     // a view into the split string
    TTF_Font* font = nullptr;  // never null in runs returned by Fonts::Runs
    bool fallback = false;     // drawn with the fallback face rather than DejaVu
};

// The code point starting at byte i of UTF-8 text, moving i past it. Bytes that are not UTF-8
// read as U+FFFD, one byte each.
char32_t NextCodePoint(std::string_view utf8, std::size_t& i);

// Whether a code point is drawn attached to the one before it (vowel signs, virama, nukta,
// combining accents, joiners), so it has to stay in that letter's run to be shaped with it.
bool JoinsPrevious(char32_t c);

// The DejaVu fonts, opened once per pixel size and style and shared by every back end (fonts
// are not tied to a renderer), with Lohit Devanagari as the fallback for the letters DejaVu lacks.
// Glyphs neither face has draw as DejaVu's empty box.
class Fonts : public TextMeasurer {
  public:
    static Fonts& Instance();
    ~Fonts() override;

    // Folders holding the app's own font files, searched before the system's fonts (fontconfig,
    // then the usual folders). Set before the first text is measured or drawn.
    static void SetFontFolders(std::vector<std::string> folders);

    // The font at a pixel size (clamped to 1..512); null when no font file could be opened (the
    // reason is logged once).
    TTF_Font* Get(int pixelSize, bool bold, bool italic) const;
    // The fallback face at a pixel size, emboldened when bold is asked (it has no bold face);
    // null when its file is missing.
    TTF_Font* Fallback(int pixelSize, bool bold) const;

    // Splits UTF-8 text into runs in order, each drawn with one face: a code point goes to DejaVu
    // when it has the glyph, else to the fallback when that has it, else to DejaVu (its box);
    // marks that attach to a letter stay in the letter's run. Empty text gives no runs; text
    // that is all DejaVu gives one run.
    std::vector<FontRun> Runs(std::string_view utf8, int pixelSize, bool bold, bool italic) const;

    // Width is the sum of the runs' widths, each measured with its face. Ascent and line height
    // are DejaVu's, so a line's height does not depend on the script it holds.
    float Width(std::string_view utf8, int pixelSize, bool bold, bool italic) const override;
    float Ascent(int pixelSize, bool bold, bool italic) const override;
    float LineHeight(int pixelSize, bool bold, bool italic) const override;

  private:
    Fonts();
    mutable std::mutex mutex_;
    mutable std::map<std::tuple<int, bool, bool>, TTF_Font*> fonts_;
    mutable std::map<std::pair<int, bool>, TTF_Font*> fallbacks_;
    mutable bool warned_ = false;
    mutable bool warnedFallback_ = false;
    bool ready_ = false;
};

}  // namespace engine::render
