#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"

namespace engine {
class Text;
}

// Functions over screen objects: copies of templates, children, activity, texts and layout.
namespace util {

// A copy of `original` under its own parent (lists and toasts stamp items from a hidden template
// this way); the copy is named "<template> (n)".
engine::GameObject* Duplicate(const engine::GameObject* original);
// The same under `parent`.
engine::GameObject* Duplicate(const engine::GameObject* original, engine::GameObject* parent);
// Destroys every child (collected first, so the walk is not disturbed).
void ClearChildren(engine::GameObject* parent);

// The direct children, in order; only those active themselves.
std::vector<engine::GameObject*> GetAllChildren(const engine::GameObject* parent);
std::vector<engine::GameObject*> GetAllActiveChildren(const engine::GameObject* parent);

// Shows or hides each object; null entries are skipped.
void SetActive(std::span<engine::GameObject* const> objects, bool active);
void SetActiveCollection(std::span<engine::GameObject* const> objects, bool active);
void SetCollectionActive(std::span<engine::GameObject* const> objects, bool active);
// The same text on several labels; null entries are skipped.
void SetText(std::span<engine::Text* const> labels, std::string_view text);
void SetCollectionText(std::span<engine::Text* const> labels, std::string_view text);

// The height of the object's rectangle (its top minus its bottom).
float CalculateHeight(const engine::GameObject* rect);
// Fills the parent: pivot at the centre, anchors at (0, 0) and (1, 1), no offsets, no rotation.
void Stretch(engine::GameObject* rect);
// Pivot and both anchors at the centre.
void Center(engine::GameObject* rect);

// Every descendant (inactive ones included) that carries a T, depth first with a child's own
// children before the child itself; the parent is not included.
template <class T>
std::vector<T*> ComponentsInChildren(const engine::GameObject* parent) {
    std::vector<T*> out;
    if (!parent) return out;
    auto walk = [&out](auto& self, const engine::GameObject* o) -> void {
        for (auto& child : o->children()) {
            self(self, child.get());
            if (T* t = child->GetComponent<T>()) out.push_back(t);
        }
    };
    walk(walk, parent);
    return out;
}

// The first T among the descendants of `parent` (inactive ones included) whose object is named
// `name`; null when there is none.
template <class T>
T* TryFindComponentInChildren(std::string_view name, const engine::GameObject* parent) {
    if (!parent) return nullptr;
    for (T* t : parent->GetComponentsInChildren<T>(true))
        if (t->gameObject() != parent && t->gameObject()->name() == name) return t;
    return nullptr;
}

// True with `*out` set when the object carries a T.
template <class T>
bool TryGetComponent(const engine::GameObject* object, T** out) {
    T* t = object ? object->GetComponent<T>() : nullptr;
    if (out) *out = t;
    return t != nullptr;
}

}  // namespace util
