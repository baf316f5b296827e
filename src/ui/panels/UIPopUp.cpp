/*
 * Shows and hides `elements` by scaling it. Open and Close follow the same order: record the
 * state, cancel the previous run, start the new one, then raise their event, so listeners hear of
 * an animated change as it starts. With no `elements` set, the state and events still work.
 */
#include "ui/panels/UIPopUp.h"

#include "platform/engine/GameObject.h"
#include "util/CommonHost.h"
#include "util/Delayed.h"

void UIPopUp::CancelRunning() {
    anim_.Stop();
    // A hide still pending from an earlier close must not hide what opens now.
    if (hide_) hide_->CancelAction();
    hide_.reset();
}

void UIPopUp::Open(bool animate) {
    open = true;
    CancelRunning();
    if (elements) {
        elements->SetActive(true);
        if (animate) {
            anim_ = Interpolate::Scale(elements, closeScale, openScale, animationTime);
        } else {
            elements->SetLocalScale(openScale);
        }
    }
    OnOpen.Invoke();
}

void UIPopUp::Close(bool animate) {
    open = false;
    CancelRunning();
    if (elements) {
        if (animate) {
            anim_ = Interpolate::Scale(elements, openScale, closeScale, animationTime);
        } else {
            elements->SetLocalScale(closeScale);
        }
        // The delay matches the animation, so the shrinking stays visible to its end. The
        // reference is resolved when the hide runs, and nothing happens if it yields no object.
        hide_ = Delayed::Function(
            [target = ObjectRef(elements)] {
                if (engine::GameObject* o = target.get()) o->SetActive(false);
            },
            animate ? animationTime : 0.f);
    }
    OnClose.Invoke();
}

void UIPopUp::Toggle(bool animate) {
    if (open) {
        Close(animate);
    } else {
        Open(animate);
    }
}

void UIPopUp::OnEnable() {
    switch (whenEnabled) {
        case PopUpWhenEnabled::None:
            break;
        case PopUpWhenEnabled::Open:
            Open(false);
            break;
        case PopUpWhenEnabled::OpenWithAnimation:
            Close(false);
            Open(true);
            break;
        case PopUpWhenEnabled::Close:
            Close(false);
            break;
        case PopUpWhenEnabled::CloseWithAnimation:
            // Close never activates `elements`, so Open shows it first; OnOpen is raised, then
            // OnClose.
            Open(false);
            Close(true);
            break;
    }
}
