/*
 * On the ball's entry, plays the click and the moved object's sound, then sends moveTrigger to
 * that object and the open trigger to the button and ring. alredyOpen is set last and blocks
 * repeats.
 */
#include "mechanisms/RingMover.h"

#include "mechanisms/MechanismSupport.h"

using namespace vx;

void RingMover::Awake() {
    ExposeField("alredyOpen", alredyOpen);
    ExposeField("moveTrigger", moveTrigger);
}

void RingMover::Start() {
    clickSound = GetComponent<AudioSource>();
    buttonAnimator = GetComponent<Animator>();
}

void RingMover::OnTriggerEnter(Collider& other) {
    if (alredyOpen || !mechanisms::IsPlayer(other)) return;
    mechanisms::PlayFx(clickSound);
    if (gateAnimator) mechanisms::PlayFx(gateAnimator->GetComponent<AudioSource>());
    mechanisms::Send(gateAnimator, moveTrigger);
    mechanisms::Send(buttonAnimator, mechanisms::kOpen);
    mechanisms::Send(ringAnimator, mechanisms::kOpen);
    alredyOpen = true;
}
