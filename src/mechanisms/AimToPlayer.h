#pragma once
// Turns its object (a cannon) towards the ball about the vertical axis: a 0.5 s turn
// started at once and then every 0.25 s of game time. One set in a wall turns only as far
// as its mount lets it.
#include "platform/core/Component.h"

class AimToPlayer : public vx::Component {
public:
    static constexpr float kAimInterval = 0.25f;
    static constexpr float kTurnSeconds = 0.5f;

    vx::Ref<vx::Transform> player;  // the object tagged "Player", before the first frame
    bool disableAiming = false;
    // A cannon set in a wall turns only so far either side of straight out of the wall
    // (world, level); zero: it turns all round.
    vx::Vector3 mountForward{0.0f};
    float maxTurnDegrees = 180.0f;

    void Awake() override;
    void Start() override;
    void Aim();
};
