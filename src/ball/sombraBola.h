#pragma once
// The ball's shadow: stays on the ball's vertical line at the height difference it had at
// the start, so it lies on the floor while the ball rolls and sinks with it when it falls.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace vx {
class Transform;
}

class sombraBola : public vx::Component {
public:
    vx::Ref<vx::Transform> player;  // found before the first frame: the object tagged "Player"
    vx::Vector3 offset{0.0f};       // own position minus the ball's, taken at the start

    void Start() override;
    void LateUpdate() override;
};
