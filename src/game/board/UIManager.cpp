/*
 * Finds the scene's manager on demand, hands out drawing layers by index, and at scene start
 * applies the chat flag and logs the stopwatch's whole seconds.
 */
#include "game/board/UIManager.h"

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "util/CommonHost.h"
#include "util/SessionRecords.h"

namespace {
ComponentRef<UIManager> g_instance;
}

UIManager* UIManager::instance() {
    if (UIManager* found = g_instance.get()) return found;
    engine::Engine* engine = engine::Engine::Current();
    UIManager* found = engine ? engine->FindObjectOfType<UIManager>(true) : nullptr;
    g_instance = ComponentRef<UIManager>(found);
    return found;
}

engine::GameObject* UIManager::Layer(int index) const {
    // A negative index is refused before the cast, which would turn -1 into a huge unsigned
    // number.
    if (!sortingOrderParent || index < 0) return nullptr;
    return sortingOrderParent->GetChild(static_cast<std::size_t>(index));
}

void UIManager::Start() {
    if (gameChatIcon) gameChatIcon->SetActive(GameStats::showGameChat);
    UserStats::stopwatch.Stop();
    const auto seconds = static_cast<long long>(UserStats::stopwatch.ElapsedSeconds());
    engine::Log::Debug("Time -- > --------- " + std::to_string(seconds));
}
