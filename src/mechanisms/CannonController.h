#pragma once
// A cannon: fires a copy of its projectile template along its heading, the first shot
// initialDelay seconds after it starts and then every fireRate seconds of game time, but
// never during the count-in, while paused, after a fall or after the goal.
#include "platform/core/Component.h"
#include "platform/core/Template.h"

class CannonController : public vx::Component {
public:
    vx::Template bullet;  // carries CannonBullet
    float initialDelay = 1.0f;
    float fireRate = 2.0f;
    float bulletVelocity = 100.0f;  // each projectile's bulletSpeed
    bool disableShooting = false;
    // Drawing only: the barrel that kicks back at each shot (optional).
    vx::Ref<vx::Transform> recoilBarrel;

    void Awake() override;
    void Start() override;
    void FireBullet();

    int shotsFired() const { return shotsFired_; }

private:
    int shotsFired_ = 0;
};
