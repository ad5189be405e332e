#pragma once
// The goal lock's button: the goal's attractor (the object tagged "HoleAttractorMeta") is
// switched off until the ball first rolls over this button, which opens the lock.
#include "platform/core/Component.h"

namespace vx {
class Animator;
class AudioSource;
class SceneObject;
}  // namespace vx

class HoleLockOpener : public vx::Component {
public:
    vx::Ref<vx::Animator> gateAnimator;  // the lock over the goal hole
    vx::Ref<vx::Animator> ringAnimator;
    vx::Ref<vx::AudioSource> clickSound;   // own object's, before the first frame
    vx::Ref<vx::Animator> buttonAnimator;  // own object's, before the first frame
    bool alredyOpen = false;
    vx::Ref<vx::SceneObject> attractor;  // found before the first frame

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(vx::Collider& other) override;
};
