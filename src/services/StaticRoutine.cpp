/*
 * Keeps one global pointer to the host, which instance() fills or replaces on demand and Start
 * uses to run routines.
 */
#include "services/StaticRoutine.h"

namespace {
StaticRoutine* g_staticRoutine = nullptr;
}

StaticRoutine::~StaticRoutine() {
    // A replaced host may be destroyed after its successor exists, and must not clear the
    // successor's pointer.
    if (g_staticRoutine == this) g_staticRoutine = nullptr;
}

StaticRoutine* StaticRoutine::instance() {
    if (g_staticRoutine && g_staticRoutine->usable()) return g_staticRoutine;
    engine::GameObject* object = CreateHostObject("StaticRoutineHelper");
    if (!object) return nullptr;
    g_staticRoutine = object->AddComponent<StaticRoutine>();
    return g_staticRoutine;
}

HostRoutine StaticRoutine::Start(engine::Routine routine) {
    StaticRoutine* host = instance();
    return host ? host->Run(std::move(routine)) : HostRoutine{};
}
