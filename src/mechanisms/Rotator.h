#pragma once
// On a turning piece of the board: its sound plays when the ball touches its trigger. The
// turning itself is the scene's animation.
#include "platform/core/Component.h"

namespace vx {
class AudioSource;
}

class Rotator : public vx::Component {
public:
    vx::Ref<vx::AudioSource> audioSource;  // own object's, before the first frame

    void Start() override;
    void OnTriggerEnter(vx::Collider& other) override;
};
