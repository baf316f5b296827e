#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {
class GameObject;
}

// One message of a highlight box: its lines and their colours, how long it stays (0 or less:
// until removed), how important it is and which layout shows it.
struct Highlight {
    std::vector<std::string> linesText;
    std::vector<engine::Color> linesColor;
    float persistTime = 0;
    int importance = 0;
    int layoutIndex = 0;
};

// A queue of highlighted messages: the newest is shown unless a more important one is showing.
// Child 1 of each layout is its text label.
class HighlightBox : public engine::Component {
    LUDO_COMPONENT(HighlightBox)
  public:
    std::vector<engine::GameObject*> layouts;
    engine::Color defaultColor = engine::Color::White();
    std::vector<std::shared_ptr<Highlight>> latestHighlights;
    std::shared_ptr<Highlight> lastHighlight;

    std::shared_ptr<Highlight> Add(const std::string& text, engine::Color colour, float persistTime, int importance,
                                   int layoutIndex);
    std::shared_ptr<Highlight> Add(const std::vector<std::string>& lines, const std::vector<engine::Color>& colours,
                                   float persistTime, int importance, int layoutIndex);
    std::shared_ptr<Highlight> Add(const std::string& line1, const std::string& line2, engine::Color colour1,
                                   engine::Color colour2, float persistTime, int importance, int layoutIndex);
    std::shared_ptr<Highlight> Add(const std::string& line1, const std::string& line2, const std::string& line3,
                                   engine::Color colour1, engine::Color colour2, engine::Color colour3,
                                   float persistTime, int importance, int layoutIndex);
    void Remove(const std::shared_ptr<Highlight>& highlight);
    void CloseAllLayouts();
    // The rich text a highlight shows.
    static std::string TextOf(const Highlight& highlight);
    void VisitRefs(const engine::RefVisitor& v) override {
        for (auto*& l : layouts) v(l);
    }

  private:
    void ShowNewest();
    static engine::Routine RemoveLater(HighlightBox* self, std::weak_ptr<Highlight> highlight, float seconds);
};
