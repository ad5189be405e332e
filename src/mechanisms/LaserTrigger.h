#pragma once
// A pressure plate: whatever rests on it (the ball, a box) holds its gate open. One object
// at a time holds the plate; a second one on it changes nothing.
#include "platform/core/Component.h"

namespace vx {
class Animator;
class AudioSource;
class SceneObject;
}  // namespace vx

class LaserTrigger : public vx::Component {
public:
    static constexpr float kOpenPitch = 1.8f;
    static constexpr float kClosePitch = 1.2f;

    vx::Ref<vx::Animator> gateAnimator;
    vx::Ref<vx::AudioSource> gateSoundFX;    // the gate's object's, before the first frame
    vx::Ref<vx::SceneObject> triggerObject;  // the object holding the plate now

    void Start() override;
    void OnTriggerEnter(vx::Collider& other) override;
    void OnTriggerExit(vx::Collider& other) override;
};
