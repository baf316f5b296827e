#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/ui/Graphic.h"

namespace engine {

// A text label. With `richText`, <b>, <i>, <color=#RRGGBB[AA]> and <size=N> tags are honoured.
//
// Labels are auto-translated: when the app has set a translator, a label keeps the text it was
// given in `text` and draws (and reports as shown) the translator's answer for it, so texts set at
// run time follow the chosen language as well as texts built into a screen. Labels that show what
// a user typed or other data turn `autoTranslate` off.
class Text : public Graphic {
    LUDO_COMPONENT(Text)
  public:
    // Maps a text to the text to show (returns it unchanged when it knows no translation).
    using Translator = std::function<std::string(const std::string&)>;
    // Sets the translator of every label (none: texts are shown as given).
    static void SetTranslator(Translator translator);
    // Tells the labels that the translator's answers changed (another language was chosen).
    static void TranslationsChanged();

    Text() { raycastTarget = false; }
    std::string text;
    bool autoTranslate = true;
    float fontSize = 28;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = false;
    bool wrap = true;
    bool shrinkToFit = true;

    void SetText(std::string value) { text = std::move(value); }
    void Draw(DrawList& list, const DrawContext& ctx) const override;
    // The text as drawn: `text` through the translator.
    const std::string& ShownText() const;
    // The shown text without rich-text tags.
    std::string PlainText() const;

  private:
    static Translator& TheTranslator();
    static std::uint64_t revision_;
    // The last translation, kept until the text or the translator's answers change.
    mutable std::string shownSource_;
    mutable std::string shown_;
    mutable std::uint64_t shownRevision_ = 0;
};

}  // namespace engine
