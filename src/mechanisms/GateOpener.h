#pragma once
// A one-shot floor button that opens a gate (and optionally a second animated object with
// it). Only the first entry of the ball counts.
#include "platform/core/Component.h"

namespace vx {
class Animator;
class AudioSource;
}  // namespace vx

class GateOpener : public vx::Component {
public:
    vx::Ref<vx::Animator> gateAnimator;
    vx::Ref<vx::Animator> ringAnimator;
    vx::Ref<vx::Animator> targetAnimator2;  // optional
    vx::Ref<vx::AudioSource> clickSound;    // own object's, before the first frame
    vx::Ref<vx::Animator> buttonAnimator;   // own object's, before the first frame
    bool alredyOpen = false;

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(vx::Collider& other) override;
};
