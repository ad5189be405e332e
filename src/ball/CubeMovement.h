#pragma once
// Test mover: raw tilt (or keys on a desktop) as a force, without calibration, clamps or
// the level's stop flags.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace vx {
class RigidBody;
}

class CubeMovement : public vx::Component {
public:
    vx::Ref<vx::RigidBody> rb;
    float speed = 0.0f;  // set by the scene

    void Start() override;
    void FixedUpdate() override;
};
