/*
 * Offers named operations that switch the beams and the water attractor. Awake registers the
 * names, and the four beam operations go through SetLasers, differing only in the state and pitch
 * they pass; the attractor operations make no sound.
 */
#include "mechanisms/ReactivateLaser.h"

#include "mechanisms/MechanismSupport.h"

using namespace vx;

void ReactivateLaser::Awake() {
    // A caller by name has to match these strings, so they must stay in step with the animations
    // that use them.
    ExposeOperation("ActivateLaser", &ReactivateLaser::ActivateLaser);
    ExposeOperation("DeactivateLaser", &ReactivateLaser::DeactivateLaser);
    ExposeOperation("ResetLaser", &ReactivateLaser::ResetLaser);
    ExposeOperation("DeactivateLaserSlow", &ReactivateLaser::DeactivateLaserSlow);
    ExposeOperation("ActivateWaterAttractor", &ReactivateLaser::ActivateWaterAttractor);
    ExposeOperation("DeactivateWaterAttractor", &ReactivateLaser::DeactivateWaterAttractor);
}

void ReactivateLaser::Start() {
    platformSoundFx = GetComponent<AudioSource>();
}

void ReactivateLaser::ActivateLaser() {
    SetLasers(true, 1.0f);
}
void ReactivateLaser::DeactivateLaser() {
    SetLasers(false, 1.0f);
}
void ReactivateLaser::ResetLaser() {
    // Ends in the same state as DeactivateLaser; only the pitch differs, 4.0 against 1.0.
    SetLasers(false, 4.0f);
}
void ReactivateLaser::DeactivateLaserSlow() {
    SetLasers(false, 0.5f);
}

void ReactivateLaser::ActivateWaterAttractor() {
    if (waterAttractor) waterAttractor->SetActive(true);
}
void ReactivateLaser::DeactivateWaterAttractor() {
    if (waterAttractor) waterAttractor->SetActive(false);
}

void ReactivateLaser::SetLasers(bool active, float pitch) {
    if (lasers) lasers->SetActive(active);
    // Outside the check above, so the sound does not depend on a beam group being set.
    PlaySoundFx(pitch);
}

void ReactivateLaser::PlaySoundFx(float pitch) {
    mechanisms::RestartFx(platformSoundFx, pitch);
}
