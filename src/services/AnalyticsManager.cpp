/*
 * Forwards app start, app quit and design events to the device analytics client; DesignEvent is
 * static, so it works without an instance and reads the user and room from shared state at the
 * moment of the call.
 */
#include "services/AnalyticsManager.h"

#include "platform/engine/Engine.h"
#include "util/CommonHost.h"
#include "util/SessionRecords.h"

namespace {
ComponentRef<AnalyticsManager> g_instance;
}

AnalyticsManager* AnalyticsManager::instance() {
    if (AnalyticsManager* found = g_instance.get(); found && found->isActiveAndEnabled()) return found;
    engine::Engine* engine = engine::Engine::Current();
    AnalyticsManager* found = engine ? engine->FindObjectOfType<AnalyticsManager>() : nullptr;
    g_instance = ComponentRef<AnalyticsManager>(found);
    return found;
}

void AnalyticsManager::DesignEvent(const std::string& eventName, double value, const device::Analytics::Fields& extra) {
    device::Analytics::Fields fields = extra;
    // emplace leaves a key already copied from `extra` alone, and without user details the name is
    // sent as an empty string.
    fields.emplace("name", UserStats::userDetail ? UserStats::userDetail->username : std::string());
    fields.emplace("room", GameStats::roomToJoin);
    device::Analytics::NewDesignEvent(eventName, value, fields);
}

void AnalyticsManager::Start() {
    if (auto* engine = engine::Engine::Current()) engine->DontDestroyOnLoad(gameObject());
    device::Analytics::Initialize();
}

void AnalyticsManager::OnApplicationQuit() { device::Analytics::OnQuit(); }
