#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Input.h"
#include "platform/engine/ui/Event.h"

namespace engine {
class Dropdown;
class GameObject;
class Image;
class InputField;
class Text;
}  // namespace engine
class TransformTween;
namespace Delayed {
class ActionBase;
}

// Tells a tap from a long press on its object: `onHold` when the press has lasted
// `holdThreshold` seconds (game time, a deferred call), `onClick` when it is released sooner, and
// only one of the two per press. A press that slides off the object or becomes a scroll raises
// neither.
class UIClickHoldTrigger : public engine::Component,
                           public engine::PointerDownHandler,
                           public engine::PointerUpHandler,
                           public engine::PointerExitHandler {
    LUDO_COMPONENT(UIClickHoldTrigger)
  public:
    engine::Event<> onClick;
    engine::Event<> onHold;
    float holdThreshold = 0.75f;

    UIClickHoldTrigger() = default;
    UIClickHoldTrigger(const UIClickHoldTrigger& other);
    ~UIClickHoldTrigger() override;

    void OnPointerDown(engine::Vec2 point) override;
    void OnPointerUp(engine::Vec2 point) override;
    void OnPointerExit(engine::Vec2 point) override;

  protected:
    void OnDisable() override;

  private:
    void Cancel();
    std::shared_ptr<Delayed::ActionBase> hold_;
    bool pressed_ = false;
};

// Shows its objects while enabled and hides them while disabled (the reverse with `invert`).
class LinkedObjects : public engine::Component {
    LUDO_COMPONENT(LinkedObjects)
  public:
    std::vector<engine::GameObject*> linkedObjects;
    bool invert = false;
    void VisitRefs(const engine::RefVisitor& v) override {
        for (auto*& o : linkedObjects) v(o);
    }

  protected:
    void OnEnable() override { Show(!invert); }
    void OnDisable() override { Show(invert); }

  private:
    void Show(bool on);
};

// Renames the children with `format`: {0} the old name, {1} the index.
class ChildrenRename : public engine::Component {
    LUDO_COMPONENT(ChildrenRename)
  public:
    std::string format = "{0}";
    void Rename();
};

// Clears its input fields when enabled.
class ResetFields : public engine::Component {
    LUDO_COMPONENT(ResetFields)
  public:
    std::vector<engine::InputField*> inputFields;
    void VisitRefs(const engine::RefVisitor& v) override {
        for (auto*& f : inputFields) v(f);
    }

  protected:
    void OnEnable() override;
};

// Keeps the last two selected values of the drop-down on its object (the value when created first).
class UIDropdownHelper : public engine::Component {
    LUDO_COMPONENT(UIDropdownHelper)
  public:
    std::vector<int> valuesHistory;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    int listener_ = 0;
};

// Writes `altText` into the caption of the drop-down on its object while option 0 is selected
// (when enabled and, with `updateOnChange`, on each change).
class UIDropdownLabelAlt : public engine::Component {
    LUDO_COMPONENT(UIDropdownLabelAlt)
  public:
    std::string altText;
    bool updateOnChange = true;
    void Apply();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int listener_ = 0;
};

// Makes the image on its object transparent and/or hides it when it has no sprite.
class UIImageExtensions : public engine::Component {
    LUDO_COMPONENT(UIImageExtensions)
  public:
    bool setTransparentIfEmpty = true;
    bool disableIfEmpty = false;

  protected:
    void OnEnable() override;
};

// A layout element for a picture: as wide as its parent and as high as the picture's aspect asks.
class ImageElement : public engine::Component {
    LUDO_COMPONENT(ImageElement)
  public:
    // Sets the preferred size of the layout element on the object; false without a picture.
    bool Fit();

  protected:
    void OnEnable() override { Fit(); }
};

// References only, for scenes that group their elements.
class UIElementsContainer : public engine::Component {
    LUDO_COMPONENT(UIElementsContainer)
  public:
    std::vector<engine::Text*> textComps;
    std::vector<engine::Image*> imageComps;
    std::vector<engine::Component*> transformTweenComps;
    void VisitRefs(const engine::RefVisitor& v) override {
        for (auto*& t : textComps) v(t);
        for (auto*& i : imageComps) v(i);
        for (auto*& c : transformTweenComps) v(c);
    }
};

class MsgSender : public engine::Component {
    LUDO_COMPONENT(MsgSender)
  public:
    bool worksInEditor = false;
    std::vector<std::string> msgs;
};

// An endless horizontal carousel of its children: two at a time slide left by the width of the
// next one at `speed`, then the pair advances (wrapping) and waits `waitTime` seconds.
class EndlessScroll : public engine::Component {
    LUDO_COMPONENT(EndlessScroll)
  public:
    float speed = 50;  // units per second
    bool randomize = false;
    float waitTime = 2;
    int current = 0;
    int next = 1;

  protected:
    void OnEnable() override;

  private:
    static engine::Routine Run(EndlessScroll* self);
    bool shuffled_ = false;
};
