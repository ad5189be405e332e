/*
 * Puts the ball's body to sleep on entry, spawns a splash at the ball's position and starts a
 * timed sequence that freezes X and Z. The splash and sound need no body; the sleep and the freeze
 * do.
 */
#include "mechanisms/WaterSplash.h"

#include "mechanisms/MechanismSupport.h"
#include "platform/physics/RigidBody.h"

using namespace vx;

void WaterSplash::Start() {
    audioSource = GetComponent<AudioSource>();
}

void WaterSplash::OnTriggerEnter(Collider& other) {
    if (!mechanisms::IsPlayer(other)) return;
    RigidBody* body = other.attachedRigidbody();
    if (body) body->Sleep();
    if (waterSplashPrefab)
        Instantiate(waterSplashPrefab, other.transform()->position(),
                    Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    if (body) StartSequence(FreezeSideways(body));
    mechanisms::PlayFx(audioSource);
}

TimedSequence WaterSplash::FreezeSideways(Ref<RigidBody> body) {
    co_await WaitForSeconds(kFreezeDelay);
    // The body may have been destroyed during the delay, so the reference is tested again.
    if (body)
        body->SetConstraints(RigidbodyConstraints::FreezePositionX |
                             RigidbodyConstraints::FreezePositionZ);
}
