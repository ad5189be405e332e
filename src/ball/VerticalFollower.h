#pragma once
// What the ball's shadow and its sprite companions share: each frame, after all frame work,
// the object stays on the followed object's vertical line at the height difference it had
// when it started following (the x and z of that difference are not used).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace vx {
class Transform;
}

class VerticalFollower : public vx::Component {
public:
    vx::Vector3 offset{0.0f};  // own position minus the followed one's, taken at the start

    void LateUpdate() override;

protected:
    // The followed transform, or null while there is none.
    virtual vx::Transform* Followed() const = 0;
    // Takes `offset` from where both are now.
    void TakeOffset();
};
