/*
 * Start does all the work: it plays the sound, then queues the delayed removal.
 */
#include "mechanisms/DestroyByTime.h"

#include "mechanisms/MechanismSupport.h"
#include "platform/core/Engine.h"

using namespace vx;

void DestroyByTime::Start() {
    soundFx = GetComponent<AudioSource>();
    mechanisms::PlayFx(soundFx);
    Destroy(sceneObject(), lifetime);
}
