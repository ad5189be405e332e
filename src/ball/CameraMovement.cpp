/*
 * Each LateUpdate turns the calibrated tilt into a target rotation and slerps the rig part of the
 * way there.
 */
#include "ball/CameraMovement.h"

#include "level/FallInHole.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "settings/GlobalSettings.h"

using namespace vx;

CameraMovement::CameraMovement() {
    ExposeField("smooth", smooth);
    ExposeField("tiltAngle", tiltAngle);
}

void CameraMovement::LateUpdate() {
    if (FallInHole* level = FallInHole::Instance())
        if (level->restart || level->levelFinished || level->countIn) return;

    GlobalSettings* gs = GlobalSettings::Instance();
    const Vector2 c = gs ? gs->calibration : Vector2(0.0f);
    Vector3 a = Input::acceleration();
    if (Input::deviceType() == DeviceType::Desktop) {
        // The keys as a reading: the push the ball gets from them, seen as a tilt.
        a.x = c.x + Input::GetAxis("Horizontal") * kKeyTilt;
        // Adding the calibration here cancels it in the differences below, so a full key push aims
        // at 0.5 * 16 = 8 degrees by default, whatever the calibration.
        a.y = c.y + Input::GetAxis("Vertical") * kKeyTilt;
    }
    const Quaternion target = EulerDegrees(Mathf::Clamp(c.x - a.x, -1.0f, 1.0f) * tiltAngle, 0.0f,
                                           Mathf::Clamp(c.y - a.y, -1.0f, 1.0f) * tiltAngle);
    // The clamp keeps a long frame from overshooting: at smooth 3, a frame of a third of a second
    // or more lands on the target.
    const float t = Mathf::Clamp01(Time::deltaTime * smooth);
    transform()->SetRotation(glm::slerp(transform()->rotation(), target, t));
}
