/*
 * Finds where a perspective camera must stand for a box to fill its view within margins, and keeps
 * a camera there. FrameBox fixes the rotation first, then bisects on distance, finding for each
 * trial the sideways shift that centres the box. FrameBounds applies the result at Start and again
 * when the camera's aspect changes; other changes, such as to the bounds or field of view, need a
 * call to Refit.
 */
#include "platform/render/Framing.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace vx {
namespace {

// A rotation whose +Z is forward and whose +Y leans toward up (left-handed look rotation).
Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = glm::normalize(forward);
    Vector3 r = glm::cross(up, f);
    // The cross product vanishes when up is parallel to forward. Looking straight down with up +Y,
    // world Z steps in and becomes the top of the view.
    if (glm::length(r) < 1e-6f) r = glm::cross(Vector3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = Vector3(1, 0, 0);
    r = glm::normalize(r);
    Vector3 u = glm::cross(f, r);
    return glm::quat_cast(glm::mat3(r, u, f));
}

}  // namespace

Framing FrameBox(const Bounds& box, const Vector3& viewDirection, const Vector3& up, float fov,
                 float aspect, const FramingMargins& m) {
    Framing out;
    if (box.empty()) return out;
    out.rotation = LookRotation(viewDirection, up);
    const glm::mat3 toView = glm::transpose(glm::mat3_cast(out.rotation));
    const float ty = std::tan(fov * Mathf::Deg2Rad * 0.5f), tx = ty * aspect;
    Vector3 corners[8];
    box.Corners(corners);
    const Vector3 centre = box.center();
    // Corners relative to the centre, in view axes.
    Vector3 rel[8];
    for (int i = 0; i < 8; ++i) rel[i] = toView * (corners[i] - centre);

    // For a distance, the lateral shift that centres the box between the margins, and
    // whether it then fits.
    auto place = [&](float d, Vector2& shift) {
        shift = Vector2(0);
        bool fits = true;
        for (int iter = 0; iter < 6; ++iter) {
            float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
            fits = true;
            for (const Vector3& p : rel) {
                float z = p.z + d;
                // A corner at or behind the camera plane cannot be projected, so this distance
                // counts as too close.
                if (z <= 0.05f) return false;
                float x = (p.x - shift.x) / (z * tx), y = (p.y - shift.y) / (z * ty);
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
            // Allowed ranges in normalised device coordinates.
            const float loX = -1 + 2 * m.left, hiX = 1 - 2 * m.right;
            const float loY = -1 + 2 * m.bottom, hiY = 1 - 2 * m.top;
            fits = minX >= loX - 1e-4f && maxX <= hiX + 1e-4f && minY >= loY - 1e-4f &&
                   maxY <= hiY + 1e-4f;
            float errX = (minX + maxX) * 0.5f - (loX + hiX) * 0.5f;
            float errY = (minY + maxY) * 0.5f - (loY + hiY) * 0.5f;
            if (std::fabs(errX) < 1e-4f && std::fabs(errY) < 1e-4f) break;
            // Turns the error into world units at the centre's depth. Nearer and farther corners
            // shift by different amounts, hence the repeated rounds.
            shift.x += errX * d * tx;
            shift.y += errY * d * ty;
        }
        return fits;
    };
    // Doubling finds a distance that fits, then halving closes in; hi moves only to distances that
    // fit.
    float lo = 0.1f, hi = 1.0f;
    Vector2 shift;
    while (!place(hi, shift) && hi < 1e5f) hi *= 2;
    for (int i = 0; i < 40; ++i) {
        float mid = (lo + hi) * 0.5f;
        if (place(mid, shift))
            hi = mid;
        else
            lo = mid;
    }
    // The last trial may have been a rejected distance, so the shift is worked out again for hi.
    place(hi, shift);
    const glm::mat3 toWorld = glm::mat3_cast(out.rotation);
    out.distance = hi;
    out.position = centre + toWorld * Vector3(shift.x, shift.y, -hi);
    return out;
}

void FrameBounds::Start() {
    Refit();
}

void FrameBounds::LateUpdate() {
    Camera* cam = GetComponent<Camera>();
    if (cam && std::fabs(cam->aspect() - fittedAspect_) > 1e-3f) Refit();
}

void FrameBounds::Refit() {
    Camera* cam = GetComponent<Camera>();
    if (!cam) return;
    Framing f = FrameBox(bounds, viewDirection, up, cam->fieldOfView, cam->aspect(), margins);
    transform()->SetLocalPosition(f.position);
    transform()->SetLocalRotation(f.rotation);
    fittedAspect_ = cam->aspect();
}

}  // namespace vx
