#pragma once
// Removes its object lifetime seconds (game time) after it starts, silently.
#include "platform/core/Component.h"

class DestroyByTimeNoAudio : public vx::Component {
public:
    float lifetime = 1.0f;

    void Start() override;
};
