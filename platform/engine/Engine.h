#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Time.h"

namespace engine {

class Renderer;
struct DrawList;

// The engine: the object tree of the loaded scene and of the objects that survive scene
// loads, the frame loop, the scheduler of routines and the input of the frame. One engine is
// current at a time (the last one constructed); the statics of the app reach it through
// Engine::Current().
//
// A frame (Step) runs: time sampling, input dispatch, pending Starts, Update, routines,
// LateUpdate, then the end of the frame: scene loads, destruction of marked objects, and
// drawing when a renderer is attached.
class Engine {
  public:
    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // The current engine; never null while one exists.
    static Engine* Current();

    // Runs one frame in which `realSeconds` of real time passed (game time: scaled and capped).
    void Step(double realSeconds);
    // Runs frames of `frameSeconds` each until `seconds` have passed.
    void Advance(double seconds, double frameSeconds = 1.0 / 60);
    TimeState& time() { return time_; }
    bool inFrame() const { return inFrame_; }

    // Objects. New objects are roots of the active scene unless a parent is given.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Deep copy of `original` (components, children, layout) under `parent`. References that
    // the copied components hold into the original tree point into the copy.
    GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Marks for destruction at the end of the frame (at once outside a frame).
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DontDestroyOnLoad(GameObject* object);
    bool IsPersistent(const GameObject* object) const;

    // Finding. Only objects active in the hierarchy unless `includeInactive`.
    GameObject* FindObject(std::string_view name, bool includeInactive = false) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto* root : Roots())
            if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto* root : Roots())
            for (auto* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
        return out;
    }
    // Roots of the active scene, then the persistent roots (drawing order).
    std::vector<GameObject*> Roots() const;

    // Scenes.
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    // Loads at the end of the current frame (at once outside a frame). False for an unknown name.
    bool LoadScene(std::string_view name);
    // Loads at the end of a later frame; the operation reports progress and completion.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    Scene* activeScene() const { return active_.get(); }
    const std::string& activeSceneName() const;
    // Raised after a scene was built and its objects woke up.
    std::vector<std::function<void(const std::string&)>> sceneLoaded;

    // While a build runs, components added and objects activated wake up only when the
    // outermost build ends, so that scene code can set every field first.
    void BeginBuild();
    void EndBuild();
    bool building() const { return buildDepth_ > 0; }

    Scheduler& scheduler() { return scheduler_; }
    Input& input() { return input_; }

    // Application state.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }
    void SetFocused(bool focused);
    bool focused() const { return focused_; }
    // Runs every OnApplicationQuit and marks the engine as quitting.
    void Quit();
    bool quitRequested() const { return quit_; }

    // Drawing.
    void SetRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* renderer() const { return renderer_; }
    // The size of the screen in layout units (the root canvases use it).
    Vec2 screenSize() const { return screenSize_; }
    void SetScreenSize(Vec2 size) { screenSize_ = size; }
    // Collects what the visible objects draw, back to front.
    void BuildDrawList(DrawList& list) const;
    // The top-most visible raycast target at a point, or null.
    GameObject* HitTest(Vec2 point) const;
    // The part of the screen the masks above `object` let it show in (layout units), or nothing
    // when no mask is above it.
    std::optional<Rect> ClipRectOf(const GameObject& object) const;

    std::size_t ObjectCount() const;

  private:
    friend class Component;
    friend class GameObject;
    void RegisterUpdate(Component* c);
    void UnregisterUpdate(Component* c);
    void QueueStart(Component* c);
    void RunStarts();
    void EndOfFrame();
    void PerformLoad(const std::string& name);
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void DispatchInput();
    void PointerDown(Vec2 point);
    void PointerMove(Vec2 point);
    void PointerUp(Vec2 point);
    void PointerExit(Vec2 point);
    void Broadcast(Component::Notification what);
    void ForEachComponent(const std::function<void(Component*)>& fn);
    void SyncAll();

    TimeState time_;
    bool inFrame_ = false;
    std::map<std::string, SceneBuilder, std::less<>> builders_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::string pendingLoad_;
    struct PendingAsync {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        std::uint64_t requestedFrame;
    };
    std::vector<PendingAsync> pendingAsync_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<Component*> pendingComponentDestroy_;
    std::vector<Component*> updateList_;
    std::vector<Component*> lateList_;
    std::vector<Component*> startQueue_;
    int buildDepth_ = 0;
    Scheduler scheduler_;
    Input input_;
    bool paused_ = false;
    bool focused_ = true;
    bool quit_ = false;
    Renderer* renderer_ = nullptr;
    Vec2 screenSize_{720, 1280};
    Engine* previous_ = nullptr;
};

// Shorthands for the current engine.
inline GameObject* NewObject(std::string name, GameObject* parent = nullptr) {
    return Engine::Current()->CreateObject(std::move(name), parent);
}
inline void Destroy(GameObject* object) { Engine::Current()->Destroy(object); }

}  // namespace engine
