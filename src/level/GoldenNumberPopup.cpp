/*
 * Waits in real time, so a time scale of 0 does not hold it up, then triggers the animation while
 * the sound follows 0.35 seconds later.
 */
#include "level/GoldenNumberPopup.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/TimedSequence.h"
#include "settings/GlobalSettings.h"

using namespace vx;

void GoldenNumberPopup::Start() {
    animator = GetComponent<Animator>();
    StartSequence(PopUp());
}

TimedSequence GoldenNumberPopup::PopUp() {
    co_await WaitForRealSeconds(delayTime);
    GlobalSettings* gs = GlobalSettings::Instance();
    // Without settings the number pops up silently.
    if (auto* audio = GetComponent<AudioSource>(); audio && gs && gs->isSoundEnabled)
        audio->PlayDelayed(0.35f);
    if (animator) animator->SetTrigger("popUp");
}
