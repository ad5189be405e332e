#pragma once
// The menu camera drifts with the device: while GlobalSettings.cameraShouldMove is set it
// moves toward (a.x, -a.z) × moveDistance at its starting z, from the raw reading (no
// calibration), following at `smooth` per second.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class MenuCameraTilt : public vx::Component {
public:
    float smooth = 2.0f;
    float moveDistance = 1.0f;
    float zPos = 0.0f;  // the camera's z at the start

    MenuCameraTilt();
    void Start() override;
    void Update() override;

    // Spherical interpolation of position vectors: direction by angle, length linearly,
    // t clamped to 0..1.
    static vx::Vector3 Slerp(const vx::Vector3& from, const vx::Vector3& to, float t);
};
