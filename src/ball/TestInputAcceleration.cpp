/*
 * Update eases the dot toward the tilt measured from the snapshot, while LateUpdate prints the raw
 * reading. Each of the four references may be unset, and its part is then skipped. The snapshot
 * starts at zero, so until one is taken the dot shows the raw tilt.
 */
#include "ball/TestInputAcceleration.h"

#include <charconv>
#include <string>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"

using namespace vx;

namespace {

// Shortest text that reads back as the same float: 0.5, -0.25, 1.
std::string General(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;  // a float always fits
    // to_chars writes no terminating zero, so the end pointer sets the string's length.
    return std::string(buf, end);
}

}  // namespace

TestInputAcceleration::TestInputAcceleration() {
    ExposeOperation("TakeAccelerometerSnapShot", &TestInputAcceleration::TakeAccelerometerSnapShot);
}

void TestInputAcceleration::Update() {
    if (!CalibrationDot) return;
    const Vector3 a = Input::acceleration();
    // A reading 0.5 above the snapshot aims 44 units out; the distance is not clamped.
    const Vector2 target = 88.0f * (Vector2(a.x, a.y) - snapshot);
    const float k = Mathf::Clamp01(6.0f * Time::deltaTime);
    CalibrationDot->SetAnchoredPosition(glm::mix(CalibrationDot->anchoredPosition, target, k));
}

void TestInputAcceleration::LateUpdate() {
    const Vector3 a = Input::acceleration();
    if (xText) xText->SetText("x : " + General(a.x));
    if (yText) yText->SetText("y : " + General(a.y));
    if (zText) zText->SetText("z : " + General(a.z));
}

void TestInputAcceleration::TakeAccelerometerSnapShot() {
    const Vector3 a = Input::acceleration();
    // From here on the dot eases back to its zero position while the device is held this way.
    snapshot = Vector2(a.x, a.y);
}
