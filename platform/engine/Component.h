#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "platform/engine/Routine.h"

namespace engine {

class GameObject;
class Component;

// Rewrites references held by a component after its object tree was copied: every pointer
// into the original tree is mapped to its counterpart in the copy.
class RefVisitor {
  public:
    explicit RefVisitor(const std::unordered_map<const void*, void*>& map) : map_(map) {}
    template <class T>
    void operator()(T*& ref) const {
        if (!ref) return;
        auto it = map_.find(static_cast<const void*>(ref));
        if (it != map_.end()) ref = static_cast<T*>(it->second);
    }

  private:
    const std::unordered_map<const void*, void*>& map_;
};

// Declares a component type: its name (as the automation interface shows it) and its copy.
#define LUDO_COMPONENT(T)                                             \
  public:                                                             \
    static constexpr std::string_view StaticTypeName() { return #T; } \
    std::string_view TypeName() const override { return #T; }         \
    std::unique_ptr<::engine::Component> Clone() const override { return std::make_unique<T>(*this); }

// A behaviour attached to a GameObject. The engine drives it through one dispatch point
// (Notify) that calls the lifecycle hooks below in this order: Awake once when its object is
// first active, OnEnable/OnDisable whenever it becomes (in)active, Start before its first
// Update, Update and LateUpdate every frame while enabled, OnDestroy once at the end.
// Update and LateUpdate cost nothing for components that do not override them.
class Component {
  public:
    Component() = default;
    // Copies carry the fields of the component but none of its engine state.
    Component(const Component& other) : enabled_(other.enabled_), kind_(other.kind_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual std::string_view TypeName() const = 0;
    virtual std::unique_ptr<Component> Clone() const = 0;
    // Components that hold pointers to objects or components override this to visit them.
    virtual void VisitRefs(const RefVisitor&) {}

    // Lets the engine's drawing walk find graphics and fade groups without casts.
    enum class Kind : std::uint8_t { Plain, Graphic, Group, Mask };
    Kind kind() const { return kind_; }

    GameObject* gameObject() const { return object_; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // True between OnEnable and OnDisable.
    bool isActiveAndEnabled() const { return live_; }
    bool destroyed() const { return destroyed_; }

    // Starts a timed routine owned by this component; it ends when the component is destroyed
    // or its object is deactivated.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    template <class T>
    T* GetComponent() const;

    enum class Notification {
        Awake,
        Enable,
        Disable,
        Start,
        Update,
        LateUpdate,
        Paused,
        Resumed,
        FocusGained,
        FocusLost,
        Quit,
        Destroy
    };
    void Notify(Notification what);

  protected:
    explicit Component(Kind kind) : kind_(kind) {}
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() { overridesUpdate_ = false; }
    virtual void LateUpdate() { overridesLateUpdate_ = false; }
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

  private:
    friend class GameObject;
    friend class Engine;
    // Brings the component to the state its flags and its object's activity call for.
    void Sync();

    GameObject* object_ = nullptr;
    bool enabled_ = true;
    Kind kind_ = Kind::Plain;
    bool awoken_ = false;
    bool live_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool overridesUpdate_ = true;
    bool overridesLateUpdate_ = true;
    std::int32_t updateSlot_ = -1;
    std::int32_t lateSlot_ = -1;
};

}  // namespace engine
