#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {
class GameObject;
}

// A named pool of object templates. When enabled it registers under `key` and makes `count`
// spare copies of each template in advance under "RuntimeObjects/<template>/Spawnables"; spawning
// takes a spare copy (or makes one) and despawning puts it back, hidden.
//
//     GameObject* coin = OPool::Spawn("rewards", "coin", where, nullptr, false, {});
//     OPool::Despawn("rewards", coin);
class OPool : public engine::Component {
    LUDO_COMPONENT(OPool)
  public:
    struct PoolObject {
        std::string key;
        engine::GameObject* templateObject = nullptr;
        int count = 0;
        engine::GameObject* holder = nullptr;
        std::vector<engine::GameObject*> spawned;  // the copies out of the pool
    };

    // Where spare copies wait.
    static constexpr engine::Vec3 kParkedAt{1000, 1000, 1000};

    std::string key;
    std::vector<PoolObject> objects;
    bool isReady = false;

    static std::map<std::string, OPool*>& pools();
    // The copy of `objectName` from pool `poolName`, shown under `parent` (or the pool's "Spawned")
    // at `position` (local or world) with `eulers`; null when either name is unknown (logged).
    static engine::GameObject* Spawn(const std::string& poolName, const std::string& objectName, engine::Vec3 position,
                                     engine::GameObject* parent, bool local, engine::Vec3 eulers);
    engine::GameObject* Spawn(const std::string& objectName, engine::Vec3 position, engine::GameObject* parent,
                              bool local, engine::Vec3 eulers);
    static void Despawn(const std::string& poolName, engine::GameObject* object);
    // Puts a spawned copy back among the spares (found by its name before the first "(").
    void Despawn(engine::GameObject* object);
    void DespawnAll();
    // The spare copies of a template waiting in the pool; -1 for an unknown one.
    int SpareCount(const std::string& objectName) const;
    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDestroy() override;

  private:
    PoolObject* Find(const std::string& objectName);
    void Park(PoolObject& entry, engine::GameObject* copy);
    engine::GameObject* MakeCopy(PoolObject& entry);
    bool built_ = false;
};

// Scatters pooled objects over a rectangle in bursts: when enabled the pool is emptied and, with
// `startWhenEnabled`, a burst follows every gap drawn between the two gap lengths.
class RectSpawner : public engine::Component {
    LUDO_COMPONENT(RectSpawner)
  public:
    engine::GameObject* spawnRectT = nullptr;
    OPool* templatesPool = nullptr;
    bool startWhenEnabled = true;
    int m_burstCountMin = 1;
    int m_burstCountMax = 3;
    float m_burstGapMin = 1;
    float m_burstGapMax = 2;
    int maxSpawns = 0;
    int preWarmSpawns = 0;  // not used

    // Spawns from minimum (inclusive) to maximum (exclusive) objects of random templates at
    // random points of the rectangle. Returns them.
    std::vector<engine::GameObject*> Burst();
    // The settings after the rules: counts at least 0 and in order, gaps above 0 and in order.
    void Validate();
    void VisitRefs(const engine::RefVisitor& v) override {
        v(spawnRectT);
        v(templatesPool);
    }

  protected:
    void OnEnable() override;

  private:
    static engine::Routine Run(RectSpawner* self);
};
