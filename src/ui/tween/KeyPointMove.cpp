/*
 * Runs Tween's path routine for local position, restarting at the first point on enable.
 */
#include "ui/tween/KeyPointMove.h"

void KeyPointMove::OnEnable() {
    if (!points.empty()) cr_.Start(*this, Tween::FollowPath(gameObject(), points, loop, Tween::Type::Position));
}

void KeyPointMove::OnDisable() { cr_.Stop(*this); }
