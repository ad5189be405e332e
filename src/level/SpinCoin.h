#pragma once
// Turns a coin about its vertical axis: a random start angle, then 3 degrees each
// physics step, so the coins of a level never spin in step.
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

class SpinCoin : public vx::Component {
public:
    void Awake() override;
    void FixedUpdate() override;
};

// The drawn face of a spinning coin: a coin seen edge-on is a thin bar and one seen from
// behind its tilt a dark ellipse, so the face is kept turned to the camera, rocking to and
// fro by up to rockDegrees as its coin spins. Put on a child of the SpinCoin's object. It
// turns when drawn or read, as a Billboard does.
class CoinFace : public vx::Component, public vx::DeferredRotation {
public:
    float rockDegrees = 40.0f;
    ~CoinFace() override;
    void LateUpdate() override;
    void OnDisable() override;
    void ResolveRotation(vx::Transform& t) override;
    // The rock for a coin whose spin has turned it `spinDegrees` about its vertical axis.
    static float RockFor(float spinDegrees, float rockDegrees);
};
