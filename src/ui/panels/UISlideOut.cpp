/*
 * Slides `elements` between two places and deactivates it after closing. Each Open or Close
 * cancels the previous slide and hide, re-reads the reference positions, and raises its event
 * without waiting for the slide.
 */
#include "ui/panels/UISlideOut.h"

#include "platform/engine/GameObject.h"
#include "util/CommonHost.h"
#include "util/Delayed.h"

void UISlideOut::CancelRunning() {
    anim_.Stop();
    // With 0.3 s, a close at 0 reopened at 0.1 would otherwise be hidden at 0.3, before the new
    // slide ends at 0.4.
    if (hide_) hide_->CancelAction();
    hide_.reset();
}

void UISlideOut::RefreshPositions() {
    // A set reference overwrites the stored position, so a value assigned by hand lasts only
    // without one.
    if (openPosRef) openPos = openPosRef->localPosition();
    if (closePosRef) closePos = closePosRef->localPosition();
}

void UISlideOut::Open(bool animate) {
    open = true;
    CancelRunning();
    RefreshPositions();
    if (elements) {
        elements->SetActive(true);
        if (animate) {
            // Starting from the current position lets a half-finished close reverse without a
            // jump, still taking the full `animationTime`.
            anim_ = Interpolate::Position(elements, elements->localPosition(), openPos, animationTime, true);
        } else {
            elements->SetLocalPosition(openPos);
        }
    }
    OnOpen.Invoke();
}

void UISlideOut::Close(bool animate) {
    open = false;
    CancelRunning();
    RefreshPositions();
    if (elements) {
        if (animate) {
            anim_ = Interpolate::Position(elements, elements->localPosition(), closePos, animationTime, true);
        } else {
            elements->SetLocalPosition(closePos);
        }
        hide_ = Delayed::Function(
            [target = ObjectRef(elements)] {
                if (engine::GameObject* o = target.get()) o->SetActive(false);
            },
            animate ? animationTime : 0.f);
    }
    OnClose.Invoke();
}

void UISlideOut::Toggle(bool animate) {
    if (open) {
        Close(animate);
    } else {
        Open(animate);
    }
}

void UISlideOut::OnEnable() {
    switch (whenEnabled) {
        case PopUpWhenEnabled::None:
            break;
        case PopUpWhenEnabled::Open:
            Open(false);
            break;
        case PopUpWhenEnabled::OpenWithAnimation:
            // Open slides from wherever the sheet is, so it must first be put at `closePos`.
            Close(false);
            Open(true);
            break;
        case PopUpWhenEnabled::Close:
            Close(false);
            break;
        case PopUpWhenEnabled::CloseWithAnimation:
            Open(false);
            Close(true);
            break;
    }
}
