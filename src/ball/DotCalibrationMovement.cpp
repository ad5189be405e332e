/*
 * Awake fetches the rectangle, and each LateUpdate eases it toward the calibrated tilt, scaled to
 * canvas units.
 */
#include "ball/DotCalibrationMovement.h"

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "settings/GlobalSettings.h"

using namespace vx;

void DotCalibrationMovement::Awake() {
    recttransform = sceneObject()->rectTransform();
}

void DotCalibrationMovement::LateUpdate() {
    if (!recttransform) return;
    const Vector3 a = Input::acceleration();
    GlobalSettings* gs = GlobalSettings::Instance();
    const Vector2 c = gs ? gs->calibration : Vector2(0.0f);
    // Both axes are reading minus calibration here: the dot moves in screen orientation.
    const Vector2 t(Mathf::Clamp(a.x - c.x, -1.0f, 1.0f), Mathf::Clamp(a.y - c.y, -1.0f, 1.0f));
    // Each axis reaches 26 units at most; a reading 0.5 above the calibration aims at 13.
    const Vector2 target = 26.0f * t;
    // Clamped so that a frame longer than 0.1 s lands on the target instead of passing it.
    const float k = Mathf::Clamp01(10.0f * Time::deltaTime);
    recttransform->SetAnchoredPosition(glm::mix(recttransform->anchoredPosition, target, k));
}
