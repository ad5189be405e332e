#pragma once
// A loose object on the board that rolls with the tilt (keys and tilt add up on a desktop)
// and knocks against wood.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace vx {
class AudioSource;
class RigidBody;
}  // namespace vx

class FreeObjectMovement : public vx::Component {
public:
    float speed = 0.0f;  // set by the scene
    vx::Ref<vx::AudioSource> audioSource;
    vx::Ref<vx::RigidBody> rb;

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const vx::Collision& collision) override;
};
