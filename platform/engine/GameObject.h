#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class Scene;

// Rectangle layout of an object inside its parent's rectangle (the parent's size is zero for
// objects without a sized parent). Anchors and pivot are fractions of the parent's size and of
// the object's own size; `anchoredPosition` is the pivot's offset from the anchor point.
struct RectLayout {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 anchoredPosition{0, 0};
};

// A node of the scene tree. It owns its children and its components; it lives in one scene
// (or among the objects that survive scene loads) until it is destroyed.
class GameObject {
  public:
    explicit GameObject(std::string name);
    // Whether this address is a live object (objects can be referred to after destruction).
    static bool IsAlive(const GameObject* object);
    // A number no other object of this run has; with IsAlive it tells a live object from a new
    // one at a reused address.
    std::uint64_t id() const { return id_; }
    static std::size_t LiveCount();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    // Activation runs the OnEnable/OnDisable of the whole subtree that changes.
    void SetActive(bool active);
    // Marked for destruction (it goes at the end of the frame).
    bool destroyed() const { return pendingDestroy_; }

    // Tree.
    GameObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    GameObject* GetChild(std::size_t index) const {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    // Moves the object under `parent` (null: a root of its scene), as the last child. With
    // `worldPositionStays`, the world position is kept; otherwise the layout is.
    void SetParent(GameObject* parent, bool worldPositionStays = false);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // A descendant by "child/grandchild" path of names, or null.
    GameObject* Find(std::string_view path) const;
    // The path from the root, "/Canvas/Panel/button".
    std::string Path() const;
    Scene* scene() const;
    GameObject* Root();

    // Layout and transform.
    RectLayout& rect() { return rect_; }
    const RectLayout& rect() const { return rect_; }
    Vec2 size() const;        // the rectangle's size
    void SetSize(Vec2 size);  // sets sizeDelta so that the rectangle has this size
    void SetAnchors(Vec2 min, Vec2 max);
    // Stretches over the whole parent rectangle with the given insets.
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    Vec3 localPosition() const;
    void SetLocalPosition(Vec3 p);
    Vec3 position() const;  // world
    void SetPosition(Vec3 p);
    Vec3 localEulerAngles() const { return euler_; }
    void SetLocalEulerAngles(Vec3 e) { euler_ = e; }
    Vec3 eulerAngles() const;
    void SetEulerAngles(Vec3 e);
    Vec3 localScale() const { return scale_; }
    void SetLocalScale(Vec3 s) { scale_ = s; }
    Vec3 lossyScale() const;
    // Local rectangle relative to the object's pivot.
    Rect LocalRect() const;
    // The same, given the parent's local rectangle (saves walking up the tree).
    Rect LocalRectIn(const Rect& parentRect) const;
    Affine LocalMatrixIn(const Rect& parentRect) const;
    Affine LocalToWorld() const;
    Affine LocalMatrix() const;
    // Bounding box of the rectangle in world space.
    Rect WorldRect() const;

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class Engine;
    friend class Scene;
    friend class Component;
    void Attach(std::unique_ptr<Component> component);
    void SyncTree();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
    }
    std::unique_ptr<GameObject> DetachFromParent();

    std::string name_;
    std::uint64_t id_ = 0;
    bool active_ = true;
    bool pendingDestroy_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots only
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectLayout rect_;
    float localZ_ = 0;
    Vec3 euler_;
    Vec3 scale_{1, 1, 1};
};

template <class T>
T* Component::GetComponent() const {
    return object_ ? object_->GetComponent<T>() : nullptr;
}

}  // namespace engine
