#pragma once
// Puts the chosen ball skin on a ball: before its first frame the renderer of its own object
// takes GlobalSettings.ballMaterial[currentSkinIndex]. While the table has no slot for that
// index (the shop has not built its list in this run), the renderer keeps its own material.
#include "platform/core/Component.h"

class MaterialManager : public vx::Component {
public:
    // The skin index the ball took, or -1 while it wears its own material (inspectable).
    int appliedSkin = -1;

    void Awake() override { ExposeField("appliedSkin", appliedSkin); }
    void Start() override;
};
