#pragma once
// The ball's shadow: stays on the ball's vertical line at the height difference it had at
// the start, so it lies on the floor while the ball rolls and sinks with it when it falls.
#include "ball/VerticalFollower.h"
#include "platform/core/Object.h"

class sombraBola : public VerticalFollower {
public:
    vx::Ref<vx::Transform> player;  // found before the first frame: the object tagged "Player"

    void Start() override;

protected:
    vx::Transform* Followed() const override { return player.get(); }
};
