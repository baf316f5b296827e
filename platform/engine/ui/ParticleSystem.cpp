/*
 * Plays a burst of sparks without storing any of them. Update only advances the clock and the
 * seed, and Draw recomputes each spark from those two.
 */
#include "platform/engine/ui/ParticleSystem.h"

#include <cmath>

#include "platform/engine/Time.h"

namespace engine {

void ParticleSystem::Play() {
    playing_ = true;
    elapsed_ = 0;
    // A new seed gives the next burst other angles and speeds.
    ++seed_;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    if (!playing_) return;
    elapsed_ += Time().deltaTime;
    if (elapsed_ >= duration) {
        if (loop) {
            elapsed_ = 0;
            ++seed_;
        } else {
            playing_ = false;
        }
    }
}

void ParticleSystem::Draw(DrawList& list, const DrawContext& ctx) const {
    // Also guards the division by duration below.
    if (!playing_ || duration <= 0) return;
    const float t = elapsed_ / duration;
    const Vec2 centre = ctx.world.Apply(ctx.localRect.Center());
    // The generator restarts from the same seed on each draw, so a spark keeps its angle and speed
    // from frame to frame.
    unsigned state = seed_ * 2654435761u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits give a value from 0 up to, but not including, 1.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        const float angle = next() * 6.2831853f;
        // With speed 220 this ranges from 88 to just under 220.
        const float v = speed * (0.4f + 0.6f * next());
        const float dist = v * elapsed_ * (1 - 0.35f * t);
        DrawCommand cmd;
        cmd.kind = DrawCommand::Kind::Shape;
        cmd.shape = Shape::Circle;
        const float s = size * ctx.world.ScaleX() * (1 - 0.5f * t);
        cmd.rect = {centre.x + std::cos(angle) * dist - s / 2, centre.y + std::sin(angle) * dist - s / 2, s, s};
        cmd.color = color;
        cmd.color.a *= ctx.alpha * (1 - t);
        list.commands.push_back(std::move(cmd));
    }
}

}  // namespace engine
