/*
 * Stops and repels a body on contact and spawns sparks at the contact points; the crackle starts
 * on entry and pauses shortly after exit. Sound, push and sparks are independent, so a missing
 * source, body or prefab skips only its own part.
 */
#include "mechanisms/SparksGenerator.h"

#include "mechanisms/MechanismSupport.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"

using namespace vx;

void SparksGenerator::OnCollisionEnter(const Collision& collision) {
    if (mechanisms::SoundOn() && sparksSoundFx) sparksSoundFx->Play();
    if (RigidBody* body = collision.rigidbody) {
        // The incoming velocity is cleared before the push, so the speed of arrival does not carry
        // into the rebound.
        body->SetVelocity(Vector3(0.0f));
        body->Sleep();
        body->AddExplosionForce(kPushForce, transform()->position(), kPushRadius, 0.0f,
                                ForceMode::Force);
    }
    SparksAt(collision);
}

void SparksGenerator::OnCollisionExit(const Collision& collision) {
    if (mechanisms::SoundOn() && sparksSoundFx && sparksSoundFx->isPlaying())
        StartSequence(PauseCrackleSoon());
    SparksAt(collision);
}

void SparksGenerator::SparksAt(const Collision& collision) const {
    if (!sparksPrefab) return;
    for (const ContactPoint& contact : collision.contacts)
        Instantiate(sparksPrefab, contact.point, Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
}

TimedSequence SparksGenerator::PauseCrackleSoon() {
    co_await WaitForRealSeconds(kCrackleTail);
    // Tested again because the source may have gone during the wait.
    if (sparksSoundFx) sparksSoundFx->Pause();
}
