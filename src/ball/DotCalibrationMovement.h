#pragma once
// The marker dot of the calibration display: follows the calibrated tilt, eased.
#include "platform/core/Component.h"

namespace vx {
class RectTransform;
}

class DotCalibrationMovement : public vx::Component {
public:
    vx::RectTransform* recttransform = nullptr;  // the dot's own rectangle

    void Awake() override;
    void LateUpdate() override;
};
