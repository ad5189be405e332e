#pragma once
// A test of the counting label: two buttons of a test scene make it count from 0 (SendNumber)
// or from `from` (AddNumber) to `to` over `tiempo` seconds, with its tick.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class SmoothCounterUI;

class CounterDemo : public vx::Component {
public:
    vx::Ref<vx::SceneObject> textCounter;
    float from = 0.0f;
    float to = 100.0f;
    float tiempo = 2.0f;

    CounterDemo();
    void Start() override;
    void SendNumber();
    void AddNumber();

private:
    vx::Ref<SmoothCounterUI> counter;
};
