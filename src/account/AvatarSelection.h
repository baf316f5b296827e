#pragma once

#include <string>
#include <vector>

#include "game/session/Subscription.h"
#include "platform/engine/Component.h"

namespace engine {
class Image;
}

// One picture of the avatar catalogue.
struct LoadAvatar {
    int id = 0;
    std::string avatar;  // sprite name
};

// The avatar catalogue and the views of the signed-in user's own avatar. Every screen draws an
// avatar number through GetSprite, so that all of them agree on the picture:
//
//     image->sprite = AvatarSelection::SpriteOf(player.avatar);
//
// In the scene "Lobby" the user's avatar views follow the user record; choosing an avatar from the
// catalogue (AvatarSelectionItemList) sends "av" with the id.
class AvatarSelection : public engine::Component {
    LUDO_COMPONENT(AvatarSelection)
  public:
    std::vector<LoadAvatar> loadedAvatar = DefaultCatalogue();
    std::string defaultSprite = "avatar_0";
    std::vector<engine::Image*> playerAvatar;

    // The twelve pictures of the art kit, ids 0 to 11.
    static std::vector<LoadAvatar> DefaultCatalogue();

    // The first instance found in the loaded scenes (null when none).
    static AvatarSelection* instance();
    // GetSprite of the instance; without one, the same look-up in the default catalogue.
    static std::string SpriteOf(int id);

    // The picture of the first entry with that id, or defaultSprite when none has it.
    std::string GetSprite(int id) const;
    // Sends "av" with the chosen id.
    void UpdateAvatar(int id);
    // Sets every view of playerAvatar to the user's avatar.
    void ShowPlayerAvatar();

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    Subscription<> dataUpdated_;
    Subscription<int> chosen_;
};
