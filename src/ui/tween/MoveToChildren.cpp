/*
 * Moves an object through the child positions of another object, using one routine that yields
 * once per frame. Begin drops the trip under way before starting a new one, and the trip also ends
 * once the parent is gone.
 */
#include "ui/tween/MoveToChildren.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "util/CommonHost.h"

void MoveToChildren::OnEnable() {
    if (beginOnEnable) Begin();
}

void MoveToChildren::Begin() {
    Stop();
    cr_.Start(*this, Run());
}

void MoveToChildren::Stop() { cr_.Stop(*this); }

engine::Routine MoveToChildren::Run() {
    if (!parent || speed <= 0) {
        engine::Log::Warning("MoveToChildren needs a parent and a speed above 0");
        co_return;
    }
    // The parent may go while the object travels; then the trip ends.
    const ObjectRef parentRef(parent);
    engine::Vec3 from = gameObject()->position();
    for (;;) {
        bool moved = false;
        for (std::size_t i = 0;; ++i) {
            engine::GameObject* p = parentRef.get();
            if (!p) co_return;
            if (i >= p->childCount()) break;
            engine::GameObject* child = p->GetChild(i);
            if (child->destroyed()) continue;
            // The target is read once per leg, so a child that moves meanwhile is not followed
            // until the next pass.
            const engine::Vec3 to = child->position();
            const float time = (to - from).Length() / speed;
            float elapsed = 0;
            do {
                co_await engine::NextFrame();
                elapsed += engine::Time().deltaTime;
                // At speed 2 a child 3 units away takes 1.5 s, so k is 0.4 after 0.6 s. The clamp
                // prevents overshoot on a long frame, and a distance of 0 skips the division.
                const float k = time > 0 ? std::min(elapsed / time, 1.f) : 1.f;
                gameObject()->SetPosition(engine::Vec3::Lerp(from, to, k));
            } while (elapsed < time);
            from = to;
            moved = true;
        }
        if (!loop) co_return;
        if (!moved) co_await engine::NextFrame();  // no children yet: look again next frame
    }
}
