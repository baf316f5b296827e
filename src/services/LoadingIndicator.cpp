/*
 * Shows or hides a busy object according to a list of pending keys. Adding, removing and clearing
 * processes change the two parallel lists and then call Refresh, which sets the visibility from
 * whether any key is left. Update turns the spinner only while the indicator is visible. Callers
 * reach the component through StaticInstance, which falls back to a detached object that keeps the
 * lists but has nothing to show.
 */
#include "services/LoadingIndicator.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "util/CommonHost.h"

namespace {

ComponentRef<LoadingIndicator> g_instance;

// Stands in while the scene has no indicator, so that callers never meet a null.
LoadingIndicator& Detached() {
    static LoadingIndicator detached;
    return detached;
}

}  // namespace

LoadingIndicator* LoadingIndicator::StaticInstance() {
    if (LoadingIndicator* l = g_instance.get()) return l;
    if (engine::Engine* engine = engine::Engine::Current()) {
        LoadingIndicator* found = engine->FindObjectOfType<LoadingIndicator>();
        if (!found) found = engine->FindObjectOfType<LoadingIndicator>(true);
        if (found) {
            g_instance = ComponentRef<LoadingIndicator>(found);
            return found;
        }
    }
    return &Detached();
}

void LoadingIndicator::AddProccess(const std::string& key, const std::string& msg) {
    if (key.empty()) return;
    pendingsKey.push_back(key);
    pendingsMsg.push_back(msg.empty() ? key : msg);
    // The detached fallback belongs to no game object, which is how it is recognised here.
    if (!gameObject()) engine::Log::Debug("LoadingIndicator: no indicator in the scene for \"" + key + "\"");
    Refresh();
}

void LoadingIndicator::RemoveProccess(const std::string& key) {
    if (!key.empty()) {
        const auto it = std::find(pendingsKey.begin(), pendingsKey.end(), key);
        if (it != pendingsKey.end()) {
            const auto index = it - pendingsKey.begin();
            pendingsKey.erase(it);
            // Both lists are public, so the message list may be shorter than the key list; the
            // check keeps the erase in range.
            if (index < static_cast<std::ptrdiff_t>(pendingsMsg.size())) pendingsMsg.erase(pendingsMsg.begin() + index);
        }
    }
    Refresh();
}

void LoadingIndicator::AutoRemoveLoader() {
    pendingsKey.clear();
    pendingsMsg.clear();
    Refresh();
}

bool LoadingIndicator::IsPending(const std::string& key) const {
    return std::find(pendingsKey.begin(), pendingsKey.end(), key) != pendingsKey.end();
}

void LoadingIndicator::Awake() {
    g_instance = ComponentRef<LoadingIndicator>(this);
    Refresh();
}

void LoadingIndicator::Update() {
    if (!spinner || !indicator || !indicator->activeInHierarchy()) return;
    engine::Vec3 e = spinner->localEulerAngles();
    e.z += spinSpeed * engine::Time().unscaledDeltaTime;
    // Takes off whole turns and keeps the sign: -725 / 360 truncates to -2, so -725 + 720 leaves
    // -5.
    if (e.z > 360 || e.z < -360) e.z -= 360 * static_cast<float>(static_cast<int>(e.z / 360));
    spinner->SetLocalEulerAngles(e);
}

void LoadingIndicator::Refresh() {
    if (!indicator) return;
    const bool show = busy();
    // Raised only on the change from hidden to shown, so adding a second process does not reorder
    // the siblings again.
    if (show && !indicator->activeSelf() && raiseOnShow) raiseOnShow->SetAsLastSibling();
    indicator->SetActive(show);
}
