/*
 * Reports one plate's state to the parent's TriggerParent and drives the shared gate from the
 * result. An entry marks this plate's order number as held and, once all four flags are set, sends
 * the open trigger; an exit clears the flag and closes the gate only if this plate's isOpen is
 * set. Start has to find the parent first, since both handlers stop without it.
 */
#include "mechanisms/LaserFourTrigger.h"

#include "mechanisms/MechanismSupport.h"
#include "mechanisms/TriggerParent.h"

using namespace vx;

void LaserFourTrigger::Awake() {
    ExposeField("isOpen", isOpen);
}

void LaserFourTrigger::Start() {
    if (SceneObject* parent = sceneObject()->parent())
        triggerParent = parent->GetComponent<TriggerParent>();
    if (triggerParent && triggerParent->gateAnimator)
        gateSoundFX = triggerParent->gateAnimator->GetComponent<AudioSource>();
}

void LaserFourTrigger::OnTriggerEnter(Collider& other) {
    SceneObject* entering = other.sceneObject();
    // While one object is recorded, a different one is turned away; the recorded object entering
    // again passes and repeats the steps below.
    if (triggerObject && triggerObject.get() != entering) return;
    triggerObject = entering;
    if (!triggerParent) return;
    triggerParent->SetHeld(order, true);
    if (triggerParent->AllHeld()) {
        mechanisms::Send(triggerParent->gateAnimator, mechanisms::kOpen);
        isOpen = true;
        if (mechanisms::SoundOn() && gateSoundFX) {
            gateSoundFX->Stop();
            gateSoundFX->Play();
        }
    }
}

void LaserFourTrigger::OnTriggerExit(Collider& other) {
    if (!triggerObject || triggerObject.get() != other.sceneObject()) return;
    triggerObject.reset();
    if (!triggerParent) return;
    triggerParent->SetHeld(order, false);
    // The flag was cleared just above, so for orders 1 to 4 AllHeld is false here and isOpen
    // decides.
    if (!triggerParent->AllHeld() && isOpen) {
        mechanisms::Send(triggerParent->gateAnimator, mechanisms::kClose);
        isOpen = false;
        if (mechanisms::SoundOn() && gateSoundFX) {
            gateSoundFX->Stop();
            gateSoundFX->Play();
        }
    }
}
