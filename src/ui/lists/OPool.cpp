/*
 * Recycles copies of template objects, and scatters them over a rectangle in timed bursts. A pool
 * builds its spares once, on first enabling, and registers under its key for the static calls.
 * Spawning moves a copy out of the spares and notes it as out; despawning finds its entry through
 * the copy's name, then hides and returns it. The spawner draws from a pool and relies on it being
 * ready: before that a burst yields nothing.
 */
#include "ui/lists/OPool.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "util/Rand.h"

std::map<std::string, OPool*>& OPool::pools() {
    // Created on the first call, so it does not depend on the order in which static objects are
    // set up.
    static std::map<std::string, OPool*> all;
    return all;
}

void OPool::VisitRefs(const engine::RefVisitor& v) {
    for (auto& o : objects) {
        v(o.templateObject);
        v(o.holder);
        for (auto*& s : o.spawned) v(s);
    }
}

void OPool::OnEnable() {
    // Runs at every enabling, so the pool enabled last owns the key. The copies below are made
    // only once.
    pools()[key] = this;
    if (built_) return;
    built_ = true;
    engine::Engine* engine = engine::Engine::Current();
    engine::GameObject* runtime = engine->CreateObject("RuntimeObjects", gameObject());
    for (PoolObject& entry : objects) {
        // An entry without a template gets no holder, and Find then treats it as unknown.
        if (!entry.templateObject) continue;
        if (entry.key.empty())
            entry.key = entry.templateObject->name();
        else
            entry.templateObject->SetName(entry.key);
        entry.holder = engine->CreateObject(entry.key, runtime);
        engine->CreateObject("Spawnables", entry.holder)->SetActive(false);
        engine->CreateObject("Spawned", entry.holder);
        for (int i = 0; i < entry.count; ++i) Park(entry, MakeCopy(entry));
    }
    isReady = true;
}

void OPool::OnDestroy() {
    auto it = pools().find(key);
    // Another pool may have taken the key since, and its registration must stay.
    if (it != pools().end() && it->second == this) pools().erase(it);
}

engine::GameObject* OPool::MakeCopy(PoolObject& entry) {
    engine::GameObject* copy = engine::Engine::Current()->Instantiate(*entry.templateObject, entry.holder);
    // The name has to begin with the key and " (", because Despawn recovers the key from it.
    copy->SetName(entry.key + " (" + std::to_string(entry.holder->childCount() - 2) + ")");
    return copy;
}

void OPool::Park(PoolObject& entry, engine::GameObject* copy) {
    // Does nothing for a copy just made, which is not in the list yet.
    std::erase(entry.spawned, copy);
    copy->SetActive(false);
    copy->SetParent(entry.holder->Find("Spawnables"));
    copy->SetPosition(kParkedAt);
}

OPool::PoolObject* OPool::Find(const std::string& objectName) {
    for (PoolObject& entry : objects)
        if (entry.key == objectName && entry.holder) return &entry;
    return nullptr;
}

int OPool::SpareCount(const std::string& objectName) const {
    // An empty pool gives 0, so -1 is distinct from having no spares left.
    for (const PoolObject& entry : objects)
        if (entry.key == objectName && entry.holder)
            return static_cast<int>(entry.holder->Find("Spawnables")->childCount());
    return -1;
}

engine::GameObject* OPool::Spawn(const std::string& poolName, const std::string& objectName, engine::Vec3 position,
                                 engine::GameObject* parent, bool local, engine::Vec3 eulers) {
    auto it = pools().find(poolName);
    if (it == pools().end() || !it->second) {
        engine::Log::Debug("Pool " + poolName + " not found");
        return nullptr;
    }
    return it->second->Spawn(objectName, position, parent, local, eulers);
}

