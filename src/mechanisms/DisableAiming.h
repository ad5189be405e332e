#pragma once
// Silences a cannon for the rest of the level: it keeps its last heading and fires no more.
// Called from an animation or event of the scene.
#include "platform/core/Component.h"

class AimToPlayer;
class CannonController;

class DisableAiming : public vx::Component {
public:
    vx::Ref<AimToPlayer> aimToPlayer;  // own object's or a child's, before the first frame
    vx::Ref<CannonController> cannonController;  // likewise

    void Awake() override;
    void Start() override;
    void StopAiming();
};
