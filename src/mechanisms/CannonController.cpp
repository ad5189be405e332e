/*
 * A repeating call drives FireBullet, which skips a shot that falls due while the level is halted
 * or shooting is disabled. Skipped shots are not made up for later, so the rhythm stays the same.
 */
#include "mechanisms/CannonController.h"

#include "level/FallInHole.h"
#include "mechanisms/CannonBullet.h"
#include "platform/tween/TweenShortcuts.h"

using namespace vx;

void CannonController::Awake() {
    ExposeField("disableShooting", disableShooting);
    ExposeField("initialDelay", initialDelay);
    ExposeField("fireRate", fireRate);
    ExposeField("bulletVelocity", bulletVelocity);
    ExposeOperation("FireBullet", &CannonController::FireBullet);
}

void CannonController::Start() {
    // With the default values shots fall due at 1, 3, 5 s and so on.
    InvokeRepeating(&CannonController::FireBullet, initialDelay, fireRate);
}

void CannonController::FireBullet() {
    FallInHole* level = FallInHole::Instance();
    // Without a level controller this test is passed over and the cannon fires.
    if (level && (level->gameIsPaused || level->restart || level->levelFinished || level->countIn))
        return;
    if (disableShooting) return;
    SceneObject* shot = Instantiate(bullet, transform()->position(), transform()->rotation());
    if (!shot) return;
    ++shotsFired_;
    if (auto* b = shot->GetComponent<CannonBullet>()) b->bulletSpeed = bulletVelocity;
    if (recoilBarrel) {
        // A quick kick back along the barrel and a slower return.
        Tweening::Kill(recoilBarrel.get(), true);
        const Vector3 rest = recoilBarrel->localPosition();
        DOLocalMove(recoilBarrel.get(), rest + Vector3(0, 0, -0.12f), 0.06f)
            ->SetLoops(2, LoopType::Yoyo)
            ->SetEase(Ease::OutQuad);
    }
}
