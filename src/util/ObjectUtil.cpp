/*
 * Helpers for copying, listing, switching and laying out screen objects. The child functions all
 * build on GetAllChildren, which returns a separate list without destroyed objects, and the
 * collection variants forward to SetActive and SetText. Null objects are accepted and lead to no
 * action or an empty result.
 */
#include "util/ObjectUtil.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Text.h"

namespace util {

engine::GameObject* Duplicate(const engine::GameObject* original) {
    // The null check comes first because the parent is read from the original before the other
    // overload can check it.
    return original ? Duplicate(original, original->parent()) : nullptr;
}

engine::GameObject* Duplicate(const engine::GameObject* original, engine::GameObject* parent) {
    // Copies are made by the running engine, so without a current one the result is null, just as
    // for a null original; callers must check it.
    engine::Engine* engine = engine::Engine::Current();
    if (!original || !engine) {
        engine::Log::Warning("Duplicate: nothing to copy");
        return nullptr;
    }
    return engine->Instantiate(*original, parent);
}

void ClearChildren(engine::GameObject* parent) {
    if (!parent) return;
    for (engine::GameObject* child : GetAllChildren(parent)) engine::Destroy(child);
}

std::vector<engine::GameObject*> GetAllChildren(const engine::GameObject* parent) {
    std::vector<engine::GameObject*> out;
    if (!parent) return out;
    // A destroyed object can still be listed under its parent, so it is filtered out here for
    // every caller.
    for (auto& child : parent->children())
        if (!child->destroyed()) out.push_back(child.get());
    return out;
}

std::vector<engine::GameObject*> GetAllActiveChildren(const engine::GameObject* parent) {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* child : GetAllChildren(parent))
        if (child->activeSelf()) out.push_back(child);
    return out;
}

void SetActive(std::span<engine::GameObject* const> objects, bool active) {
    for (engine::GameObject* o : objects)
        if (o) o->SetActive(active);
}

void SetActiveCollection(std::span<engine::GameObject* const> objects, bool active) { SetActive(objects, active); }

void SetCollectionActive(std::span<engine::GameObject* const> objects, bool active) { SetActive(objects, active); }

void SetText(std::span<engine::Text* const> labels, std::string_view text) {
    for (engine::Text* label : labels)
        if (label) label->SetText(std::string(text));
}

void SetCollectionText(std::span<engine::Text* const> labels, std::string_view text) { SetText(labels, text); }

float CalculateHeight(const engine::GameObject* rect) { return rect ? rect->LocalRect().h : 0; }

void Stretch(engine::GameObject* rect) {
    if (!rect) return;
    engine::RectLayout& r = rect->rect();
    r.pivot = {0.5f, 0.5f};
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.anchoredPosition = {0, 0};
    // With the anchors on the parent's corners, sizeDelta is the difference from the parent's
    // size, so zero makes both equal.
    r.sizeDelta = {0, 0};
    rect->SetLocalEulerAngles({0, 0, 0});
}

// Position offset, size and rotation stay as they were; only the point they are measured from
// changes.
void Center(engine::GameObject* rect) {
    if (!rect) return;
    engine::RectLayout& r = rect->rect();
    r.pivot = {0.5f, 0.5f};
    r.anchorMin = {0.5f, 0.5f};
    r.anchorMax = {0.5f, 0.5f};
}

}  // namespace util
