#pragma once
// The level's reset zone for a laser platform: entering it (or a saved ball put back at its
// start) brings the platform, its toggle button and its one-shot button back to the start.
// Only the first one created is registered; the level controller calls that one.
#include "platform/core/Component.h"

namespace vx {
class Animator;
}

class LaserActivatedTrigger : public vx::Component {
public:
    static LaserActivatedTrigger* Instance() { return instance; }

    vx::Ref<vx::Animator> platformAnimator;
    vx::Ref<vx::Animator> buttonAnimator;  // on the platform's LaserButton
    vx::Ref<vx::Animator> ringAnimator;
    vx::Ref<vx::Animator> otherButtonAnimator;  // on a PlatformMove
    vx::Ref<vx::Animator> otherRingAnimator;

    void Awake() override;
    void OnDestroy() override;
    void OnTriggerEnter(vx::Collider& other) override;

    void ResetPlatformPosition();

private:
    static inline LaserActivatedTrigger* instance = nullptr;
};
