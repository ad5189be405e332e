/*
 * Opens a gate when an object enters the plate and closes it when that same object leaves,
 * restarting the gate's sound at pitch 1.8 for opening and 1.2 for closing. triggerObject links
 * the two handlers: an exit by a different object is ignored.
 */
#include "mechanisms/LaserTrigger.h"

#include "mechanisms/MechanismSupport.h"

using namespace vx;

void LaserTrigger::Start() {
    if (gateAnimator) gateSoundFX = gateAnimator->GetComponent<AudioSource>();
}

void LaserTrigger::OnTriggerEnter(Collider& other) {
    SceneObject* entering = other.sceneObject();
    if (triggerObject && triggerObject.get() != entering) return;
    triggerObject = entering;
    mechanisms::Send(gateAnimator, mechanisms::kOpen);
    mechanisms::RestartFx(gateSoundFX, kOpenPitch);
}

void LaserTrigger::OnTriggerExit(Collider& other) {
    if (!triggerObject || triggerObject.get() != other.sceneObject()) return;
    triggerObject.reset();
    mechanisms::Send(gateAnimator, mechanisms::kClose);
    mechanisms::RestartFx(gateSoundFX, kClosePitch);
}
