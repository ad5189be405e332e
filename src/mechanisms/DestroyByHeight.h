#pragma once
// Removes its object in the physics step in which it rises above y = 1 (an effect or
// projectile thrown upward); at exactly 1 it stays.
#include "platform/core/Component.h"

class DestroyByHeight : public vx::Component {
public:
    static constexpr float kMaxHeight = 1.0f;

    void FixedUpdate() override;
};
