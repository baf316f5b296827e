#pragma once

#include "platform/engine/Component.h"

namespace engine {
class GameObject;
}

// The root of a board scene's drawing layers: the children of `sortingOrderParent` are the
// layers under which the tokens standing on a square are drawn (a square's sortingOrder picks
// one). At scene start it shows the table-chat button when chat is allowed and reports how long
// the way from the join answer to the ready board took.
class UIManager : public engine::Component {
    LUDO_COMPONENT(UIManager)
  public:
    engine::GameObject* sortingOrderParent = nullptr;
    engine::GameObject* gameChatIcon = nullptr;

    // The manager of the loaded scene, found on first use; null when there is none.
    static UIManager* instance();
    // Child `index` of the layer root; null when there is no such layer.
    engine::GameObject* Layer(int index) const;

    void VisitRefs(const engine::RefVisitor& v) override {
        v(sortingOrderParent);
        v(gameChatIcon);
    }

  protected:
    void Start() override;
};
