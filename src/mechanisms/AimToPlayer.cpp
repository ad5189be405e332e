#include "mechanisms/AimToPlayer.h"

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
    const Vector3 at(ball.x, transform()->position().y, ball.z);
    DOLookAt(transform(), at, kTurnSeconds, AxisConstraint::Y);
}
