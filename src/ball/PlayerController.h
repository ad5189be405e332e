#pragma once
// Tilt control of the ball: each physics step the calibrated accelerometer reading (or the
// keys on a desktop) becomes a force on the ball; a looping rolling sound follows the ball
// on wooden ground.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace vx {
class AudioSource;
class RigidBody;
}  // namespace vx

class FallInHole;

class PlayerController : public vx::Component {
public:
    PlayerController();

    vx::Ref<vx::AudioSource> audioSource;  // the looping rolling sound
    float speed = 0.0f;                    // force scale, set by the scene
    vx::Ref<FallInHole> fallInHole;
    vx::Ref<vx::RigidBody> rb;
    float ballSpeed = 0.0f;  // the ball's speed at the last physics step
    float velVolume = 2.0f;  // speed for full volume
    float velPitch = 5.0f;   // speed for full pitch

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionStay(const vx::Collision& collision) override;
    void OnCollisionExit(const vx::Collision& collision) override;
};
