#pragma once
// Keeps an overlay on its subject's vertical line at the height difference of the start
// (the ball's sprite companions).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace vx {
class Transform;
}

class sombraSpriteBola : public vx::Component {
public:
    vx::Ref<vx::Transform> subject;  // set by the scene
    vx::Vector3 offset{0.0f};        // own position minus the subject's, taken at the start

    void Start() override;
    void LateUpdate() override;
};
