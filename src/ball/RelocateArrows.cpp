#include "ball/RelocateArrows.h"

#include "platform/core/Log.h"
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
    const Vector3 p = mainCamera->WorldToScreenPoint(goal->transform()->position());
    if (!uiCamera) {
        // An overlay canvas without a UI camera: world positions are screen pixels.
        transform()->SetPosition(Vector3(p.x, p.y, 0.0f));
        return;
    }
    const float d = glm::distance(canvas->position(), uiCamera->transform()->position());
    transform()->SetPosition(uiCamera->ScreenToWorldPoint(Vector3(p.x, p.y, d)));
}
