/*
 * Resets a laser platform by writing the flags of its buttons and sending triggers to the
 * animators. The ball's entry and a direct call both run ResetPlatformPosition. That method
 * chooses between a short reset, which leaves the toggle button alone, and a full one.
 */
#include "mechanisms/LaserActivatedTrigger.h"

#include "mechanisms/LaserButton.h"
#include "mechanisms/MechanismSupport.h"
#include "mechanisms/PlatformMove.h"

using namespace vx;

void LaserActivatedTrigger::Awake() {
    if (!instance) instance = this;
    ExposeOperation("ResetPlatformPosition", &LaserActivatedTrigger::ResetPlatformPosition);
}

void LaserActivatedTrigger::OnDestroy() {
    // Only the registered object clears the pointer, so destroying another one leaves the
    // registration in place.
    if (instance == this) instance = nullptr;
}

void LaserActivatedTrigger::OnTriggerEnter(Collider& other) {
    if (mechanisms::IsPlayer(other)) ResetPlatformPosition();
}

void LaserActivatedTrigger::ResetPlatformPosition() {
    LaserButton* button = buttonAnimator ? buttonAnimator->GetComponent<LaserButton>() : nullptr;
    PlatformMove* oneShot =
        otherButtonAnimator ? otherButtonAnimator->GetComponent<PlatformMove>() : nullptr;
    FallInHole* level = FallInHole::Instance();
    // After a fall with the toggle still open, the platform gets its own open reset and the toggle
    // keeps its flags.
    if (level && level->restart && button && button->isOpen) {
        mechanisms::Send(platformAnimator, mechanisms::kResetOpen);
        mechanisms::Send(otherButtonAnimator, mechanisms::kReset);
        mechanisms::Send(otherRingAnimator, mechanisms::kReset);
        if (oneShot) oneShot->alredyOpen = false;
        return;
    }
    if (buttonAnimator) mechanisms::PlayFx(buttonAnimator->GetComponent<AudioSource>());
    if (button) {
        // Both flags turn false together, so LaserButton finds them equal at the next press and
        // sends "Close" first.
        button->isOpen = false;
        button->openAtAwake = false;
    }
    if (oneShot) oneShot->alredyOpen = false;
    mechanisms::Send(platformAnimator, mechanisms::kReset);
    mechanisms::Send(buttonAnimator, mechanisms::kOpen);
    mechanisms::Send(ringAnimator, mechanisms::kOpen);
    mechanisms::Send(otherButtonAnimator, mechanisms::kReset);
    mechanisms::Send(otherRingAnimator, mechanisms::kReset);
}
