/*
 * The ball's first entry plays the button's and the gate's sounds and sends the open trigger to
 * the gate, button, ring and optional second animator. It then sets alredyOpen, which makes later
 * entries return at once.
 */
#include "mechanisms/GateOpener.h"

#include "mechanisms/MechanismSupport.h"

using namespace vx;

void GateOpener::Awake() {
    ExposeField("alredyOpen", alredyOpen);
}

void GateOpener::Start() {
    clickSound = GetComponent<AudioSource>();
    buttonAnimator = GetComponent<Animator>();
}

void GateOpener::OnTriggerEnter(Collider& other) {
    if (alredyOpen || !mechanisms::IsPlayer(other)) return;
    mechanisms::PlayFx(clickSound);
    if (gateAnimator) mechanisms::PlayFx(gateAnimator->GetComponent<AudioSource>());
    mechanisms::Send(targetAnimator2, mechanisms::kOpen);
    mechanisms::Send(gateAnimator, mechanisms::kOpen);
    mechanisms::Send(buttonAnimator, mechanisms::kOpen);
    mechanisms::Send(ringAnimator, mechanisms::kOpen);
    alredyOpen = true;
}