engine::GameObject* OPool::Spawn(const std::string& objectName, engine::Vec3 position, engine::GameObject* parent,
                                 bool local, engine::Vec3 eulers) {
    // A pool not built yet returns null without a log entry.
    if (!isReady) return nullptr;
    PoolObject* entry = Find(objectName);
    if (!entry) {
        engine::Log::Debug("Object " + objectName + " not found");
        return nullptr;
    }
    engine::GameObject* spares = entry->holder->Find("Spawnables");
    // The pool has no upper limit: when the spares run out, a new copy is made and later joins
    // them.
    engine::GameObject* copy = spares->childCount() > 0 ? spares->GetChild(0) : MakeCopy(*entry);
    // The parent comes first, as the local position, angles and scale that follow are relative to
    // it. Angles and scale are set anew because a reused copy may keep those of its last use.
    copy->SetParent(parent ? parent : entry->holder->Find("Spawned"));
    if (local)
        copy->SetLocalPosition(position);
    else
        copy->SetPosition(position);
    copy->SetLocalEulerAngles(eulers);
    copy->SetLocalScale({1, 1, 1});
    copy->SetActive(true);
    // The list lets DespawnAll reach copies placed under a parent outside the pool.
    entry->spawned.push_back(copy);
    return copy;
}

void OPool::Despawn(const std::string& poolName, engine::GameObject* object) {
    auto it = pools().find(poolName);
    if (it == pools().end() || !it->second) {
        engine::Log::Debug("Pool " + poolName + " not found");
        return;
    }
    it->second->Despawn(object);
}

void OPool::Despawn(engine::GameObject* object) {
    if (!object) return;
    // "coin (1)" is cut to "coin " and then trimmed to "coin". A key must therefore hold no "("
    // and not end in a space, and a copy must not be renamed while it is out.
    std::string name = object->name().substr(0, object->name().find('('));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    PoolObject* entry = Find(name);
    if (!entry) {
        engine::Log::Debug("Object " + name + " not found");
        return;
    }
    Park(*entry, object);
}

void OPool::DespawnAll() {
    for (PoolObject& entry : objects) {
        // Park erases from the entry's own list, so the loop walks a copy of it.
        const std::vector<engine::GameObject*> out = entry.spawned;
        for (engine::GameObject* copy : out)
            if (engine::GameObject::IsAlive(copy)) Park(entry, copy);
        entry.spawned.clear();
    }
}

void RectSpawner::Validate() {
    // Each minimum is settled before its maximum is compared with it: counts of -2 and -5 become 0
    // and 0, gaps of 0 and 0.5 become 1 and 1.
    m_burstCountMin = std::max(0, m_burstCountMin);
    m_burstCountMax = std::max(m_burstCountMin, m_burstCountMax);
    if (m_burstGapMin <= 0) m_burstGapMin = 1;
    m_burstGapMax = std::max(m_burstGapMin, m_burstGapMax);
}

void RectSpawner::OnEnable() {
    Validate();
    if (templatesPool) templatesPool->DespawnAll();
    if (startWhenEnabled) StartCoroutine(Run(this));
}

engine::Routine RectSpawner::Run(RectSpawner* self) {
    while (true) {
        self->Burst();
        // The gap is drawn anew after each burst.
        co_await engine::WaitForSeconds(Rand::GetFloat(self->m_burstGapMin, self->m_burstGapMax));
    }
}

std::vector<engine::GameObject*> RectSpawner::Burst() {
    std::vector<engine::GameObject*> made;
    if (!templatesPool || !spawnRectT || templatesPool->objects.empty()) return made;
    // The maximum is exclusive: 1 and 3 give one or two objects.
    const int count = Rand::GetInt(m_burstCountMin, m_burstCountMax);
    const engine::Rect area = spawnRectT->WorldRect();
    const float depth = spawnRectT->position().z;
    for (int i = 0; i < count; ++i) {
        const auto& entry =
            templatesPool
                ->objects[static_cast<std::size_t>(Rand::GetInt(static_cast<int>(templatesPool->objects.size())))];
        const engine::Vec3 at{area.x + Rand::GetFloat(0, area.w), area.y + Rand::GetFloat(0, area.h), depth};
        // An entry that cannot be spawned is left out, so the result may be shorter than the count
        // drawn.
        if (engine::GameObject* o = templatesPool->Spawn(entry.key, at, nullptr, false, {})) made.push_back(o);
    }
    return made;
}
