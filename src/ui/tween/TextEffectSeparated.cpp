/*
 * Rebuilds an object's children into a hidden template plus one label per code point, then
 * switches the labels on one at a time. Begin does all the child work in one go and hands Reveal
 * only a count and a step. No child pointers are kept across the waits, so Reveal collects the
 * children afresh for each letter.
 */
#include "ui/tween/TextEffectSeparated.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Utf8.h"
#include "platform/engine/ui/Text.h"

namespace {

// Splits UTF-8 text into its code points (a stray byte counts as one).
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::string_view c : engine::utf8::Split(text)) out.emplace_back(c);
    return out;
}

}  // namespace

void TextEffectSeparated::OnEnable() {
    if (beginOnEnable) Begin();
}

void TextEffectSeparated::Set(std::string value, float duration) {
    text = std::move(value);
    currDuration = duration == 0 ? defDuration : duration;
}

void TextEffectSeparated::Begin(std::string value, float duration) {
    Set(std::move(value), duration);
    Begin();
}

void TextEffectSeparated::Stop() { cr_.Stop(*this); }

std::vector<engine::GameObject*> TextEffectSeparated::LiveChildren() const {
    std::vector<engine::GameObject*> out;
    // A child marked destroyed can still be in the list; counting it would shift the letters
    // against their labels.
    for (auto& child : gameObject()->children())
        if (!child->destroyed()) out.push_back(child.get());
    return out;
}

void TextEffectSeparated::Begin() {
    Stop();
    std::vector<engine::GameObject*> children = LiveChildren();
    if (children.empty()) {
        engine::Log::Warning("TextEffectSeparated on " + gameObject()->name() + " has no template child");
        return;
    }
    const std::vector<std::string> letters = Characters(text);
    // The extra one is the template: "abc" wants 4 children, and a currDuration of 2 gives steps
    // of 2 / 4 = 0.5 s. It also keeps the divisor above 0 and the template in place when the text
    // is empty.
    const std::size_t wanted = letters.size() + 1;
    engine::Engine* engine = engine::Engine::Current();
    while (children.size() < wanted) children.push_back(engine->Instantiate(*children.front(), gameObject()));
    while (children.size() > wanted) {
        children.back()->SetActive(false);
        engine->Destroy(children.back());
        children.pop_back();
    }
    for (engine::GameObject* child : children) child->SetActive(false);
    for (std::size_t i = 1; i < wanted; ++i) {
        if (auto* label = children[i]->GetComponentInChildren<engine::Text>(true)) label->SetText(letters[i - 1]);
    }
    cr_.Start(*this, Reveal(letters.size(), currDuration / static_cast<float>(wanted)));
}

engine::Routine TextEffectSeparated::Reveal(std::size_t letters, float step) {
    for (std::size_t i = 1; i <= letters; ++i) {
        const std::vector<engine::GameObject*> children = LiveChildren();
        // Children may have been removed during the wait; the reveal then ends early instead of
        // reading past the list.
        if (i >= children.size()) co_return;
        children[i]->SetActive(true);
        co_await engine::WaitForSeconds(step);
    }
}
