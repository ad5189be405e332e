#pragma once
// The level camera's sway: after all frame work, the camera rig turns toward the tilt of
// the device (left/right tilt about X, forward/back about Z, each clamped to ±1 g and
// scaled by tiltAngle), following at `smooth` per second of game time. It holds still
// during the count-in, after the level ended and while the level restarts; a paused game
// has no frame time, so it holds then too.
//
// On a desktop without a tilt source the keys stand in for the device: a full push of an
// axis reads as kKeyTilt g of tilt, the same way the ball is pushed.
#include "platform/core/Component.h"

class CameraMovement : public vx::Component {
public:
    static constexpr float kKeyTilt = 0.5f;

    float smooth = 3.0f;      // rotation follow rate, per second
    float tiltAngle = 16.0f;  // degrees at full tilt

    CameraMovement();
    void LateUpdate() override;
};
