#include "game/board/AutoMove.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "util/Rand.h"

void AutoMove::OnEnable() { random_ = {Rand::GetFloat(-1, 1), Rand::GetFloat(-1, 1), Rand::GetFloat(-1, 1)}; }

engine::Vec3 AutoMove::Direction() const {
    if (randomDirection) return random_;
    if (directionRef) {
        // On the flat screen an object faces along its x axis, turned by its rotation.
        const float a = directionRef->eulerAngles().z * 3.14159265358979f / 180.f;
        return {std::cos(a), std::sin(a), 0};
    }
    return directionAbs;
}

void AutoMove::Update() {
    const engine::Vec3 d = Direction() * (speed * engine::Time().deltaTime);
    gameObject()->SetLocalPosition(gameObject()->localPosition() + d);
}
