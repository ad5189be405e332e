/*
 * Plays its own object's sound when the ball enters the trigger, if sound is on.
 */
#include "mechanisms/Rotator.h"

#include "mechanisms/MechanismSupport.h"

using namespace vx;

void Rotator::Start() {
    audioSource = GetComponent<AudioSource>();
}

void Rotator::OnTriggerEnter(Collider& other) {
    if (mechanisms::IsPlayer(other)) mechanisms::PlayFx(audioSource);
}
