/*
 * Switches the barrier object on and off, with isOpen recording the state. The ball's entry
 * toggles it, while ButtonPath calls CloseBarrier directly. Each late update pauses or resumes the
 * hum to follow the level.
 */
#include "mechanisms/ElectricBarrierActivator.h"

#include "mechanisms/MechanismSupport.h"

using namespace vx;

void ElectricBarrierActivator::Awake() {
    if (barrier) barrier->SetActive(!isOpen);
    // Taken from isOpen here, so a value given to openAtAwake beforehand has no effect.
    openAtAwake = isOpen;
    ExposeField("isOpen", isOpen);
    ExposeField("openAtAwake", openAtAwake);
    ExposeOperation("OpenBarrier", &ElectricBarrierActivator::OpenBarrier);
    ExposeOperation("CloseBarrier", &ElectricBarrierActivator::CloseBarrier);
}

void ElectricBarrierActivator::Start() {
    buttonAnimator = GetComponent<Animator>();
    clickSound = GetComponent<AudioSource>();
    if (barrier) barrierSoundFX = barrier->GetComponent<AudioSource>();
    if (mechanisms::SoundOn() && !isOpen && barrierSoundFX) barrierSoundFX->Play();
}

void ElectricBarrierActivator::StopSound() {
    if (!mechanisms::SoundOn() || isOpen || !barrierSoundFX) return;
    if (mechanisms::LevelHalted())
        barrierSoundFX->Pause();
    else
        barrierSoundFX->UnPause();
}

void ElectricBarrierActivator::OnTriggerEnter(Collider& other) {
    if (!mechanisms::IsPlayer(other)) return;
    if (isOpen)
        CloseBarrier();
    else
        OpenBarrier();
}

void ElectricBarrierActivator::OpenBarrier() {
    mechanisms::PlayFx(clickSound);
    if (barrier) barrier->SetActive(false);
    // The triggers follow the starting state, not the barrier: leaving that state sends "Close"
    // and returning to it sends "Open". A barrier that starts on therefore sends "Close" when it
    // is first opened and "Open" when it is closed again.
    const std::string_view trigger = openAtAwake ? mechanisms::kOpen : mechanisms::kClose;
    mechanisms::Send(buttonAnimator, trigger);
    mechanisms::Send(ringAnimator, trigger);
    isOpen = true;
}

void ElectricBarrierActivator::CloseBarrier() {
    mechanisms::PlayFx(clickSound);
    if (barrier) barrier->SetActive(true);
    mechanisms::PlayFx(barrierSoundFX);
    const std::string_view trigger = openAtAwake ? mechanisms::kClose : mechanisms::kOpen;
    mechanisms::Send(buttonAnimator, trigger);
    mechanisms::Send(ringAnimator, trigger);
    isOpen = false;
}
