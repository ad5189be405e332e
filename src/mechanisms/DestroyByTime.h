#pragma once
// Removes its object lifetime seconds (game time) after it starts, playing its object's
// audio source first when sound is on.
#include "platform/core/Component.h"

namespace vx {
class AudioSource;
}

class DestroyByTime : public vx::Component {
public:
    float lifetime = 1.0f;
    vx::Ref<vx::AudioSource> soundFx;  // own object's, before the first frame

    void Start() override;
};
