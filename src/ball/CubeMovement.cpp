/*
 * Start looks up the body once, and each physics step pushes it in the x-z plane by the input
 * times speed.
 */
#include "ball/CubeMovement.h"

#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/RigidBody.h"

using namespace vx;

void CubeMovement::Start() {
    rb = GetComponent<RigidBody>();
}

void CubeMovement::FixedUpdate() {
    if (!rb) return;
    Vector3 d;
    if (Input::deviceType() == DeviceType::Desktop) {
        d = Vector3(-Input::GetAxis("Vertical"), 0.0f, Input::GetAxis("Horizontal"));
    } else {
        // Reading y pushes along -x and reading x along +z, the same axes the keys use.
        const Vector3 a = Input::acceleration();
        d = Vector3(-a.y, 0.0f, a.x);
    }
    rb->AddForce(d * speed * Time::fixedDeltaTime, ForceMode::Force);
}
