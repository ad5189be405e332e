#pragma once
// The quarter-turn gate's button: each entry of the ball turns the gate a further 90 degrees
// about the vertical axis over rotationTime; entries during a turn are ignored.
#include "platform/core/Component.h"

namespace vx {
class AudioSource;
}

class Ring4PosMover : public vx::Component {
public:
    vx::Ref<vx::Transform> Gate;
    float rotationTime = 0.5f;
    vx::Ref<vx::AudioSource> clickSound;  // own object's, before the first frame
    bool isRotating = false;

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(vx::Collider& other) override;

    int turnsStarted() const { return turns_; }

private:
    int turns_ = 0;
};
