#pragma once
// A one-shot floor button that starts a movement (a platform, a ring): it sends the trigger
// named by moveTrigger to the moved object.
#include <string>

#include "platform/core/Component.h"

namespace vx {
class Animator;
class AudioSource;
}  // namespace vx

class RingMover : public vx::Component {
public:
    std::string moveTrigger = "Open";
    vx::Ref<vx::Animator> gateAnimator;  // the moved object
    vx::Ref<vx::Animator> ringAnimator;
    vx::Ref<vx::AudioSource> clickSound;   // own object's, before the first frame
    vx::Ref<vx::Animator> buttonAnimator;  // own object's, before the first frame
    bool alredyOpen = false;

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(vx::Collider& other) override;
};
