/*
 * Queues messages and shows one at a time in one of several layouts. Adding a message appends it
 * and tries to show it; a less important one waits in the queue behind the one on display. Showing
 * a message may start a timer that ends in its removal, and removal tries the queue again, so an
 * older message can return. The last message shown is remembered, and both the importance check
 * and the hiding of its layout depend on it.
 */
#include "ui/lists/HighlightBox.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Text.h"
#include "util/ColorExt.h"

std::shared_ptr<Highlight> HighlightBox::Add(const std::string& text, engine::Color colour, float persistTime,
                                             int importance, int layoutIndex) {
    // The vectors are spelled out because plain braces around one text and one colour would choose
    // this same overload again.
    return Add(std::vector<std::string>{text}, std::vector<engine::Color>{colour}, persistTime, importance,
               layoutIndex);
}

std::shared_ptr<Highlight> HighlightBox::Add(const std::string& line1, const std::string& line2, engine::Color colour1,
                                             engine::Color colour2, float persistTime, int importance,
                                             int layoutIndex) {
    return Add({line1, line2}, {colour1, colour2}, persistTime, importance, layoutIndex);
}

std::shared_ptr<Highlight> HighlightBox::Add(const std::string& line1, const std::string& line2,
                                             const std::string& line3, engine::Color colour1, engine::Color colour2,
                                             engine::Color colour3, float persistTime, int importance,
                                             int layoutIndex) {
    return Add({line1, line2, line3}, {colour1, colour2, colour3}, persistTime, importance, layoutIndex);
}

std::shared_ptr<Highlight> HighlightBox::Add(const std::vector<std::string>& lines,
                                             const std::vector<engine::Color>& colours, float persistTime,
                                             int importance, int layoutIndex) {
    auto highlight = std::make_shared<Highlight>();
    highlight->linesText = lines;
    // Missing colours are filled with the default: three lines with one red give red, default,
    // default.
    highlight->linesColor = colours.empty() ? std::vector<engine::Color>{defaultColor} : colours;
    while (highlight->linesColor.size() < lines.size()) highlight->linesColor.push_back(defaultColor);
    highlight->persistTime = persistTime;
    highlight->importance = importance;
    // With three layouts, an index of 7 becomes 2 and -1 becomes 0.
    highlight->layoutIndex = layouts.empty() ? 0 : std::clamp(layoutIndex, 0, static_cast<int>(layouts.size()) - 1);
    latestHighlights.push_back(highlight);
    ShowNewest();
    return highlight;
}

std::string HighlightBox::TextOf(const Highlight& highlight) {
    std::string text;
    for (std::size_t i = 0; i < highlight.linesText.size(); ++i) {
        // White covers a highlight built elsewhere with fewer colours than lines; Add has already
        // evened out its own.
        const engine::Color colour = i < highlight.linesColor.size() ? highlight.linesColor[i] : engine::Color::White();
        if (i) text += "\n";
        text += "[" + util::ToHex(colour) + "]" + highlight.linesText[i];
    }
    return text;
}

void HighlightBox::ShowNewest() {
    if (latestHighlights.empty()) return;
    const std::shared_ptr<Highlight> newest = latestHighlights.back();
    if (newest == lastHighlight) return;
    // Equal importance is enough to replace the message on display. Only the last entry of the
    // queue is considered.
    if (lastHighlight && newest->importance < lastHighlight->importance) return;
    // The index is checked again because the public layout list may have shrunk since Add.
    engine::GameObject* layout = newest->layoutIndex < static_cast<int>(layouts.size())
                                     ? layouts[static_cast<std::size_t>(newest->layoutIndex)]
                                     : nullptr;
    if (layout) {
        if (engine::GameObject* label = layout->GetChild(1))
            if (auto* text = label->GetComponent<engine::Text>()) {
                text->SetText(TextOf(*newest));
                if (!newest->linesColor.empty()) text->color = newest->linesColor.front();
            }
    }
    // Everything is closed before the one layout is opened, since the new message may use the same
    // layout as the old one.
    CloseAllLayouts();
    if (layout) layout->SetActive(true);
    // Recorded even when no layout was found, so the message still counts as showing.
    lastHighlight = newest;
    // The time runs from showing, not from adding. While the box is inactive no timer starts, and
    // the message stays until it is removed by other means.
    if (newest->persistTime > 0 && isActiveAndEnabled()) StartCoroutine(RemoveLater(this, newest, newest->persistTime));
}

engine::Routine HighlightBox::RemoveLater(HighlightBox* self, std::weak_ptr<Highlight> highlight, float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // The weak pointer keeps the waiting timer from holding on to a message that was already
    // removed and released.
    if (auto h = highlight.lock()) self->Remove(h);
}

void HighlightBox::Remove(const std::shared_ptr<Highlight>& highlight) {
    std::erase(latestHighlights, highlight);
    if (highlight && highlight == lastHighlight) {
        engine::GameObject* layout = highlight->layoutIndex < static_cast<int>(layouts.size())
                                         ? layouts[static_cast<std::size_t>(highlight->layoutIndex)]
                                         : nullptr;
        if (layout) layout->SetActive(false);
        // Without this the removed message's importance would still hold back the next one.
        lastHighlight = nullptr;
    }
    ShowNewest();
}

void HighlightBox::CloseAllLayouts() {
    for (engine::GameObject* layout : layouts)
        if (layout) layout->SetActive(false);
}
