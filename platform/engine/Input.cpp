/*
 * Looks up this frame's keys and passes on the keyboard focus.
 */
#include "platform/engine/Input.h"

#include <algorithm>

namespace engine {

bool Input::GetKeyDown(KeyCode key) const {
    return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
}

void Input::SetFocus(KeyboardHandler* handler) {
    if (focus_ == handler) return;
    KeyboardHandler* old = focus_;
    // Changed first, so OnFocusLost already sees the new focus.
    focus_ = handler;
    if (old) old->OnFocusLost();
}

}  // namespace engine
