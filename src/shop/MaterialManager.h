#pragma once
// Puts the chosen ball skin on a ball: before its first frame the renderer of its own object
// takes GlobalSettings.ballMaterial[currentSkinIndex]. While the table has no slot for that
// index (the shop has not built its list in this run), the renderer keeps its own material.
#include "platform/core/Component.h"

class MaterialManager : public vx::Component {
public:
    void Start() override;
};
