#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

class AnimationBase;
class PanelGroup;

// A part of a screen that opens and closes: a tab page, a dialog box, a side sheet. It asks its
// validations before opening, plays its opening or closing animation (and hides its object only
// when the closing one ends), tells its group and raises Activated / Deactivated.
//
//     auto* panel = object->AddComponent<Panel>();
//     panel->AddValidation([] { return UserStats::loggedIn; });
//     panel->Activated.AddListener([] { ... });
//     panel->Activate();  panel->Deactivate();  panel->Toggle();
class Panel : public engine::Component {
    LUDO_COMPONENT(Panel)
  public:
    PanelGroup* group = nullptr;
    AnimationBase* openAnim = nullptr;
    AnimationBase* closeAnim = nullptr;
    engine::Event<> Activated;
    engine::Event<> Deactivated;
    bool init = false;
    // While open, the panel is on the back-key stack: the device's back key closes it (the
    // screen's dialogs and pages; not the pages of a sign-in flow).
    bool closesOnBack = false;

    Panel() = default;
    // A copy is a panel of its own: it initialises (and joins its group) when it wakes up.
    Panel(const Panel& other);

    // Open. Initialises the panel on first use.
    bool isActive();

    // Opens the panel unless a validation refuses (a validation that throws counts as passed).
    void Activate();
    // Deactivate(true).
    void Deactivate() { Deactivate(true); }
    // Closes the panel; with `animate` (and the object shown and a closing animation set) the
    // object is hidden when the closing animation ends, else at once.
    void Deactivate(bool animate);
    void Toggle() { Toggle(!isActive()); }
    void Toggle(bool activate);

    // A check asked before opening: false keeps the panel closed. Returns an id for removal.
    int AddValidation(std::function<bool()> validation);
    void RemoveValidation(int id);

    // Joins the group, takes the open state from whether the object is shown and makes the end
    // of the closing animation hide the object. Runs once (on wake-up or first use).
    void Init();

    void VisitRefs(const engine::RefVisitor& v) override {
        v(group);
        v(openAnim);
        v(closeAnim);
    }

  protected:
    void Awake() override { Init(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { LeaveBackStack(); }

  private:
    friend class PanelGroup;
    // Closed and hidden at once, without telling anyone (a group closing its other panels while
    // it registers them).
    void CloseSilently();
    void JoinBackStack();
    void LeaveBackStack();
    std::uint64_t backEntry_ = 0;

    struct Validation {
        int id;
        std::function<bool()> check;
    };
    // Makes the end of the current closing animation hide the object (once per animation).
    void HookCloseAnim();

    bool _isActive = false;
    std::vector<Validation> validations;
    int nextValidationId_ = 1;
    const AnimationBase* hookedCloseAnim_ = nullptr;  // compared only
};
