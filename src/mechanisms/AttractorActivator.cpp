/*
 * Start turns the goal's capsule collider off. Update then polls the animator's bool, enables the
 * collider once it is set, and latches alredyActivated so that later frames return at once.
 */
#include "mechanisms/AttractorActivator.h"

#include "mechanisms/MechanismSupport.h"

using namespace vx;

void AttractorActivator::Awake() {
    ExposeField("alredyActivated", alredyActivated);
}

void AttractorActivator::Start() {
    anim = GetComponent<Animator>();
    attractor = SceneObject::FindWithTag(mechanisms::kGoalAttractorTag);
    if (attractor) capCollider = attractor->GetComponent<CapsuleCollider>();
    if (capCollider) capCollider->SetEnabled(false);
}

void AttractorActivator::Update() {
    if (alredyActivated || !anim || !anim->GetBool(mechanisms::kOpen)) return;
    if (capCollider) capCollider->SetEnabled(true);
    alredyActivated = true;
}
