/*
 * Answers the ball's entry by playing the click, restarting the platform's sound at half pitch and
 * sending triggers to the platform, button and ring. It then sets alredyOpen, and while that stays
 * set further entries do nothing.
 */
#include "mechanisms/PlatformMove.h"

#include "mechanisms/MechanismSupport.h"

using namespace vx;

void PlatformMove::Awake() {
    ExposeField("alredyOpen", alredyOpen);
}

void PlatformMove::Start() {
    clickSound = GetComponent<AudioSource>();
    buttonAnimator = GetComponent<Animator>();
}

void PlatformMove::OnTriggerEnter(Collider& other) {
    if (alredyOpen || !mechanisms::IsPlayer(other)) return;
    mechanisms::PlayFx(clickSound);
    if (platformAnimator)
        mechanisms::RestartFx(platformAnimator->GetComponent<AudioSource>(), 0.5f);
    mechanisms::Send(platformAnimator, mechanisms::kSlow);
    mechanisms::Send(buttonAnimator, mechanisms::kOpen);
    mechanisms::Send(ringAnimator, mechanisms::kOpen);
    alredyOpen = true;
}
