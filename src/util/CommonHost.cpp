/*
 * Runs routines on persistent components for code that has no component of its own, and refers to
 * hosts by id instead of by pointer. Each host enters a shared list when built and leaves it when
 * destroyed, so stopping or querying a routine first looks its host up there and does nothing if
 * it is gone. CommonHost::instance makes the shared host on demand, and ObjectRef gives game
 * objects a similar checked lookup.
 */
#include "util/CommonHost.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

std::uint64_t g_nextHostId = 1;
CommonHost* g_commonHost = nullptr;

// The list is created on first use, so it exists even for a host built during static
// initialisation.
std::vector<PersistentHost*>& LiveHosts() {
    static std::vector<PersistentHost*> hosts;
    return hosts;
}

PersistentHost* FindHost(std::uint64_t id) {
    for (PersistentHost* h : LiveHosts())
        if (h->hostId() == id) return h;
    return nullptr;
}

bool InDestroyedTree(const engine::GameObject* object) {
    // Walks up the parents because an object under a destroyed ancestor counts as gone even when
    // it is not marked itself.
    for (const engine::GameObject* o = object; o; o = o->parent())
        if (o->destroyed()) return true;
    return false;
}

}  // namespace

PersistentHost::PersistentHost() : engine_(engine::Engine::Current()), id_(g_nextHostId++) {
    LiveHosts().push_back(this);
}

// A copy needs its own id and list entry; with a shared id, FindHost would return whichever host
// comes first and routines could be looked up in the wrong one.
PersistentHost::PersistentHost(const PersistentHost& other)
    : Component(other), engine_(engine::Engine::Current()), id_(g_nextHostId++) {
    LiveHosts().push_back(this);
}

PersistentHost::~PersistentHost() { std::erase(LiveHosts(), this); }

HostRoutine PersistentHost::Run(engine::Routine routine) {
    const engine::RoutineHandle handle = StartCoroutine(std::move(routine));
    return handle ? HostRoutine{id_, handle} : HostRoutine{};
}

bool PersistentHost::usable() const {
    const engine::GameObject* o = gameObject();
    // The last test rejects a host that belongs to an engine other than the current one.
    return o && !destroyed() && !InDestroyedTree(o) && o->activeInHierarchy() && engine_ == engine::Engine::Current();
}

void PersistentHost::StopRoutine(HostRoutine routine) {
    if (!routine) return;
    // A live host's engine is alive too: the engine destroys its objects before it goes.
    if (PersistentHost* host = FindHost(routine.host); host && host->engine_)
        host->engine_->scheduler().Stop(routine.handle);
}

bool PersistentHost::IsRoutineRunning(HostRoutine routine) {
    if (!routine) return false;
    PersistentHost* host = FindHost(routine.host);
    return host && host->engine_ && host->engine_->scheduler().IsRunning(routine.handle);
}

engine::GameObject* PersistentHost::CreateHostObject(const char* name) {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) {
        engine::Log::Error(std::string("no engine runs: the host ") + name + " cannot be made");
        return nullptr;
    }
    engine::GameObject* object = engine->CreateObject(name);
    engine->DontDestroyOnLoad(object);
    return object;
}

CommonHost::~CommonHost() {
    // A replaced host may be destroyed after its successor was made, and must not clear the
    // pointer to that one.
    if (g_commonHost == this) g_commonHost = nullptr;
}

CommonHost* CommonHost::instance() {
    // An unusable host, for example one on an inactive object, is not repaired: a new one takes
    // its place, while routines of the old one can still be found by its id.
    if (g_commonHost && g_commonHost->usable()) return g_commonHost;
    engine::GameObject* object = CreateHostObject("CommonHost");
    if (!object) return nullptr;
    g_commonHost = object->AddComponent<CommonHost>();
    return g_commonHost;
}

HostRoutine CommonHost::Start(engine::Routine routine) {
    CommonHost* host = instance();
    return host ? host->Run(std::move(routine)) : HostRoutine{};
}

ObjectRef::ObjectRef(engine::GameObject* object) {
    // An object already on its way out leaves the reference empty, so get returns null from the
    // start.
    if (!object || InDestroyedTree(object)) return;
    object_ = object;
    id_ = object->id();
}

engine::GameObject* ObjectRef::get() const {
    // The id tells the object apart from a later one built at the same address.
    if (!object_ || !engine::GameObject::IsAlive(object_) || object_->id() != id_) return nullptr;
    return InDestroyedTree(object_) ? nullptr : object_;
}
