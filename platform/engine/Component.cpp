/*
 * Moves a component through its lifecycle by comparing its flags with the activity of its object.
 * Sync makes the transitions, adds the component to or removes it from the engine's update lists,
 * and calls the hooks through Notify. Start is only queued here; the engine runs it later in a
 * frame.
 */
#include "platform/engine/Component.h"

#include <exception>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace engine {

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Sync();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    // A refused start returns an empty handle instead of failing.
    if (!object_ || destroyed_ || !object_->activeInHierarchy()) {
        Log::Warning(std::string("a routine cannot start on the inactive object ") + (object_ ? object_->name() : "?"));
        return {};
    }
    return Engine::Current()->scheduler().Start(std::move(routine), this);
}

void Component::StopCoroutine(RoutineHandle handle) { Engine::Current()->scheduler().Stop(handle); }

void Component::StopAllCoroutines() { Engine::Current()->scheduler().StopOwner(this); }

void Component::Notify(Notification what) {
    // One place where hooks are called: a hook that throws is logged and the engine goes on.
    try {
        switch (what) {
            case Notification::Awake:
                Awake();
                break;
            case Notification::Enable:
                OnEnable();
                break;
            case Notification::Disable:
                OnDisable();
                break;
            case Notification::Start:
                Start();
                break;
            case Notification::Update:
                // The base Update and LateUpdate clear a flag that Engine::Step reads after the
                // call, to stop calling components that don't override them.
                Update();
                break;
            case Notification::LateUpdate:
                LateUpdate();
                break;
            case Notification::Paused:
                OnApplicationPause(true);
                break;
            case Notification::Resumed:
                OnApplicationPause(false);
                break;
            case Notification::FocusGained:
                OnApplicationFocus(true);
                break;
            case Notification::FocusLost:
                OnApplicationFocus(false);
                break;
            case Notification::Quit:
                OnApplicationQuit();
                break;
            case Notification::Destroy:
                OnDestroy();
                break;
        }
    } catch (const std::exception& ex) {
        Log::Error(std::string(TypeName()) + ": " + ex.what());
    } catch (...) {
        Log::Error(std::string(TypeName()) + ": unknown exception");
    }
}

void Component::Sync() {
    Engine* engine = Engine::Current();
    // During a build only the flags change; the outermost EndBuild syncs the tree afterwards.
    if (!object_ || !engine || engine->building()) return;
    const bool objectActive = object_->activeInHierarchy() && !destroyed_;
    if (objectActive && !awoken_) {
        // Set before the hook, so a nested Sync from inside Awake can't wake the component twice.
        // Awake depends on the object alone and runs for a disabled component too.
        awoken_ = true;
        Notify(Notification::Awake);
        if (destroyed_ || !object_->activeInHierarchy()) return;
    }
    // enabled_ is read after Awake, which may have changed it.
    const bool shouldLive = objectActive && enabled_ && !destroyed_;
    if (shouldLive && !live_) {
        // Set before OnEnable, so a hook that disables its own component reaches the branch below.
        live_ = true;
        engine->RegisterUpdate(this);
        Notify(Notification::Enable);
        if (!started_) engine->QueueStart(this);
    } else if (!shouldLive && live_) {
        live_ = false;
        engine->UnregisterUpdate(this);
        Notify(Notification::Disable);
    }
    // Disabling only the component leaves its routines running; an inactive object or destruction
    // ends them.
    if (!object_->activeInHierarchy() || destroyed_) engine->scheduler().StopOwner(this);
}

}  // namespace engine
