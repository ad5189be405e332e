/*
 * Start keeps the camera's z, and Update moves the camera toward a target made from the raw
 * reading. The step goes through Slerp, which treats both positions as vectors from the world
 * origin, so the path bends around the origin instead of running straight.
 */
#include "ball/MenuCameraTilt.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "settings/GlobalSettings.h"

using namespace vx;

MenuCameraTilt::MenuCameraTilt() {
    ExposeField("smooth", smooth);
    ExposeField("moveDistance", moveDistance);
    ExposeField("zPos", zPos);
}

void MenuCameraTilt::Start() {
    zPos = transform()->position().z;
}

void MenuCameraTilt::Update() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs || !gs->cameraShouldMove) return;
    const Vector3 a = Input::acceleration();
    const Vector3 target(a.x * moveDistance, -(a.z * moveDistance), zPos);
    transform()->SetPosition(Slerp(transform()->position(), target, Time::deltaTime * smooth));
}

Vector3 MenuCameraTilt::Slerp(const Vector3& from, const Vector3& to, float t) {
    t = Mathf::Clamp01(t);
    const float la = glm::length(from), lb = glm::length(to);
    // A vector of almost no length has no usable direction to divide out, so this case blends in a
    // straight line.
    if (la < 1e-6f || lb < 1e-6f) return from + (to - from) * t;
    const Vector3 da = from / la, db = to / lb;
    const float cosAngle = Mathf::Clamp(glm::dot(da, db), -1.0f, 1.0f);
    const float angle = std::acos(cosAngle);
    Vector3 dir;
    // For nearly equal directions the cross product vanishes and could not be normalized as an
    // axis.
    if (angle < 1e-5f) {
        dir = da;
    } else {
        Vector3 axis = glm::cross(da, db);
        if (glm::length(axis) < 1e-6f) {
            // Opposite directions: turn about any axis square to them.
            axis = glm::cross(da, std::fabs(da.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0));
        }
        dir = glm::angleAxis(angle * t, glm::normalize(axis)) * da;
    }
    // The length is blended apart from the direction: from 2 to 4 at t = 0.5 it is 3.
    return dir * (la + (lb - la) * t);
}
