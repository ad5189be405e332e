#pragma once
// Keeps an overlay on its subject's vertical line at the height difference of the start
// (the ball's sprite companions).
#include "ball/VerticalFollower.h"
#include "platform/core/Object.h"

class sombraSpriteBola : public VerticalFollower {
public:
    vx::Ref<vx::Transform> subject;  // set by the scene

    void Start() override { TakeOffset(); }

protected:
    vx::Transform* Followed() const override { return subject.get(); }
};
