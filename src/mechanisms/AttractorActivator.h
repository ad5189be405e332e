#pragma once
// On an animated goal lock: the goal's pull zone stays off until the lock's animator has
// its bool "Open" set; then it is switched on for good.
#include "platform/core/Component.h"

namespace vx {
class Animator;
class CapsuleCollider;
class SceneObject;
}  // namespace vx

class AttractorActivator : public vx::Component {
public:
    vx::Ref<vx::Animator> anim;  // own object's, before the first frame
    vx::Ref<vx::SceneObject> attractor;
    vx::Ref<vx::CapsuleCollider> capCollider;  // the attractor's trigger volume
    bool alredyActivated = false;

    void Awake() override;
    void Start() override;
    void Update() override;
};
