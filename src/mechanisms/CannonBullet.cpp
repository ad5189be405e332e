/*
 * Carries a projectile from launch to removal. Start caches the components and plays the shot,
 * FixedUpdate drives the flight, and the first collision leads through the puff branch or
 * Explosion to DestroyMe. DestroyMe sets hit, which ends the drive and makes later contacts return
 * early while the hidden object waits to be destroyed.
 */
#include "mechanisms/CannonBullet.h"

#include "mechanisms/MechanismSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/PreferenceStore.h"
#include "settings/SavedKeys.h"

using namespace vx;

void CannonBullet::Awake() {
    ExposeField("hit", hit);
    ExposeField("bulletSpeed", bulletSpeed);
    ExposeOperation("DestroyMe", &CannonBullet::DestroyMe);
}

void CannonBullet::Start() {
    rb = GetComponent<RigidBody>();
    meshRenderer = sceneObject()->GetComponentInChildren<MeshRenderer>(true);
    sphereCollider = GetComponent<SphereCollider>();
    if (!mechanisms::SoundOn()) return;
    // Looked up only with sound on, so a projectile started in silence stays silent even if sound
    // is switched on before it lands.
    audioSource = GetComponent<AudioSource>();
    if (!audioSource) return;
    // Saved before the shot's random pitch and volume are set, so that RestoreVoice can undo them
    // for the impact sound.
    originalVolume = audioSource->volume;
    originalPitch = audioSource->pitch();
    audioSource->SetPitch(Random::Range(0.5f, 1.2f));
    audioSource->volume = Random::Range(0.15f, 0.3f);
    audioSource->PlayOneShot(shotAudioClip);
}

void CannonBullet::FixedUpdate() {
    if (!rb) return;
    // Starting each step from rest keeps the force from adding up, so the speed stays constant
    // instead of growing along the flight.
    rb->SetVelocity(Vector3(0.0f));
    if (!hit) rb->AddForce(transform()->forward() * bulletSpeed, ForceMode::Force);
}

void CannonBullet::OnCollisionEnter(const Collision& collision) {
    // Two contacts of the same step (the ball and a wall) end the flight once.
    if (hit) return;
    if (!collision.sceneObject || !collision.sceneObject->CompareTag(mechanisms::kPlayerTag)) {
        if (mechanisms::SoundOn() && audioSource) {
            RestoreVoice();
            audioSource->PlayOneShot(puffAudioClip, kPuffVolume);
        }
        if (puffPrefab)
            Instantiate(puffPrefab, transform()->position(), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        DestroyMe();
        return;
    }
    PreferenceStore& store = PreferenceStore::Instance();
    store.SetInt(SavedKeys::TotalHitsByCannon, store.GetInt(SavedKeys::TotalHitsByCannon) + 1);
    if (collision.rigidbody)
        collision.rigidbody->AddExplosionForce(explosionForce, transform()->position(),
                                               kExplosionRadius, 0.0f, ForceMode::Force);
    Explosion();
}

void CannonBullet::Explosion() {
    if (explosion) {
        SceneObject* blast = Instantiate(explosion, sceneObject());
        (void)blast;  // placed by its own local offset under the projectile
    }
    if (mechanisms::SoundOn() && audioSource) {
        RestoreVoice();
        audioSource->PlayOneShot(explosionAudioClip);
    }
    DestroyMe();
}

void CannonBullet::DestroyMe() {
    hit = true;
    if (rb) {
        rb->SetVelocity(Vector3(0.0f));
        rb->Sleep();
        rb->SetIsKinematic(true);
    }
    // The object itself must outlive the impact, because the sound source and the blast placed
    // under it belong to it; only its collider and mesh go now.
    if (sphereCollider) sphereCollider->SetEnabled(false);
    if (meshRenderer) meshRenderer->SetEnabled(false);
    Destroy(sceneObject(), kLingerSeconds);
}

// Needs audioSource to be set; both callers test it first.
void CannonBullet::RestoreVoice() {
    audioSource->SetPitch(originalPitch);
    audioSource->volume = originalVolume;
}
