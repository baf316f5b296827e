#pragma once

#include <string>

#include "platform/engine/ui/Graphic.h"

namespace engine {

// A text label. With `richText`, <b>, <i>, <color=#RRGGBB[AA]> and <size=N> tags are honoured.
class Text : public Graphic {
    LUDO_COMPONENT(Text)
  public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 28;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = false;
    bool wrap = true;
    bool shrinkToFit = true;

    void SetText(std::string value) { text = std::move(value); }
    void Draw(DrawList& list, const DrawContext& ctx) const override;
    // The text without rich-text tags.
    std::string PlainText() const;
};

}  // namespace engine
