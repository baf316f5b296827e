/*
 * Scene actions that toggle or move the component's own object. The immediate ones do nothing when
 * it has no object; the delayed one captures a reference and looks the object up again when it
 * runs.
 */
#include "util/ObjectExt.h"

#include "platform/engine/GameObject.h"
#include "util/CommonHost.h"
#include "util/Delayed.h"

void ObjectExt::ToggleActive() {
    if (gameObject()) gameObject()->SetActive(!gameObject()->activeSelf());
}

void ObjectExt::CopyPositionInvertedX(const engine::GameObject* reference) {
    if (!reference || !gameObject()) return;
    // p is a local copy, so the reference stays where it is: (3, 1, 0) there gives (-3, 1, 0)
    // here.
    engine::Vec3 p = reference->localPosition();
    p.x = -p.x;
    gameObject()->SetLocalPosition(p);
}

void ObjectExt::ResetLocalPosition() {
    if (gameObject()) gameObject()->SetLocalPosition({0, 0, 0});
}

void ObjectExt::ResetLocalPositionDelayed() {
    // The deferred call outlives this component; it reaches the object only while it exists.
    pending_ = Delayed::Function(
        [target = ObjectRef(gameObject())] {
            if (engine::GameObject* o = target.get()) o->SetLocalPosition({0, 0, 0});
        },
        0.1f);
}
