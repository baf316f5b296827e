/*
 * Turns a tap into one capture and its outcome into a toast. Save raises `waiting_`, and the first
 * saved or failed event that follows lowers it and shows the message.
 */
#include "services/SavePictureButton.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "services/Screenshot.h"
#include "services/Toast.h"

void SavePictureButton::VisitRefs(const engine::RefVisitor& v) {
    v(button);
    v(screenshot);
}

void SavePictureButton::OnEnable() {
    if (button) clickListener_ = button->onClick.AddListener([this] { Save(); });
    // These events are static and shared by all captures, so an outcome that arrives while this
    // button is not waiting is ignored.
    savedListener_ = Screenshot::OnSaved.AddListener([this](const std::string&) {
        if (!waiting_) return;
        waiting_ = false;
        Toast::Show("Picture saved");
    });
    failedListener_ = Screenshot::OnFailed.AddListener([this](const std::string&) {
        if (!waiting_) return;
        waiting_ = false;
        Toast::Show("Could not save the picture");
    });
}

void SavePictureButton::OnDisable() {
    if (button && clickListener_) button->onClick.RemoveListener(clickListener_);
    Screenshot::OnSaved.RemoveListener(savedListener_);
    Screenshot::OnFailed.RemoveListener(failedListener_);
    clickListener_ = savedListener_ = failedListener_ = 0;
    // A capture still running goes on, but its result is no longer announced here.
    waiting_ = false;
}

void SavePictureButton::Save() {
    // One capture at a time: taps while one is on its way add nothing.
    if (!screenshot || waiting_) return;
    waiting_ = true;
    // Switched off first because Screenshot starts its capture in OnEnable, which needs a change
    // from inactive to active.
    screenshot->SetActive(false);
    screenshot->SetActive(true);
}
