/*
 * Start finds both components on the object or its children, and StopAiming sets their flags.
 * Their repeating calls go on but return early, so clearing a flag would resume them.
 */
#include "mechanisms/DisableAiming.h"

#include "mechanisms/AimToPlayer.h"
#include "mechanisms/CannonController.h"

using namespace vx;

void DisableAiming::Awake() {
    ExposeOperation("StopAiming", &DisableAiming::StopAiming);
}

void DisableAiming::Start() {
    aimToPlayer = sceneObject()->GetComponentInChildren<AimToPlayer>(true);
    cannonController = sceneObject()->GetComponentInChildren<CannonController>(true);
}

void DisableAiming::StopAiming() {
    if (aimToPlayer) aimToPlayer->disableAiming = true;
    if (cannonController) cannonController->disableShooting = true;
}
