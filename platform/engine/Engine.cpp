/*
 * Runs the object tree one frame at a time: a step samples time, feeds queued input to handlers
 * found by hit testing, runs starts, updates and routines, then destroys what was marked, performs
 * scene loads and draws. Raw component pointers in the update and start lists stay usable because
 * destruction requested inside a frame waits for its end, while outside a frame it happens at
 * once. Trees are owned by the active scene or by the persistent one, which loads leave alone.
 * Builds and copies are completed first and woken afterwards by a sync of the tree. Drawing and
 * hit testing share one tree walk, so they agree on order and clipping.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <unordered_set>

#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Graphic.h"

namespace engine {
namespace {

// Engines form a chain through previous_: constructing one makes it current and destroying it
// restores the one before, so nested engines must go in reverse order of construction.
Engine* g_current = nullptr;

// Whether deferred work may still touch an object.
bool Alive(const GameObject* o) { return GameObject::IsAlive(o); }

// Gathers pointers in parent-first order without calling anything, so the caller can run hooks
// after the walk is over. The filter applies per component; children are visited whatever their
// parent's state.
void CollectLive(GameObject* o, std::vector<Component*>& out) {
    for (auto& c : o->components())
        if (c->isActiveAndEnabled()) out.push_back(c.get());
    for (auto& ch : o->children()) CollectLive(ch.get(), out);
}

// Returns n when the name is exactly the base followed by " (n)", else 0. For "Row (12)" and base
// "Row" the digits start at index 5 and n goes 1, then 12. A name "Row (0)" also gives 0, so it
// counts as unnumbered.
int TemplateNumber(const std::string& name, const std::string& base) {
    // Four is the shortest suffix, as in " (1)"; this check also keeps the indexing below inside
    // the string.
    if (name.size() < base.size() + 4 || name.compare(0, base.size(), base) != 0) return 0;
    if (name[base.size()] != ' ' || name[base.size() + 1] != '(' || name.back() != ')') return 0;
    int n = 0;
    for (std::size_t i = base.size() + 2; i + 1 < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// Strips a " (n)" suffix so that copies of copies count with their template.
std::string TemplateBase(const std::string& name) {
    const auto open = name.rfind(" (");
    if (open == std::string::npos || name.back() != ')') return name;
    const std::string base = name.substr(0, open);
    // Only a numeric suffix is removed, and only the last one: "Row (2)" gives "Row", "Row (1)
    // (2)" gives "Row (1)", and "Row (new)" stays whole.
    return TemplateNumber(name, base) > 0 ? base : name;
}

}  // namespace

TimeState& Time() {
    // Lets callers read time while no engine exists; values written to it are not carried over to
    // an engine created later.
    static TimeState fallback;
    return g_current ? g_current->time() : fallback;
}

Engine::Engine() : persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {
    previous_ = g_current;
    g_current = this;
    active_ = std::make_unique<Scene>("");
}

Engine::~Engine() {
    scheduler_.Clear();
    ++buildDepth_;  // no hooks run while the tree is torn down
    for (auto* scene : {active_.get(), persistent_.get()}) {
        while (scene && !scene->roots().empty()) {
            // Taking the root out of the scene moves its ownership here, so each tree is freed at
            // the end of its loop pass and the loop ends when no roots are left.
            auto root = scene->TakeRoot(scene->roots().back().get());
            for (auto& c : root->components()) c->destroyed_ = true;
        }
    }
    // Done after the trees are gone, so code run while they are freed still finds this engine as
    // the current one.
    g_current = previous_;
}

Engine* Engine::Current() { return g_current; }

void Engine::Step(double realSeconds) {
    if (realSeconds < 0) realSeconds = 0;
    inFrame_ = true;
    ++time_.frameCount;
    time_.unscaledDeltaTime = static_cast<float>(realSeconds);
    time_.unscaledTime += realSeconds;
    // The cap applies before the scale. With a cap of 0.1 and a scale of 2, a 0.5 second hitch
    // advances game time by 0.2, while unscaledTime still grows by the full 0.5.
    time_.deltaTime = std::min(static_cast<float>(realSeconds), time_.maximumDeltaTime) * time_.timeScale;
    time_.time += time_.deltaTime;

    DispatchInput();
    RunStarts();
    // The count is fixed up front, so components registered during the pass get their first update
    // next frame. Indexing is needed because a registration may reallocate the list.
    const std::size_t updates = updateList_.size();
    for (std::size_t i = 0; i < updates; ++i) {
        Component* c = updateList_[i];
        if (!c || !c->live_) continue;
        c->Notify(Component::Notification::Update);
        // The flag is read again after the call: a component that no longer claims an override
        // gives up its slot and costs nothing in later frames.
        if (!c->overridesUpdate_ && c->updateSlot_ >= 0) {
            updateList_[c->updateSlot_] = nullptr;
            c->updateSlot_ = -1;
        }
    }
    scheduler_.Tick();
    // Components queued during updates and routines get their Start here, before the LateUpdate
    // pass.
    RunStarts();
    const std::size_t lates = lateList_.size();
    for (std::size_t i = 0; i < lates; ++i) {
        Component* c = lateList_[i];
        if (!c || !c->live_) continue;
        c->Notify(Component::Notification::LateUpdate);
        if (!c->overridesLateUpdate_ && c->lateSlot_ >= 0) {
            lateList_[c->lateSlot_] = nullptr;
            c->lateSlot_ = -1;
        }
    }
    // Runs while inFrame_ is still set, so hooks that destroy objects keep queueing them, and
    // before drawing, so removed objects are not drawn.
    EndOfFrame();
    inFrame_ = false;
    if (renderer_) {
        DrawList list;
        BuildDrawList(list);
        renderer_->Present(list, screenSize_);
    }
}

void Engine::Advance(double seconds, double frameSeconds) {
    double done = 0;
    // The tolerance stops rounding error from adding a tiny extra frame. Advance(0.05, 0.02) steps
    // 0.02, 0.02 and then the remaining 0.01.
    while (done + 1e-9 < seconds) {
        const double dt = std::min(frameSeconds, seconds - done);
        Step(dt);
        done += dt;
    }
}

namespace {

// The nearest object from `from` upwards with enabled components of kind T, and those components.
template <class T>
std::vector<T*> HandlersAbove(GameObject* from, GameObject** owner = nullptr) {
    std::vector<T*> out;
    for (GameObject* o = from; o; o = o->parent()) {
        for (auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<T*>(c.get())) out.push_back(h);
        }
        // The search stops at the first object with a match, so handlers further up don't get the
        // event. A null start gives an empty list and leaves owner untouched.
        if (!out.empty()) {
            if (owner) *owner = o;
            return out;
        }
    }
    return out;
}

// The object still exists and is the one that was noted (not a new one at its address).
GameObject* StillLive(const GameObject* o, std::uint64_t id) {
    // The address is checked for life before the object is read; the id then tells it apart from a
    // newer object allocated at the same place.
    return o && GameObject::IsAlive(o) && !o->destroyed() && o->id() == id ? const_cast<GameObject*>(o) : nullptr;
}

bool InChain(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

}  // namespace

void Engine::PointerDown(Vec2 p) {
    Input::Press& press = input_.press_;
    press = {};
    press.down = true;
    press.start = press.last = p;
    GameObject* hit = HitTest(p);
    if (hit) {
        press.object = hit;
        press.objectId = hit->id();
    }
    GameObject* dragOwner = nullptr;
    // The drag target is chosen at press time and may be an ancestor of the pressed object, such
    // as a list around a button.
    if (!HandlersAbove<DragHandler>(hit, &dragOwner).empty()) {
        press.dragObject = dragOwner;
        press.dragId = dragOwner->id();
    }
    for (auto* h : HandlersAbove<PointerDownHandler>(hit)) h->OnPointerDown(p);
}

void Engine::PointerExit(Vec2 p) {
    Input::Press& press = input_.press_;
    // The flag is set before the handlers run, so a press is told of its exit at most once,
    // whether a drag or sliding off caused it.
    if (press.exited) return;
    press.exited = true;
    if (GameObject* o = StillLive(press.object, press.objectId))
        for (auto* h : HandlersAbove<PointerExitHandler>(o)) h->OnPointerExit(p);
}

void Engine::PointerMove(Vec2 p) {
    Input::Press& press = input_.press_;
    if (!press.down) return;
    GameObject* dragObject = StillLive(press.dragObject, press.dragId);
    if (!press.dragging && dragObject && (p - press.start).Length() > Input::kDragThreshold) {
        // The press becomes a drag: the pressed control lets go, the scroll view takes over.
        press.dragging = true;
        PointerExit(p);
        for (auto* h : HandlersAbove<DragHandler>(dragObject)) h->OnBeginDrag(press.start);
        // Going back to the start makes the first OnDrag include the distance covered below the
        // threshold. If the press began at y 0, last stood at 8 and the pointer is now at 30, the
        // handler gets 30 and not 22.
        press.last = press.start;
    }
    if (press.dragging) {
        if (dragObject)
            for (auto* h : HandlersAbove<DragHandler>(dragObject)) h->OnDrag(p - press.last);
    } else if (!press.exited) {
        GameObject* o = StillLive(press.object, press.objectId);
        // Moving onto a child of the pressed object doesn't count as leaving it. Once left, the
        // press stays exited even if the pointer returns, so it can't become a click.
        if (o && !InChain(HitTest(p), o)) PointerExit(p);
    }
    press.last = p;
}

void Engine::PointerUp(Vec2 p) {
    Input::Press& press = input_.press_;
    if (!press.down) return;
    // The release point is treated as a move first, so a last jump can still start a drag or leave
    // the object.
    PointerMove(p);
    // The press is copied and reset before any handler runs, so handlers see a finished press and
    // the rest of this method works from the copy.
    const Input::Press done = press;
    press = {};
    GameObject* pressed = StillLive(done.object, done.objectId);
    if (done.dragging) {
        if (GameObject* d = StillLive(done.dragObject, done.dragId))
            for (auto* h : HandlersAbove<DragHandler>(d)) h->OnEndDrag(p);
    }
    if (pressed)
        for (auto* h : HandlersAbove<PointerUpHandler>(pressed)) h->OnPointerUp(p);
    // A tap elsewhere takes the keyboard focus away from a focused field.
    GameObject* hit = HitTest(p);
    std::vector<PointerClickHandler*> clicks = HandlersAbove<PointerClickHandler>(hit);
    PointerClickHandler* handler = clicks.empty() ? nullptr : clicks.front();
    // Press and release must lead to the same list of click handlers. Pressing a button's
    // background and releasing on its label counts, unless the label has click handlers of its
    // own. Only the first handler in the list is called.
    const bool clicked =
        !done.dragging && !done.exited && pressed && handler && clicks == HandlersAbove<PointerClickHandler>(pressed);
    // Focus is dropped before the click is delivered, so a click handler can take it. A click on
    // the focused field itself keeps it.
    if (input_.focus_ && (!clicked || dynamic_cast<KeyboardHandler*>(handler) != input_.focus_))
        input_.SetFocus(nullptr);
    if (clicked) handler->OnPointerClick(p);
}

void Engine::DispatchInput() {
    input_.keysDown_ = std::move(input_.queuedKeys_);
    input_.queuedKeys_.clear();
    // Queues are moved to locals before dispatch, so input queued by a handler waits for the next
    // frame instead of changing the list being walked.
    auto pointer = std::move(input_.queuedPointer_);
    input_.queuedPointer_.clear();
    for (const auto& e : pointer) {
        switch (e.kind) {
            case Input::PointerEvent::Down:
                // A second Down without an Up closes the earlier press at its last point, so its
                // handlers still get their release.
                if (input_.press_.down) PointerUp(input_.press_.last);
                PointerDown(e.point);
                break;
            case Input::PointerEvent::Move:
                PointerMove(e.point);
                break;
            case Input::PointerEvent::Up:
                PointerUp(e.point);
                break;
        }
    }
    auto scrolls = std::move(input_.queuedScrolls_);
    input_.queuedScrolls_.clear();
    for (const auto& s : scrolls)
        for (auto* h : HandlersAbove<ScrollHandler>(HitTest(s.point))) h->OnScroll(s.amount);
    std::string text = std::move(input_.queuedText_);
    input_.queuedText_.clear();
    // Text and keys come after pointer events, so a field focused by a tap in this frame already
    // receives them.
    if (input_.focus_) {
        if (!text.empty()) input_.focus_->OnTextInput(text);
        // Focus is read again for each key because OnKey may drop it or pass it on.
        for (KeyCode k : input_.keysDown_)
            if (input_.focus_) input_.focus_->OnKey(k);
    }
}

void Engine::RegisterUpdate(Component* c) {
    // A slot of -1 means "not in the list", so registering twice adds nothing.
    if (c->overridesUpdate_ && c->updateSlot_ < 0) {
        c->updateSlot_ = static_cast<std::int32_t>(updateList_.size());
        updateList_.push_back(c);
    }
    if (c->overridesLateUpdate_ && c->lateSlot_ < 0) {
        c->lateSlot_ = static_cast<std::int32_t>(lateList_.size());
        lateList_.push_back(c);
    }
}

void Engine::UnregisterUpdate(Component* c) {
    // The slot is emptied rather than erased: a pass may be running over the list, and the slots
    // of other components are indexes into it. EndOfFrame closes the gaps.
    if (c->updateSlot_ >= 0) updateList_[c->updateSlot_] = nullptr;
    if (c->lateSlot_ >= 0) lateList_[c->lateSlot_] = nullptr;
    c->updateSlot_ = c->lateSlot_ = -1;
    std::erase(startQueue_, c);
}

void Engine::QueueStart(Component* c) { startQueue_.push_back(c); }

void Engine::RunStarts() {
    // A Start may queue more components, so batches are taken until the queue stays empty. Setting
    // started_ before the call keeps a component queued twice from starting twice.
    while (!startQueue_.empty()) {
        auto batch = std::move(startQueue_);
        startQueue_.clear();
        for (std::size_t i = 0; i < batch.size(); ++i) {
            Component* c = batch[i];
            if (!c || c->started_ || !c->live_) continue;
            c->started_ = true;
            c->Notify(Component::Notification::Start);
        }
    }
}

void Engine::EndOfFrame() {
    for (auto& p : pendingAsync_) {
        // An operation waiting for permission to activate stays at this value. One requested in
        // frame 10 is left alone at the end of frame 10 and reaches 0.9 at the end of frame 11.
        if (time_.frameCount > p.requestedFrame) p.op->progress = 0.9f;
    }
    // Scene loads first: the old scene goes with everything in it.
    std::vector<PendingAsync> ready;
    std::erase_if(pendingAsync_, [&](PendingAsync& p) {
        // Ready loads are only set aside here and run further down, after the destructions. Those
        // without allowSceneActivation stay queued for later frames.
        if (time_.frameCount <= p.requestedFrame || !p.op->allowSceneActivation) return false;
        ready.push_back(std::move(p));
        return true;
    });
    auto components = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    // Single components go before whole objects, because freeing an object frees its components
    // too and would leave stale pointers in this list.
    for (Component* c : components) DestroyComponentNow(c);
    // Hooks run by a destruction may mark further objects, so this repeats until none are left.
    // The life check skips an object already freed along with its parent.
    while (!pendingDestroy_.empty()) {
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (GameObject* o : batch)
            if (Alive(o)) DestroyNow(o);
    }
    if (!pendingLoad_.empty()) {
        // One name is held, so the last LoadScene of a frame wins. It is cleared before the load,
        // so a scene requested by a sceneLoaded listener is kept for the next frame.
        const std::string name = std::move(pendingLoad_);
        pendingLoad_.clear();
        PerformLoad(name);
    }
    for (auto& p : ready) {
        PerformLoad(p.name);
        p.op->progress = 1;
        p.op->isDone = true;
    }
    // Settle the update lists: drop the slots of components that went away.
    auto compact = [](std::vector<Component*>& list, std::int32_t Component::*slot) {
        // Removes the emptied slots and renumbers the rest in unchanged order: [A, null, C]
        // becomes [A, C] and C's slot goes from 2 to 1. No pass is running over the lists at this
        // point.
        std::erase(list, nullptr);
        for (std::size_t i = 0; i < list.size(); ++i) list[i]->*slot = static_cast<std::int32_t>(i);
    };
    compact(updateList_, &Component::updateSlot_);
    compact(lateList_, &Component::lateSlot_);
}

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = owned.get();
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(owned));
    } else {
        active_->AddRoot(std::move(owned));
    }
    return raw;
}

namespace {

// Copies a single object's own settings and records old to new in the map; components and children
// are added by the caller.
std::unique_ptr<GameObject> CloneTree(const GameObject& src, std::unordered_map<const void*, void*>& map) {
    auto copy = std::make_unique<GameObject>(src.name());
    map[&src] = copy.get();
    copy->SetActive(src.activeSelf());
    copy->rect() = src.rect();
    copy->SetLocalEulerAngles(src.localEulerAngles());
    copy->SetLocalScale(src.localScale());
    return copy;
}

}  // namespace

GameObject* Engine::Instantiate(const GameObject& original, GameObject* parent) {
    std::unordered_map<const void*, void*> map;
    std::vector<Component*> copies;
    // Copies the tree without waking anything; hooks run once the copy is complete.
    std::function<std::unique_ptr<GameObject>(const GameObject&)> copyTree = [&](const GameObject& src) {
        auto copy = CloneTree(src, map);
        copy->localZ_ = src.localZ_;
        for (auto& c : src.components()) {
            if (c->destroyed()) continue;
            auto cc = c->Clone();
            cc->object_ = copy.get();
            map[c.get()] = cc.get();
            // Remembered for the second pass below. A component may refer to one copied later, so
            // references can be redirected only once the map covers the whole tree.
            copies.push_back(cc.get());
            copy->components_.push_back(std::move(cc));
        }
        for (auto& ch : src.children()) {
            if (ch->destroyed()) continue;
            auto child = copyTree(*ch);
            child->parent_ = copy.get();
            copy->children_.push_back(std::move(child));
        }
        return copy;
    };
    auto root = copyTree(original);
    const RefVisitor visitor(map);
    for (Component* c : copies) c->VisitRefs(visitor);

    // "Row (n)": the smallest number not used by a live sibling of the same template.
    const std::string base = TemplateBase(original.name());
    // Names that don't match the template add a harmless 0, since the search starts at 1. With
    // "Row (1)" and "Row (3)" present, the copy becomes "Row (2)".
    std::vector<int> used;
    auto consider = [&](const GameObject& o) {
        if (!o.destroyed()) used.push_back(TemplateNumber(o.name(), base));
    };
    if (parent) {
        for (auto& ch : parent->children()) consider(*ch);
    } else {
        for (auto& r : active_->roots()) consider(*r);
    }
    int n = 1;
    while (std::find(used.begin(), used.end(), n) != used.end()) ++n;
    root->SetName(base + " (" + std::to_string(n) + ")");

    GameObject* raw = root.get();
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(root));
    } else {
        active_->AddRoot(std::move(root));
    }
    // Inside a build the copy stays asleep, and the outermost EndBuild wakes it with everything
    // else.
    if (!building()) raw->SyncTree();
    return raw;
}

void Engine::Destroy(GameObject* object) {
    // pendingDestroy_ makes repeated requests harmless: each object is queued once.
    if (!object || !Alive(object) || object->pendingDestroy_) return;
    if (!inFrame_) {
        DestroyNow(object);
        return;
    }
    object->pendingDestroy_ = true;
    pendingDestroy_.push_back(object);
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    // Marked right away, even when the hooks and the freeing wait for the end of the frame; this
    // also turns a second request into a no-op.
    component->destroyed_ = true;
    if (!inFrame_) {
        DestroyComponentNow(component);
        return;
    }
    pendingComponentDestroy_.push_back(component);
}

void Engine::DestroyComponentNow(Component* c) {
    GameObject* o = c->object_;
    if (!Alive(o)) return;
    auto& list = o->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it == list.end()) return;
    // Taken out of the object's list before the hooks run, so they no longer find it there, while
    // this local keeps it allocated until the method returns.
    auto owned = std::move(*it);
    list.erase(it);
    if (owned->live_) {
        owned->live_ = false;
        UnregisterUpdate(owned.get());
        owned->Notify(Component::Notification::Disable);
    }
    if (owned->awoken_) owned->Notify(Component::Notification::Destroy);
    scheduler_.StopOwner(owned.get());
    // Repeated because the hooks above may have registered or queued the component again, and an
    // entry left behind would outlive it.
    UnregisterUpdate(owned.get());
    if (input_.focus_ && dynamic_cast<KeyboardHandler*>(owned.get()) == input_.focus_) input_.focus_ = nullptr;
}

void Engine::DestroyNow(GameObject* object) {
    if (!Alive(object)) return;
    object->pendingDestroy_ = true;
    // Ownership moves here, so the tree is already out of the hierarchy while its hooks run but
    // stays allocated until the reset at the end.
    std::unique_ptr<GameObject> owned = object->DetachFromParent();
    // Tear down depth first: every component is disabled and told it is destroyed.
    std::function<void(GameObject*)> teardown = [&](GameObject* o) {
        // The children are listed first because hooks run during the recursion may change
        // children_.
        std::vector<GameObject*> kids;
        for (auto& ch : o->children_) kids.push_back(ch.get());
        for (auto* k : kids) teardown(k);
        // Every component is disabled before any is marked destroyed, so that one which unsubscribes
        // from a sibling (a button's click) in its OnDisable still finds that sibling.
        for (auto& c : o->components_) {
            Component* comp = c.get();
            if (comp->live_) {
                comp->live_ = false;
                UnregisterUpdate(comp);
                comp->Notify(Component::Notification::Disable);
            }
        }
        for (auto& c : o->components_) {
            Component* comp = c.get();
            comp->destroyed_ = true;
            if (comp->live_) {
                // Enabled again by a sibling's OnDisable: it ends here all the same.
                comp->live_ = false;
                UnregisterUpdate(comp);
                comp->Notify(Component::Notification::Disable);
            }
            // A component that never woke gets no Destroy notification, so the hook always has an
            // earlier wake-up to match.
            if (comp->awoken_) comp->Notify(Component::Notification::Destroy);
            scheduler_.StopOwner(comp);
            UnregisterUpdate(comp);
            // A focused field inside the destroyed tree loses the focus without a callback.
            if (input_.focus_ && dynamic_cast<KeyboardHandler*>(comp) == input_.focus_) input_.focus_ = nullptr;
        }
        o->pendingDestroy_ = true;
    };
    teardown(object);
    owned.reset();
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Survival is decided per root: the whole tree around the object moves to the persistent
    // scene, not just the object.
    GameObject* root = object->Root();
    if (IsPersistent(root)) return;
    Scene* scene = root->scene_;
    if (!scene) return;
    persistent_->AddRoot(scene->TakeRoot(root));
}

bool Engine::IsPersistent(const GameObject* object) const {
    // Only the root's scene_ is compared, so the answer for a child is that of its tree; null
    // gives false.
    const GameObject* o = object;
    while (o && o->parent()) o = o->parent();
    return o && o->scene_ == persistent_.get();
}

GameObject* Engine::FindObject(std::string_view name, bool includeInactive) const {
    std::function<GameObject*(GameObject*)> find = [&](GameObject* o) -> GameObject* {
        // Cutting the walk at an inactive object skips everything below it, so testing activeSelf
        // is enough to mean active in the hierarchy.
        if (o->destroyed() || (!includeInactive && !o->activeSelf())) return nullptr;
        if (o->name() == name) return o;
        for (auto& ch : o->children())
            if (auto* hit = find(ch.get())) return hit;
        return nullptr;
    };
    for (auto* root : Roots())
        if (auto* hit = find(root)) return hit;
    return nullptr;
}

std::vector<GameObject*> Engine::Roots() const {
    // Callers get a snapshot of pointers, so the scenes may gain or lose roots while they loop;
    // SyncAll therefore checks that each root is still alive.
    std::vector<GameObject*> out;
    for (auto& r : active_->roots()) out.push_back(r.get());
    for (auto& r : persistent_->roots()) out.push_back(r.get());
    return out;
}

void Engine::RegisterScene(std::string name, SceneBuilder builder) { builders_[std::move(name)] = std::move(builder); }

bool Engine::HasScene(std::string_view name) const { return builders_.find(name) != builders_.end(); }

bool Engine::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + std::string(name) + "' is not registered");
        return false;
    }
    if (inFrame_) {
        pendingLoad_ = std::string(name);
    } else {
        PerformLoad(std::string(name));
    }
    return true;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    if (!HasScene(name)) {
        Log::Error("Scene '" + std::string(name) + "' is not registered");
        // Reported as done at once, so code waiting on the operation doesn't wait forever for an
        // unknown scene.
        op->isDone = true;
        return op;
    }
    pendingAsync_.push_back({std::string(name), op, time_.frameCount});
    return op;
}

const std::string& Engine::activeSceneName() const { return active_->name(); }

void Engine::PerformLoad(const std::string& name) {
    auto it = builders_.find(name);
    if (it == builders_.end()) return;
    const bool wasIn = inFrame_;
    inFrame_ = false;  // objects of the old scene go at once
    while (!active_->roots().empty()) DestroyNow(active_->roots().back().get());
    // The new scene must be in place before the builder runs, because CreateObject adds roots to
    // whatever active_ holds.
    active_ = std::make_unique<Scene>(name);
    BeginBuild();
    it->second();
    EndBuild();
    inFrame_ = wasIn;
    // Listeners are called from a copy, so one may add or remove entries in sceneLoaded while it
    // runs.
    auto listeners = sceneLoaded;
    for (auto& fn : listeners)
        if (fn) fn(name);
}

void Engine::BeginBuild() { ++buildDepth_; }

void Engine::EndBuild() {
    // Only the outermost end wakes objects: depth 2 to 1 does nothing, 1 to 0 syncs all roots. An
    // end without a begin is ignored.
    if (buildDepth_ > 0 && --buildDepth_ == 0) SyncAll();
}

void Engine::SyncAll() {
    for (auto* root : Roots())
        if (Alive(root)) root->SyncTree();
}

void Engine::ForEachComponent(const std::function<void(Component*)>& fn) {
    std::vector<Component*> live;
    for (auto* root : Roots()) CollectLive(root, live);
    // live_ is checked again because an earlier callback may have disabled a component collected
    // before it.
    for (auto* c : live)
        if (c->live_) fn(c);
}

void Engine::Broadcast(Component::Notification what) {
    ForEachComponent([what](Component* c) { c->Notify(what); });
}

void Engine::SetPaused(bool paused) {
    if (paused_ == paused) return;
    // Changed before the broadcast, so hooks that ask paused() see the new state; setting the same
    // value again sends nothing.
    paused_ = paused;
    Broadcast(paused ? Component::Notification::Paused : Component::Notification::Resumed);
}

void Engine::SetFocused(bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    Broadcast(focused ? Component::Notification::FocusGained : Component::Notification::FocusLost);
}

void Engine::Quit() {
    if (quit_) return;
    quit_ = true;
    Broadcast(Component::Notification::Quit);
}

std::size_t Engine::ObjectCount() const {
    std::size_t n = 0;
    std::function<void(const GameObject*)> count = [&](const GameObject* o) {
        // Inactive objects count too, as do those marked for destruction but not yet freed.
        ++n;
        for (auto& ch : o->children()) count(ch.get());
    };
    for (auto* root : Roots()) count(root);
    return n;
}

// Drawing and hit testing walk the tree back to front, passing each parent's rectangle down,
// and the clip of the masks above (world space).
namespace {

struct Clip {
    bool on = false;
    Rect rect;
    bool Excludes(const Rect& r) const { return on && !rect.Overlaps(r); }
};

// The upright box around the transformed corners. A 100 by 100 square turned by 45 degrees gives a
// box about 141 wide, so a rotated mask clips to its box and not to its exact shape.
Rect BoundsOf(const Rect& local, const Affine& world) {
    const Vec2 corners[4] = {world.Apply({local.x, local.y}), world.Apply({local.x + local.w, local.y}),
                             world.Apply({local.x, local.y + local.h}),
                             world.Apply({local.x + local.w, local.y + local.h})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const auto& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// Visits parents before children and siblings in list order, so later visits lie on top. Alpha,
// blocking and clip are passed by value, so what one branch changes never reaches its siblings.
struct Walker {
    const Engine& engine;
    template <class Fn>
    void Walk(GameObject* o, const Rect& parentRect, const Affine& parentWorld, float alpha, bool blocks, Clip clip,
              Fn& fn) const {
        if (!o->activeSelf() || o->destroyed()) return;
        const Affine world = parentWorld * o->LocalMatrixIn(parentRect);
        const Rect local = o->LocalRectIn(parentRect);
        bool masks = false;
        for (auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (c->kind() == Component::Kind::Mask) masks = true;
            if (c->kind() != Component::Kind::Group) continue;
            auto* g = static_cast<const CanvasGroup*>(c.get());
            // Groups combine downwards: 0.5 inside 0.5 shows at 0.25, and once a group stops
            // blocking raycasts nothing below can turn it back on.
            alpha *= g->alpha;
            blocks = blocks && g->blocksRaycasts;
        }
        // Called before the object's own mask is applied, so a mask limits its descendants but not
        // itself.
        fn(o, local, world, alpha, blocks, clip);
        if (masks) {
            const Rect bounds = BoundsOf(local, world);
            clip.rect = clip.on ? Rect::Intersection(clip.rect, bounds) : bounds;
            clip.on = true;
        }
        for (auto& ch : o->children()) Walk(ch.get(), local, world, alpha, blocks, clip, fn);
    }
    Rect ScreenRect() const { return {0, 0, engine.screenSize().x, engine.screenSize().y}; }
};

}  // namespace

void Engine::BuildDrawList(DrawList& list) const {
    Walker w{*this};
    auto draw = [&list](GameObject* o, const Rect& local, const Affine& world, float alpha, bool, const Clip& clip) {
        if (alpha <= 0.001f) return;
        if (clip.on && clip.rect.w <= 0) return;
        bool boundsKnown = false;
        for (auto& c : o->components()) {
            if (c->kind() != Component::Kind::Graphic || !c->isActiveAndEnabled()) continue;
            if (clip.on && !boundsKnown) {
                // Leaves only this object's drawing. The walk still goes on to its children, which
                // may reach into the view.
                if (clip.Excludes(BoundsOf(local, world))) return;  // wholly outside its view
                boundsKnown = true;
            }
            // Marks where this graphic's commands begin, so the clip is set on these and not on
            // commands added earlier.
            const std::size_t first = list.commands.size();
            static_cast<const Graphic*>(c.get())->Draw(list, {world, local, alpha});
            if (!clip.on) continue;
            for (std::size_t i = first; i < list.commands.size(); ++i) {
                list.commands[i].clipped = true;
                list.commands[i].clip = clip.rect;
            }
        }
    };
    for (auto* root : Roots()) w.Walk(root, w.ScreenRect(), Affine{}, 1.f, true, Clip{}, draw);
}

GameObject* Engine::HitTest(Vec2 point) const {
    Walker w{*this};
    GameObject* hit = nullptr;
    auto test = [&](GameObject* o, const Rect& local, const Affine& world, float, bool blocks, const Clip& clip) {
        if (!blocks || (clip.on && !clip.rect.Contains(point))) return;
        for (auto& c : o->components()) {
            if (c->kind() != Component::Kind::Graphic || !c->isActiveAndEnabled()) continue;
            if (!static_cast<const Graphic*>(c.get())->raycastTarget) continue;
            // The point is brought into the object's own space, so rotated or scaled targets are
            // tested exactly. Later hits overwrite earlier ones, which leaves the top-most. Alpha
            // plays no part: a fully transparent target can still be hit.
            if (local.Contains(world.Inverse().Apply(point))) hit = o;
        }
    };
    for (auto* root : Roots()) w.Walk(root, w.ScreenRect(), Affine{}, 1.f, true, Clip{}, test);
    return hit;
}

std::optional<Rect> Engine::ClipRectOf(const GameObject& object) const {
    std::optional<Rect> clip;
    // Starts at the parent, matching the walk above, where a mask doesn't clip itself. Masks {0,
    // 0, 100, 100} and {50, 0, 100, 100} leave {50, 0, 50, 100}.
    for (const GameObject* o = object.parent(); o; o = o->parent()) {
        bool masks = false;
        for (auto& c : o->components())
            if (c->kind() == Component::Kind::Mask && c->isActiveAndEnabled()) masks = true;
        if (!masks) continue;
        const Rect r = o->WorldRect();
        clip = clip ? Rect::Intersection(*clip, r) : r;
    }
    return clip;
}

}  // namespace engine
