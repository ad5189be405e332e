/*
 * Each entry of the ball picks one trigger, sends it to the platform, button and ring, and flips
 * isOpen.
 */
#include "mechanisms/LaserButton.h"

#include "mechanisms/MechanismSupport.h"

using namespace vx;

void LaserButton::Awake() {
    openAtAwake = isOpen;
    ExposeField("isOpen", isOpen);
    ExposeField("openAtAwake", openAtAwake);
}

void LaserButton::Start() {
    clickSound = GetComponent<AudioSource>();
    buttonAnimator = GetComponent<Animator>();
}

void LaserButton::OnTriggerEnter(Collider& other) {
    if (!mechanisms::IsPlayer(other)) return;
    mechanisms::PlayFx(clickSound);
    // Started with isOpen false, the first press compares false with false and sends "Close";
    // isOpen is then true, so the second sends "Open".
    const std::string_view trigger = isOpen == openAtAwake ? mechanisms::kClose : mechanisms::kOpen;
    mechanisms::Send(platformAnimator, trigger);
    mechanisms::Send(buttonAnimator, trigger);
    mechanisms::Send(ringAnimator, trigger);
    isOpen = !isOpen;
}
