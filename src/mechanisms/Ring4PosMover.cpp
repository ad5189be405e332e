/*
 * Starts a relative 90-degree turn of Gate when the ball enters, and holds isRotating until the
 * tween completes so that turns cannot overlap.
 */
#include "mechanisms/Ring4PosMover.h"

#include "mechanisms/MechanismSupport.h"
#include "platform/tween/TweenShortcuts.h"

using namespace vx;

void Ring4PosMover::Awake() {
    ExposeField("isRotating", isRotating);
    ExposeField("rotationTime", rotationTime);
}

void Ring4PosMover::Start() {
    clickSound = GetComponent<AudioSource>();
}

void Ring4PosMover::OnTriggerEnter(Collider& other) {
    if (!mechanisms::IsPlayer(other) || isRotating) return;
    isRotating = true;
    ++turns_;
    mechanisms::PlayFx(clickSound);
    // Without a gate no tween would ever clear the flag, so it is cleared here; the turn is still
    // counted.
    if (!Gate) {
        isRotating = false;
        return;
    }
    DORotate(Gate.get(), Vector3(0.0f, 90.0f, 0.0f), rotationTime)
        ->SetRelative(true)
        ->OnComplete([self = Ref<Ring4PosMover>(this)] {
            if (self) self->isRotating = false;
        });
}
