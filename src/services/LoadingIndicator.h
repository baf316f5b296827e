#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class GameObject;
}

// The busy indicator, driven by named pending processes: it is shown exactly while at least one
// process is pending.
//
//     LoadingIndicator::StaticInstance()->AddProccess("Login", "HIDDEN");
//     ... when the answer comes:
//     LoadingIndicator::StaticInstance()->RemoveProccess("Login");
//     LoadingIndicator::StaticInstance()->AutoRemoveLoader();   // a join or full state: all done
//
// Keys may repeat: each add needs its own remove. Messages are kept beside the keys (for logs),
// never displayed.
class LoadingIndicator : public engine::Component {
    LUDO_COMPONENT(LoadingIndicator)
  public:
    // The object shown while busy (named "LoadingIndicator" in the scenes).
    engine::GameObject* indicator = nullptr;
    // Keys of the pending processes in the order they were added, duplicates allowed, and each
    // one's message at the same position.
    std::vector<std::string> pendingsKey;
    std::vector<std::string> pendingsMsg;
    // Turned while the indicator shows (degrees per second of real time), when set.
    engine::GameObject* spinner = nullptr;
    float spinSpeed = -270;
    // Moved to the front of its siblings when the indicator shows (the scene's dialog layer).
    engine::GameObject* raiseOnShow = nullptr;

    // The scene's indicator, found on first use and again after a scene change. Never null:
    // without an indicator in the scene, a detached one records the processes and shows nothing.
    static LoadingIndicator* StaticInstance();

    // Records a pending process and shows the indicator; an empty key is ignored. An empty
    // message stores the key as the message.
    void AddProccess(const std::string& key, const std::string& msg = "");
    // Removes the first pending process with this key (if any), then hides the indicator when
    // nothing is pending, whatever the key was.
    void RemoveProccess(const std::string& key);
    // Drops every pending process and hides the indicator.
    void AutoRemoveLoader();

    bool IsPending(const std::string& key) const;
    bool busy() const { return !pendingsKey.empty(); }

    void VisitRefs(const engine::RefVisitor& v) override {
        v(indicator);
        v(spinner);
        v(raiseOnShow);
    }

  protected:
    void Awake() override;
    void Update() override;

  private:
    void Refresh();
};
