/*
 * Start puts the rig straight at the clamped aim; after that each LateUpdate closes a share of the
 * remaining gap, leaving the rig's own height as it is.
 */
#include "ball/BoardFollowCamera.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

using namespace vx;

BoardFollowCamera::BoardFollowCamera() {
    ExposeField("smooth", smooth);
}

Vector3 BoardFollowCamera::Aim(const Vector3& p) const {
    return {Mathf::Clamp(p.x, lowest.x, highest.x), transform()->position().y,
            Mathf::Clamp(p.z, lowest.z, highest.z)};
}

void BoardFollowCamera::Start() {
    if (target) transform()->SetPosition(Aim(target->position()));
}

void BoardFollowCamera::LateUpdate() {
    if (!target) return;
    const Vector3 aim = Aim(target->position());
    // The exponential makes the glide independent of frame rate: at smooth 4 a 0.1 s frame closes
    // about 33 % of the gap, just as two 0.05 s frames do.
    const float t = 1.0f - std::exp(-smooth * Time::deltaTime);
    transform()->SetPosition(transform()->position() + (aim - transform()->position()) * t);
}
