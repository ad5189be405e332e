#include "ball/RelocateArrows.h"

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "settings/ObjectNames.h"

using namespace vx;

void RelocateArrows::Start() {
    Transform* canvas = transform()->root();
    SceneObject* uiCameraObject = SceneObject::FindWithTag(Tags::UICamera);
    Camera* uiCamera = uiCameraObject ? uiCameraObject->GetComponent<Camera>() : nullptr;
    SceneObject* goal = SceneObject::Find(ObjectNames::DetectorMeta);
    Camera* mainCamera = Camera::main();
    if (!goal || !mainCamera) {
        Log::Error("RelocateArrows: needs the main camera and DetectorMeta");
        return;
    }
    Vector3 p = mainCamera->WorldToScreenPoint(goal->transform()->position());
    // A goal off the screen (a board larger than it): the arrows stand inside the screen's
    // edge on the goal's side, so they still point the way.
    const float w = static_cast<float>(mainCamera->pixelWidth()),
                h = static_cast<float>(mainCamera->pixelHeight());
    if (p.x < 0.0f || p.y < 0.0f || p.x > w || p.y > h || p.z < 0.0f) {
        p.x = Mathf::Clamp(p.x, 0.3f * w, 0.7f * w);
        p.y = Mathf::Clamp(p.y, 0.25f * h, 0.75f * h);
    }
    if (!uiCamera) {
        // An overlay canvas without a UI camera: world positions are screen pixels.
        transform()->SetPosition(Vector3(p.x, p.y, 0.0f));
        return;
    }
    const float d = glm::distance(canvas->position(), uiCamera->transform()->position());
    transform()->SetPosition(uiCamera->ScreenToWorldPoint(Vector3(p.x, p.y, d)));
}
