/*
 * TakeOffset stores the height difference once, and LateUpdate reapplies it; with nothing to
 * follow, both leave everything as it was.
 */
#include "ball/VerticalFollower.h"

#include "platform/core/Transform.h"

using namespace vx;

void VerticalFollower::TakeOffset() {
    if (Transform* followed = Followed()) offset = transform()->position() - followed->position();
}

void VerticalFollower::LateUpdate() {
    Transform* followed = Followed();
    if (!followed) return;
    const Vector3 p = followed->position();
    transform()->SetPosition(Vector3(p.x, p.y + offset.y, p.z));
}
