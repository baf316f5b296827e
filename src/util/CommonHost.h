#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace engine {
class Engine;
}

// A routine started on one of the persistent hosts. Hosts are numbered over the whole run (across
// engines), so a handle kept after its host went away never reaches a routine of another host.
struct HostRoutine {
    std::uint64_t host = 0;
    engine::RoutineHandle handle;
    explicit operator bool() const { return static_cast<bool>(handle); }
    bool operator==(const HostRoutine&) const = default;
};

// The shared part of the hidden hosts that run routines for plain objects. A host belongs to the
// engine that was current when it was made and survives scene loads.
class PersistentHost : public engine::Component {
  public:
    // Starts `routine` on this host; the handle is null when the routine ended at once.
    HostRoutine Run(engine::Routine routine);
    // True while routines can run here: not destroyed, its object active, its engine current.
    bool usable() const;
    std::uint64_t hostId() const { return id_; }

    // Stops a routine of whichever live host started it; a stale or null handle does nothing.
    static void StopRoutine(HostRoutine routine);
    static bool IsRoutineRunning(HostRoutine routine);

  protected:
    PersistentHost();
    // A copy is a host of its own with a new number.
    PersistentHost(const PersistentHost& other);
    ~PersistentHost() override;
    // A new root object named `name` in the current engine, marked to survive scene loads;
    // null when no engine runs.
    static engine::GameObject* CreateHostObject(const char* name);

  private:
    engine::Engine* engine_ = nullptr;
    std::uint64_t id_ = 0;
};

// The host on which any code runs timed routines that must not end with a screen.
class CommonHost : public PersistentHost {
    LUDO_COMPONENT(CommonHost)
  public:
    CommonHost() = default;
    CommonHost(const CommonHost& other) = default;
    ~CommonHost() override;

    // The live host; a new one (object "CommonHost") when there is none or the old one's object
    // was deactivated or destroyed. Null only when no engine runs.
    static CommonHost* instance();
    // Runs `routine` on the live host. Null handle when it ended at once or no engine runs.
    static HostRoutine Start(engine::Routine routine);
    static void Stop(HostRoutine routine) { StopRoutine(routine); }
    static bool IsRunning(HostRoutine routine) { return IsRoutineRunning(routine); }
};

// A weak reference to an object for routines that outlive whoever started them: `get()` turns
// null once the object is destroyed or marked for destruction, and never touches freed memory.
class ObjectRef {
  public:
    ObjectRef() = default;
    explicit ObjectRef(engine::GameObject* object);
    engine::GameObject* get() const;
    explicit operator bool() const { return get() != nullptr; }

  private:
    engine::GameObject* object_ = nullptr;
    std::uint64_t id_ = 0;
};

// A weak reference to a component: null once the component or its object is gone.
template <class T>
class ComponentRef {
  public:
    ComponentRef() = default;
    explicit ComponentRef(T* component)
        : object_(component ? component->gameObject() : nullptr), component_(component), base_(component) {}
    T* get() const {
        engine::GameObject* o = object_.get();
        if (!o || !base_) return nullptr;
        for (auto& c : o->components()) {
            if (c.get() == base_) return !c->destroyed() && dynamic_cast<T*>(c.get()) ? component_ : nullptr;
        }
        return nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }

  private:
    ObjectRef object_;
    T* component_ = nullptr;
    const engine::Component* base_ = nullptr;  // compared only, never dereferenced
};
