#pragma once
// Developer scene component: shows what the input devices report, so a person (or a
// scenario) can check keys, the back key and the tilt without playing a level.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class InputCheck : public vx::Component {
public:
    vx::SceneObject* backPressedMarker = nullptr;  // shown once the back key was pressed
    vx::SceneObject* tiltMarker = nullptr;         // moved by the accelerometer reading
    float tiltRange = 4.0f;                        // world units for 1 g

    int backPresses = 0;

    void Awake() override;
    void Update() override;
};
