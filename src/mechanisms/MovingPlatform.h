#pragma once
// A platform that travels back and forth along a path, on a kinematic body moved in the
// physics step, and carries the ball that rides it. It starts at once, or waits until its
// animation calls "StartMoving" (a mover button sends the trigger that plays it).
//
// Riding: while the ball is inside the platform's top trigger (a child collider), every
// change of the platform's velocity is given to the ball too, so the ball keeps still on a
// still-standing tilt instead of slipping off: a rolling ball on a sliding floor would keep
// only part of its speed.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace vx {
class RigidBody;
}

class MovingPlatform : public vx::Component {
public:
    std::vector<vx::Vector3> path;  // world points, at least two; travelled there and back
    float speed = 1.0f;             // units a second
    float pause = 1.0f;             // seconds standing at each end
    bool moving = false;            // false: waits for StartMoving

    vx::Ref<vx::RigidBody> rider;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(vx::Collider& other) override;
    void OnTriggerExit(vx::Collider& other) override;

    void StartMoving() { moving = true; }
    // Where the platform stands `seconds` after it started moving (tools plan with this).
    vx::Vector3 PositionAt(double seconds) const;
    double travelledSeconds() const { return clock_; }

private:
    vx::Ref<vx::RigidBody> body_;
    double clock_ = 0.0;
    vx::Vector3 velocity_{0.0f};
};
