/*
 * Waits out the set time in a routine, then deactivates the object that carries it.
 */
#include "game/session/TimedHide.h"

#include "platform/engine/GameObject.h"

engine::Routine TimedHide::Hide() {
    co_await engine::WaitForSeconds(seconds);
    gameObject()->SetActive(false);
}
