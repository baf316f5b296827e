#pragma once

#include <string>
#include <string_view>
#include <vector>

// The texts of the screens in the languages the app knows: English (packed with the app as its
// fallback language) and Hindi (served by the web side for download). The key of every text is
// its English wording, so a screen built with English labels can be bound to the tables by the
// labels' current texts.
namespace ludo {

inline constexpr std::string_view kEnglishLanguageKey = "En-IN";
inline constexpr std::string_view kHindiLanguageKey = "Hi-IN";

struct LanguageText {
    std::string key;
    std::string text;
};

// The texts of one language in a fixed order; empty for a language key that is not known here.
std::vector<LanguageText> LanguageTexts(std::string_view languageKey);

}  // namespace ludo
