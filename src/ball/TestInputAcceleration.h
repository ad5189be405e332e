#pragma once
// Test screen for the accelerometer: prints the raw reading and moves a dot by the tilt
// relative to a snapshot taken with a button.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace vx {
class RectTransform;
class Text;
}  // namespace vx

class TestInputAcceleration : public vx::Component {
public:
    TestInputAcceleration();

    vx::Ref<vx::Text> xText;
    vx::Ref<vx::Text> yText;
    vx::Ref<vx::Text> zText;
    vx::Ref<vx::RectTransform> CalibrationDot;

    void Update() override;
    void LateUpdate() override;
    // Called by the test screen's button.
    void TakeAccelerometerSnapShot();

private:
    vx::Vector2 snapshot{0.0f, 0.0f};
};
