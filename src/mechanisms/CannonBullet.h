#pragma once
// A cannon's projectile. It flies straight at a speed set by its force each physics step.
// Hitting the ball blows the ball away (and counts a hit); hitting anything else makes it
// vanish with a puff. Either way it ends its flight and goes 5 s later.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Template.h"

namespace vx {
class AudioSource;
class MeshRenderer;
class RigidBody;
class SphereCollider;
}  // namespace vx

class CannonBullet : public vx::Component {
public:
    static constexpr float kExplosionRadius = 1.0f;
    static constexpr float kLingerSeconds = 5.0f;
    static constexpr float kPuffVolume = 0.2f;

    float bulletSpeed = 100.0f;  // forward force, replaced by the cannon
    float explosionForce = 100.0f;
    vx::Template explosion;
    vx::AudioClipPtr shotAudioClip;
    vx::AudioClipPtr explosionAudioClip;
    vx::AudioClipPtr puffAudioClip;
    // Drawing only: the little cloud left where it vanished (optional).
    vx::Template puffPrefab;

    vx::Ref<vx::AudioSource> audioSource;  // only while sound is on, before the first frame
    vx::Ref<vx::RigidBody> rb;
    vx::Ref<vx::MeshRenderer> meshRenderer;
    vx::Ref<vx::SphereCollider> sphereCollider;
    float originalVolume = 1.0f;
    float originalPitch = 1.0f;
    bool hit = false;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const vx::Collision& collision) override;

    void Explosion();
    void DestroyMe();

private:
    void RestoreVoice();
};
