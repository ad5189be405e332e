#pragma once
// A view of the scene: perspective or orthographic projection, a viewport on the screen,
// what fills the screen behind the objects, and conversions between world, viewport and
// screen points.
//
// The engine is left-handed: a camera looks along its transform's +Z with +X to the right
// and +Y up. Screen points are pixels with the origin at the lower left; their z is the
// distance in front of the camera in world units. Viewport points run 0..1 over the
// camera's rectangle.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Renderables.h"

namespace vx {

enum class CameraClearFlags {
    Skybox,      // the star field of RenderSettings
    SolidColor,  // backgroundColor
    Depth,       // keep the colours below, clear the depth (overlay cameras)
    Nothing,
};

struct Ray {
    Vector3 origin{0};
    Vector3 direction{0, 0, 1};
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in world units
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor = Color(0.02f, 0.02f, 0.06f, 1.0f);
    Rect rect{0, 0, 1, 1};  // viewport, in fractions of the screen
    float depth = 0.0f;     // lower depth draws first
    // Objects whose layer bit is not in the mask are not drawn by this camera.
    uint32_t cullingMask = 0xFFFFFFFFu;

    // The enabled camera on an active object tagged "MainCamera" (else the first enabled
    // camera found), or null.
    static Camera* main();
    // Every enabled camera on an active object, in drawing order (depth, then scene order).
    static std::vector<Camera*> allCameras();

    // The camera's rectangle on the screen in pixels (Screen::width by Screen::height).
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // World to camera space: +Z forward. Scale of the camera's transform is ignored.
    Matrix4 worldToCameraMatrix() const;
    Matrix4 cameraToWorldMatrix() const;
    // Camera space to clip space (OpenGL depth range -1..1).
    Matrix4 projectionMatrix() const;
    Matrix4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // From the camera through a screen point (origin on the near plane).
    Ray ScreenPointToRay(const Vector2& screen) const;
    Ray ViewportPointToRay(const Vector2& viewport) const;

    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderSlot renderSlot_;
};

}  // namespace vx
