#pragma once
// A one-shot floor switch that sends a laser platform its slow move. It reacts to the ball
// once, until the platform reset clears its latch.
#include "platform/core/Component.h"

namespace vx {
class Animator;
class AudioSource;
}  // namespace vx

class PlatformMove : public vx::Component {
public:
    vx::Ref<vx::Animator> platformAnimator;
    vx::Ref<vx::Animator> ringAnimator;
    vx::Ref<vx::AudioSource> clickSound;   // own object's, before the first frame
    vx::Ref<vx::Animator> buttonAnimator;  // own object's, before the first frame
    bool alredyOpen = false;

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(vx::Collider& other) override;
};
