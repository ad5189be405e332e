/*
 * Lists the enabled cameras and converts points between world, viewport and screen. Enabling or
 * disabling a camera changes the shared Renderables list, which main() and allCameras() scan.
 * World points pass through the view and projection matrices to viewport fractions, then through
 * pixelRect() to pixels; the way back undoes those steps, and rays join two points brought back
 * that way. Only the main camera is cached, so matrices follow the current transform, fields and
 * screen size on each call.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace vx {
namespace {

// Billboards ask for the main camera every frame: the answer holds until the frame ends or
// a camera comes or goes.
struct MainCache {
    Ref<Camera> camera;
    int64_t frame = -1;
};
MainCache& Cache() {
    static MainCache cache;
    return cache;
}

}  // namespace

Camera::~Camera() {
    Renderables::Cameras().Remove(renderSlot_);
}
void Camera::OnEnable() {
    Renderables::Cameras().Add(this, renderSlot_);
    // Forces the next main() to search again, so a tagged camera enabled in mid-frame can take
    // over at once.
    Cache().frame = -1;
}
void Camera::OnDisable() {
    Renderables::Cameras().Remove(renderSlot_);
    Cache().frame = -1;
}

Camera* Camera::main() {
    MainCache& cache = Cache();
    // A null result is not held: with no camera found, each call searches again. A tag changed in
    // mid-frame shows only after the cache lapses.
    if (cache.frame == Time::frameCount && cache.camera && cache.camera->isActiveAndEnabled())
        return cache.camera.get();
    Camera* found = nullptr;
    Camera* first = nullptr;
    for (Camera* c : Renderables::Cameras().Items()) {
        if (!c->isActiveAndEnabled()) continue;
        if (!first) first = c;
        if (c->sceneObject()->CompareTag("MainCamera")) {
            found = c;
            break;
        }
    }
    if (!found) found = first;
    cache.camera = found;
    cache.frame = Time::frameCount;
    return found;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Renderables::Cameras().Items())
        if (c->isActiveAndEnabled()) out.push_back(c);
    // Stable, so equal depths keep their list order: depths 0, -1, 0 give -1 and then the two
    // zeros as they were listed.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    return Rect{rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

int Camera::pixelWidth() const {
    return std::max(1, Mathf::RoundToInt(pixelRect().width));
}
int Camera::pixelHeight() const {
    return std::max(1, Mathf::RoundToInt(pixelRect().height));
}

float Camera::aspect() const {
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4 Camera::cameraToWorldMatrix() const {
    const Transform* t = transform();
    if (!t) return Matrix4(1.0f);
    return glm::translate(Matrix4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
}

Matrix4 Camera::worldToCameraMatrix() const {
    return glm::inverse(cameraToWorldMatrix());
}

Matrix4 Camera::projectionMatrix() const {
    const float a = aspect();
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * a;
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(fieldOfView * Mathf::Deg2Rad, a, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector4 view = worldToCameraMatrix() * Vector4(world, 1.0f);
    Vector4 clip = projectionMatrix() * view;
    // In perspective w is the distance ahead, so points behind the camera come out mirrored;
    // callers must check that the returned z is positive.
    float w = orthographic ? 1.0f : clip.w;
    if (std::fabs(w) < 1e-12f) w = 1e-12f;
    return Vector3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f;
    Vector3 view;
    if (orthographic) {
        view = Vector3(nx * orthographicSize * aspect(), ny * orthographicSize, viewport.z);
    } else {
        // With a 90 degree view t is 1, so at aspect 2 and z 10, viewport x 0.75 gives nx 0.5 and
        // view x 10.
        const float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
        view = Vector3(nx * t * aspect() * viewport.z, ny * t * viewport.z, viewport.z);
    }
    return Vector3(cameraToWorldMatrix() * Vector4(view, 1.0f));
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    Rect r = pixelRect();
    return Vector3(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    Rect r = pixelRect();
    return Vector3(r.width > 0 ? (s.x - r.x) / r.width : 0.0f,
                   r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector2& v) const {
    // Starts at the near plane because at z = 0 all perspective points collapse onto the camera
    // position. One unit further gives the direction: parallel rays in orthographic, spreading
    // ones in perspective.
    Vector3 nearPoint = ViewportToWorldPoint(Vector3(v, nearClipPlane));
    Vector3 farPoint = ViewportToWorldPoint(Vector3(v, nearClipPlane + 1.0f));
    return Ray{nearPoint, glm::normalize(farPoint - nearPoint)};
}

Ray Camera::ScreenPointToRay(const Vector2& s) const {
    Vector3 v = ScreenToViewportPoint(Vector3(s, 0.0f));
    return ViewportPointToRay(Vector2(v));
}

}  // namespace vx
