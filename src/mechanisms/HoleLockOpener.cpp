/*
 * Start finds the goal's attractor and deactivates it; the ball's first entry reactivates it,
 * opens the lock and sets alredyOpen against repeats.
 */
#include "mechanisms/HoleLockOpener.h"

#include "mechanisms/MechanismSupport.h"

using namespace vx;

void HoleLockOpener::Awake() {
    ExposeField("alredyOpen", alredyOpen);
}

void HoleLockOpener::Start() {
    buttonAnimator = GetComponent<Animator>();
    clickSound = GetComponent<AudioSource>();
    attractor = SceneObject::FindWithTag(mechanisms::kGoalAttractorTag);
    if (attractor) attractor->SetActive(false);
}

void HoleLockOpener::OnTriggerEnter(Collider& other) {
    if (alredyOpen || !mechanisms::IsPlayer(other)) return;
    // Uses the reference kept from Start, and switches the whole object where AttractorActivator
    // switches only its collider.
    if (attractor) attractor->SetActive(true);
    mechanisms::Send(gateAnimator, mechanisms::kOpen);
    mechanisms::Send(buttonAnimator, mechanisms::kOpen);
    mechanisms::Send(ringAnimator, mechanisms::kOpen);
    alredyOpen = true;
    mechanisms::PlayFx(clickSound);
    if (gateAnimator) mechanisms::PlayFx(gateAnimator->GetComponent<AudioSource>());
}
