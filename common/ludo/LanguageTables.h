#pragma once

#include <string>
#include <string_view>
#include <vector>

// The texts of the screens in the languages the app knows: English (the fallback language) and
// Hindi, both packed with the app; the web side serves Hindi too, so a newer table can be
// downloaded. The key of every text is its English wording, so a screen built with English labels
// is shown in another language through its labels' texts. Texts built at run time have template
// keys whose "{0}", "{1}" stand for the parts filled in ("{0} players"); the translation places
// them where the language wants them.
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
