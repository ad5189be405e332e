#pragma once
// A sprite drawn with the ball: just below its centre, turned to the main camera upside
// down (its up is world -Y), so it reads the same whichever way the ball rolls. It follows
// the ball every frame and turns when drawn or read, as a Billboard does.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

class spriteBola : public vx::Component, public vx::DeferredRotation {
public:
    vx::Ref<vx::Transform> player;  // set by the scene

    ~spriteBola() override;
    void Update() override;
    void OnDisable() override;
    void ResolveRotation(vx::Transform& t) override;
};
