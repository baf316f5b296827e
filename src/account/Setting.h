#pragma once

#include "platform/engine/Component.h"

namespace engine {
class GameObject;
}

// The settings panel: music, sound effects and table chat, each shown by its mark while it is on.
// Table chat is switched for the running app only.
class Setting : public engine::Component {
    LUDO_COMPONENT(Setting)
  public:
    engine::GameObject* musicOn = nullptr;
    engine::GameObject* SoundOn = nullptr;
    engine::GameObject* gameChatOn = nullptr;

    void OnMusicClick();
    void OnSoundClick();
    void OnGameChatClick();
    // Shows each mark while its switch is on.
    void ShowState();

    void VisitRefs(const engine::RefVisitor& v) override {
        v(musicOn);
        v(SoundOn);
        v(gameChatOn);
    }

  protected:
    void Start() override { ShowState(); }
};
