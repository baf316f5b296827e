/*
 * Runs the open and closed state of a panel and keeps its object, animations, group and back-key
 * entry in step with it. The state flag changes before the object is shown or hidden, because the
 * enable and disable callbacks read it. An animated close leaves the object visible until the
 * closing animation's end listener hides it. Initialisation is lazy, so the public calls that
 * depend on the state trigger it themselves.
 */
#include "ui/panels/Panel.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "services/BackButton.h"
#include "services/CommonHost.h"
#include "ui/panels/AnimationBase.h"
#include "ui/panels/PanelGroup.h"

// The back-key entry, the initialised flag and the animation hook are left at their defaults, so
// the copy makes its own. The id counter is copied along with the validations so that new ids do
// not clash with the copied ones.
Panel::Panel(const Panel& other)
    : Component(other),
      group(other.group),
      openAnim(other.openAnim),
      closeAnim(other.closeAnim),
      Activated(other.Activated),
      Deactivated(other.Deactivated),
      closesOnBack(other.closesOnBack),
      _isActive(other._isActive),
      validations(other.validations),
      nextValidationId_(other.nextValidationId_) {}

void Panel::JoinBackStack() {
    // A non-zero entry means already registered, so Activate can call this after OnEnable has done
    // so.
    if (!closesOnBack || backEntry_ || !_isActive) return;
    backEntry_ = BackButtonHandler::Register([self = ComponentRef<Panel>(this)] {
                     if (Panel* p = self.get()) p->Deactivate();
                 }).id;
}

void Panel::LeaveBackStack() {
    if (!backEntry_) return;
    BackButtonHandler::Remove(BackButtonHandler::FunctionId{backEntry_});
    backEntry_ = 0;
}

void Panel::OnEnable() { JoinBackStack(); }

bool Panel::isActive() {
    Init();
    return _isActive;
}

void Panel::Init() {
    if (init || !gameObject()) return;
    // Set before registering, so a group that asks for this panel's state meanwhile does not start
    // a second initialisation.
    init = true;
    if (group) group->RegisterPanel(this);
    // Read after registering: a group that closes the panel silently in that step has hidden the
    // object, and the state follows.
    _isActive = gameObject()->activeSelf();
    HookCloseAnim();
}

void Panel::HookCloseAnim() {
    // Comparing with the last hooked animation avoids a second listener on it, while an animation
    // assigned later still gets one.
    if (!closeAnim || closeAnim == hookedCloseAnim_) return;
    hookedCloseAnim_ = closeAnim;
    closeAnim->AddCallbackOnEnd([self = ComponentRef<Panel>(this)] {
        // A panel that reopened meanwhile stopped the run; this guards against a late end.
        if (Panel* p = self.get(); p && !p->_isActive) p->gameObject()->SetActive(false);
    });
}

void Panel::Activate() {
    Init();
    // Indexing and copying the check keep the loop valid if a check adds or removes validations.
    for (std::size_t i = 0; i < validations.size(); ++i) {
        const auto check = validations[i].check;
        try {
            if (check && !check()) return;
        } catch (const std::exception& e) {
            engine::Log::Warning(std::string("panel validation failed, opening anyway: ") + e.what());
        } catch (...) {
            engine::Log::Warning("panel validation failed, opening anyway");
        }
    }
    if (_isActive) return;
    _isActive = true;
    gameObject()->SetActive(true);
    JoinBackStack();
    if (gameObject()->activeInHierarchy() && openAnim) {
        if (closeAnim) closeAnim->StopAnim();
        openAnim->StartAnim();
    }
    if (group) group->OnPanelActivate(this);
    Activated.Invoke();
}

void Panel::Deactivate(bool animate) {
    Init();
    if (!_isActive) return;
    // Cleared first, so a nested Deactivate returns at once and the end listener sees a closed
    // panel.
    _isActive = false;
    LeaveBackStack();
    try {
        if (animate && gameObject()->activeInHierarchy() && closeAnim) {
            // Covers a closing animation assigned after initialisation.
            HookCloseAnim();
            if (openAnim) openAnim->StopAnim();
            closeAnim->StartAnim();
        } else {
            gameObject()->SetActive(false);
        }
        if (group) group->OnPanelDeactivate(this);
        Deactivated.Invoke();
    } catch (...) {
        // Closed all the same: the group and the listeners hear of it and the object goes.
        engine::Log::Error("closing a panel failed; it is closed at once");
        try {
            if (group) group->OnPanelDeactivate(this);
            Deactivated.Invoke();
        } catch (...) {
            engine::Log::Error("a listener of a closing panel failed again");
        }
        gameObject()->SetActive(false);
        // Repeated in case a listener reopened the panel; the flag must match the hidden object.
        _isActive = false;
    }
}

void Panel::Toggle(bool activate) {
    if (activate) {
        Activate();
    } else {
        Deactivate();
    }
}

int Panel::AddValidation(std::function<bool()> validation) {
    // Ids rise from 1 and are not reused after a removal.
    const int id = nextValidationId_++;
    validations.push_back({id, std::move(validation)});
    return id;
}

void Panel::RemoveValidation(int id) {
    std::erase_if(validations, [id](const Validation& v) { return v.id == id; });
}

void Panel::OnDisable() {
    // An open panel hidden with its parent leaves the stack here and rejoins in OnEnable.
    LeaveBackStack();
    if (openAnim) openAnim->StopAnim();
    if (closeAnim) closeAnim->StopAnim();
    // A panel closed while its closing animation ran must not come back with its parent.
    if (init && !_isActive) gameObject()->SetActive(false);
}

void Panel::CloseSilently() {
    _isActive = false;
    LeaveBackStack();
    if (gameObject()) gameObject()->SetActive(false);
}
