#pragma once
// Turns a coin about its vertical axis: a random start angle, then 3 degrees each
// physics step, so the coins of a level never spin in step.
#include "platform/core/Component.h"

class SpinCoin : public vx::Component {
public:
    void Awake() override;
    void FixedUpdate() override;
};
