#pragma once
// Turns its object to face the main camera, upright (world +Y up). It turns when the object
// is drawn or its rotation is read (Transform::DeferRotation): a headless run that draws
// nothing turns no billboard, and what reads one finds it facing the camera as it is now.
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

class Billboard : public vx::Component, public vx::DeferredRotation {
public:
    ~Billboard() override;
    void Update() override;
    void OnDisable() override;
    void ResolveRotation(vx::Transform& t) override;
};
