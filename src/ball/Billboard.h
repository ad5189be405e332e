#pragma once
// Turns its object to face the main camera every frame, upright (world +Y up).
#include "platform/core/Component.h"

class Billboard : public vx::Component {
public:
    void Update() override;
};
