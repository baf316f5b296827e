/*
 * Owns the root objects in an ordered list and keeps each root's `scene_` pointer in step as roots
 * are added or taken out.
 */
#include "platform/engine/Scene.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace engine {

// Defined here, where GameObject is complete, because destroying the unique_ptr list needs its
// destructor.
Scene::~Scene() = default;

void Scene::AddRoot(std::unique_ptr<GameObject> root) {
    root->scene_ = this;
    roots_.push_back(std::move(root));
}

std::unique_ptr<GameObject> Scene::TakeRoot(GameObject* root) {
    for (auto it = roots_.begin(); it != roots_.end(); ++it) {
        if (it->get() == root) {
            auto owned = std::move(*it);
            roots_.erase(it);
            owned->scene_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

int Scene::IndexOf(const GameObject* root) const {
    for (std::size_t i = 0; i < roots_.size(); ++i)
        if (roots_[i].get() == root) return static_cast<int>(i);
    return -1;
}

void Scene::MoveRoot(const GameObject* root, int index) {
    const int from = IndexOf(root);
    if (from < 0) return;
    // The index is the final position, since insertion follows removal: in [A, B, C], moving A to
    // 1 gives [B, A, C].
    index = std::clamp(index, 0, static_cast<int>(roots_.size()) - 1);
    auto owned = std::move(roots_[from]);
    roots_.erase(roots_.begin() + from);
    roots_.insert(roots_.begin() + index, std::move(owned));
}

}  // namespace engine
