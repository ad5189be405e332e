/*
 * Start looks the ball up once and sets Aim repeating. Each Aim flattens the ball's position to
 * the object's own height and starts a turn towards it; where a mount is set, a direction outside
 * its arc is first replaced by the nearer edge of that arc.
 */
#include "mechanisms/AimToPlayer.h"

#include <algorithm>
#include <cmath>

#include "mechanisms/MechanismSupport.h"
#include "platform/tween/TweenShortcuts.h"

using namespace vx;

void AimToPlayer::Awake() {
    ExposeField("disableAiming", disableAiming);
    ExposeOperation("Aim", &AimToPlayer::Aim);
}

void AimToPlayer::Start() {
    if (SceneObject* ball = SceneObject::FindWithTag(mechanisms::kPlayerTag))
        player = ball->transform();
    InvokeRepeating(&AimToPlayer::Aim, 0.0f, kAimInterval);
}

void AimToPlayer::Aim() {
    if (disableAiming || !player) return;
    const Vector3 ball = player->position();
    const Vector3 own = transform()->position();
    Vector3 at(ball.x, own.y, ball.z);
    const Vector3 mount(mountForward.x, 0.0f, mountForward.z);
    if (glm::length(mount) > 1e-4f && glm::length(at - own) > 1e-4f) {
        // Beyond the mount's reach it holds its heading at the edge of it.
        const Vector3 m = glm::normalize(mount), d = glm::normalize(at - own);
        const float limit = maxTurnDegrees * Mathf::Deg2Rad;
        if (std::acos(std::clamp(glm::dot(m, d), -1.0f, 1.0f)) > limit) {
            // The y part of the cross product tells the side: for m = (0, 0, 1) and d = (1, 0, 0)
            // it is 1, and a positive turn about y carries +z towards +x.
            const float side = m.z * d.x - m.x * d.z >= 0.0f ? 1.0f : -1.0f;
            at = own + glm::angleAxis(limit * side, Vector3(0, 1, 0)) * m;
        }
    }
    DOLookAt(transform(), at, kTurnSeconds, AxisConstraint::Y);
}
