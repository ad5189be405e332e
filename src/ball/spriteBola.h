#pragma once
// A sprite drawn with the ball: just below its centre, turned to the main camera upside
// down (its up is world -Y), so it reads the same whichever way the ball rolls.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace vx {
class Transform;
}

class spriteBola : public vx::Component {
public:
    vx::Ref<vx::Transform> player;  // set by the scene

    void Update() override;
};
