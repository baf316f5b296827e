/*
 * Implements the nodes of the scene tree: ownership, activation, and the conversion between
 * anchored layout and world space. A parent owns its children through unique_ptrs and they point
 * back with raw pointers, while a root is found through its scene. World placement is not stored
 * but computed on demand by walking up to the root, which is laid out in the screen rectangle.
 * SetActive and SetParent compare activeInHierarchy before and after the change and run SyncTree
 * only when it differs.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <unordered_set>

#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"

namespace engine {
namespace {

// The rectangle a root object is laid out in: the screen, lower-left corner at the origin.
Rect ParentRectOf(const GameObject& o) {
    // Climbs to the root, because the parent's LocalRect needs the rectangle of its own parent
    // first.
    if (o.parent()) return o.parent()->LocalRect();
    const Vec2 screen = Engine::Current() ? Engine::Current()->screenSize() : Vec2{720, 1280};
    return {0, 0, screen.x, screen.y};
}

// Holds the addresses of constructed objects. As a function-local static it is built on first use,
// whatever the order of static initialisation.
std::unordered_set<const GameObject*>& LiveObjects() {
    static std::unordered_set<const GameObject*> live;
    return live;
}

// The fraction of the parent's rectangle from which anchoredPosition is measured. Anchors 0.2 and
// 0.8 with pivot 0.25 give 0.2 + 0.6 * 0.25 = 0.35; when both anchors are equal, the pivot has no
// influence.
Vec2 AnchorPoint(const RectLayout& r) {
    return {r.anchorMin.x + (r.anchorMax.x - r.anchorMin.x) * r.pivot.x,
            r.anchorMin.y + (r.anchorMax.y - r.anchorMin.y) * r.pivot.y};
}

}  // namespace

GameObject::GameObject(std::string name) : name_(std::move(name)) {
    // Ids count up from 1, so the field's default of 0 belongs to no constructed object.
    static std::uint64_t nextId = 1;
    id_ = nextId++;
    LiveObjects().insert(this);
}

GameObject::~GameObject() {
    // Children go before components, and the address leaves the live set last, so IsAlive still
    // answers true for this object while their destructors run.
    children_.clear();
    components_.clear();
    LiveObjects().erase(this);
}

// Compares the address only and never dereferences it, so a pointer to a destroyed object may be
// passed.
bool GameObject::IsAlive(const GameObject* object) { return object && LiveObjects().contains(object); }
std::size_t GameObject::LiveCount() { return LiveObjects().size(); }

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    // Has to be read before the flag changes. Under an inactive ancestor both answers are false,
    // so the flag is stored and no component is synced.
    const bool wasActive = activeInHierarchy();
    active_ = active;
    if (wasActive != activeInHierarchy()) SyncTree();
}

void GameObject::SyncTree() {
    // Loops over copies of the pointers, because a hook run by Sync may add components or children
    // and so invalidate iterators of the member vectors.
    std::vector<Component*> comps;
    comps.reserve(components_.size());
    for (auto& c : components_) comps.push_back(c.get());
    for (auto* c : comps) c->Sync();
    std::vector<GameObject*> kids;
    kids.reserve(children_.size());
    for (auto& ch : children_) kids.push_back(ch.get());
    for (auto* ch : kids) {
        // A hook above may have moved or destroyed this child.
        if (ch->parent_ == this) ch->SyncTree();
    }
}

Scene* GameObject::scene() const {
    const GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

GameObject* GameObject::Root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

// Hands ownership to the caller: dropping the result destroys the object. Null means that neither
// a parent nor a scene gave it up.
std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    if (parent_) {
        auto& sib = parent_->children_;
        for (auto it = sib.begin(); it != sib.end(); ++it) {
            if (it->get() == this) {
                // Moved out before the erase, which would otherwise destroy this object along with
                // its slot.
                auto owned = std::move(*it);
                sib.erase(it);
                parent_ = nullptr;
                return owned;
            }
        }
        return nullptr;
    }
    if (scene_) return scene_->TakeRoot(this);
    return nullptr;
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // World position, activity and scene all depend on the parent chain, so they are read before
    // the object is detached.
    const Vec3 world = position();
    const bool wasActive = activeInHierarchy();
    Scene* home = scene();
    auto owned = DetachFromParent();
    if (!owned) return;
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(std::move(owned));
    } else if (home) {
        // A former child becomes a root of the scene it was already in.
        home->AddRoot(std::move(owned));
    }
    // Only the position is restored; local rotation, scale and sizeDelta keep their values and now
    // act under the new parent. It precedes SyncTree so that hooks see the final place.
    if (worldPositionStays) SetPosition(world);
    if (wasActive != activeInHierarchy()) SyncTree();
}

int GameObject::GetSiblingIndex() const {
    if (parent_) {
        for (std::size_t i = 0; i < parent_->children_.size(); ++i)
            if (parent_->children_[i].get() == this) return static_cast<int>(i);
        return -1;
    }
    return scene_ ? scene_->IndexOf(this) : 0;
}

void GameObject::SetSiblingIndex(int index) {
    if (!parent_) {
        if (scene_) scene_->MoveRoot(this, index);
        return;
    }
    auto& sib = parent_->children_;
    const int from = GetSiblingIndex();
    if (from < 0) return;
    // The index counts slots after the object has been taken out. In A, B, C, D, moving A to 2
    // gives B, C, A, D.
    index = std::clamp(index, 0, static_cast<int>(sib.size()) - 1);
    auto owned = std::move(sib[from]);
    sib.erase(sib.begin() + from);
    sib.insert(sib.begin() + index, std::move(owned));
}

// Under a parent, the huge index is clamped to the last slot.
void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void GameObject::SetAsFirstSibling() { SetSiblingIndex(0); }

// Consumes one name per round; an empty path returns this object. Inactive children are found too.
// Among children of equal name the first is taken, with no return to a later one if the rest of
// the path fails.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& ch : cur->children_)
            if (ch->name_ == part && !ch->pendingDestroy_) {
                next = ch.get();
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::Path() const {
    std::string path = "/" + name_;
    for (const GameObject* o = parent_; o; o = o->parent_) path = "/" + o->name_ + path;
    return path;
}

Vec2 GameObject::size() const {
    const Rect r = LocalRect();
    return {r.w, r.h};
}

// The inverse of LocalRectIn: subtracts the share that the anchors already span. For a width of
// 600 in a parent 720 wide, anchors 0 and 1 give sizeDelta.x = -120, equal anchors give 600.
void GameObject::SetSize(Vec2 size) {
    const Rect pr = ParentRectOf(*this);
    rect_.sizeDelta = {size.x - pr.w * (rect_.anchorMax.x - rect_.anchorMin.x),
                       size.y - pr.h * (rect_.anchorMax.y - rect_.anchorMin.y)};
}

void GameObject::SetAnchors(Vec2 min, Vec2 max) {
    rect_.anchorMin = min;
    rect_.anchorMax = max;
}

void GameObject::Stretch(float left, float bottom, float right, float top) {
    rect_.anchorMin = {0, 0};
    rect_.anchorMax = {1, 1};
    rect_.pivot = {0.5f, 0.5f};
    // Insets of 10 left and 30 right in a parent 720 wide give sizeDelta.x -40 and
    // anchoredPosition.x -10: a width of 680 centred at 350, thus from 10 to 690.
    rect_.sizeDelta = {-(left + right), -(bottom + top)};
    rect_.anchoredPosition = {(left - right) / 2, (bottom - top) / 2};
}

Rect GameObject::LocalRect() const { return LocalRectIn(ParentRectOf(*this)); }

Rect GameObject::LocalRectIn(const Rect& pr) const {
    const float w = pr.w * (rect_.anchorMax.x - rect_.anchorMin.x) + rect_.sizeDelta.x;
    const float h = pr.h * (rect_.anchorMax.y - rect_.anchorMin.y) + rect_.sizeDelta.y;
    // The pivot is the origin, so a width of 100 with pivot 0.5 starts at x = -50.
    return {-rect_.pivot.x * w, -rect_.pivot.y * h, w, h};
}

Vec3 GameObject::localPosition() const {
    const Rect pr = ParentRectOf(*this);
    const Vec2 anchor = AnchorPoint(rect_);
    return {pr.x + pr.w * anchor.x + rect_.anchoredPosition.x, pr.y + pr.h * anchor.y + rect_.anchoredPosition.y,
            localZ_};
}

void GameObject::SetLocalPosition(Vec3 p) {
    const Vec3 current = localPosition();
    // Shifts by the difference, so anchors and pivot stay as they are.
    rect_.anchoredPosition = rect_.anchoredPosition + Vec2{p.x - current.x, p.y - current.y};
    localZ_ = p.z;
}

Affine GameObject::LocalMatrix() const { return LocalMatrixIn(ParentRectOf(*this)); }

Affine GameObject::LocalMatrixIn(const Rect& pr) const {
    const Vec2 anchor = AnchorPoint(rect_);
    const Vec2 p{pr.x + pr.w * anchor.x + rect_.anchoredPosition.x, pr.y + pr.h * anchor.y + rect_.anchoredPosition.y};
    // Only the z angle enters the matrix; without it the scale and offset are written directly.
    if (euler_.z == 0) return {scale_.x, 0, 0, scale_.y, p.x, p.y};
    return Affine::Trs(p, euler_.z, {scale_.x, scale_.y});
}

Affine GameObject::LocalToWorld() const {
    Affine m = LocalMatrix();
    // Parents multiply from the left, so a point passes through the object's own matrix first.
    for (const GameObject* o = parent_; o; o = o->parent_) m = o->LocalMatrix() * m;
    return m;
}

Vec3 GameObject::position() const {
    // The translation is where the local origin, the pivot, lands. Depth is summed separately and
    // is not scaled.
    const Affine m = LocalToWorld();
    float z = 0;
    for (const GameObject* o = this; o; o = o->parent_) z += o->localZ_;
    return {m.tx, m.ty, z};
}

void GameObject::SetPosition(Vec3 p) {
    Affine parentWorld = parent_ ? parent_->LocalToWorld() : Affine{};
    // Takes the world point back into the parent's space; for a root, world and local position
    // coincide.
    const Vec2 local = parentWorld.Inverse().Apply({p.x, p.y});
    float parentZ = 0;
    for (const GameObject* o = parent_; o; o = o->parent_) parentZ += o->localZ_;
    SetLocalPosition({local.x, local.y, p.z - parentZ});
}

// Adds the angles axis by axis without wrapping them, so 200 under 200 reads 400. SetEulerAngles
// subtracts the same parent sum.
Vec3 GameObject::eulerAngles() const {
    Vec3 e = euler_;
    for (const GameObject* o = parent_; o; o = o->parent_) e = e + o->euler_;
    return e;
}

void GameObject::SetEulerAngles(Vec3 e) {
    const Vec3 parentE = parent_ ? parent_->eulerAngles() : Vec3{};
    euler_ = e - parentE;
}

Vec3 GameObject::lossyScale() const {
    Vec3 s = scale_;
    for (const GameObject* o = parent_; o; o = o->parent_)
        s = {s.x * o->scale_.x, s.y * o->scale_.y, s.z * o->scale_.z};
    return s;
}

Rect GameObject::WorldRect() const {
    const Affine m = LocalToWorld();
    const Rect r = LocalRect();
    // Rotation or negative scale can make any corner the extreme one, so all four are measured.
    const Vec2 corners[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x, r.y + r.h}),
                             m.Apply({r.x + r.w, r.y + r.h})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const auto& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    Attach(std::move(component));
    return raw;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    // The component must not be null. It gets its owner and its place in the list before Sync, so
    // that hooks run from there can already reach the object and find the component on it.
    component->object_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    raw->Sync();
}

}  // namespace engine
