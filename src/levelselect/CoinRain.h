#pragma once
// Falling coins over the screen when a reward arrives: a shower of coin pictures that tumble
// down from above the top edge and fade, then the object removes itself. Real time, so it
// plays whatever the time scale.
#include "platform/core/Component.h"
#include "platform/render/Sprite.h"

class CoinRain : public vx::Component {
public:
    vx::SpritePtr coin;
    int count = 36;
    float seconds = 2.2f;

    void Start() override;
};
