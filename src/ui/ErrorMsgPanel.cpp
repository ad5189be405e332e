/*
 * Closes one message box, from the back key polled each frame or through the exposed operation
 * AutoDestroy. The first call starts the animations and the sound, updates the shared settings at
 * once and leaves a timed sequence to destroy the object. Start fetches the box's own sound source
 * and animator.
 */
#include "ui/ErrorMsgPanel.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "settings/GlobalSettings.h"

using namespace vx;

ErrorMsgPanel::ErrorMsgPanel() {
    ExposeOperation("AutoDestroy", &ErrorMsgPanel::AutoDestroy);
}

void ErrorMsgPanel::Start() {
    audioSource = GetComponent<AudioSource>();
    anim = GetComponent<Animator>();
}

void ErrorMsgPanel::Update() {
    if (Input::BackKeyDown()) AutoDestroy();
}

void ErrorMsgPanel::AutoDestroy() {
    // A second press while it closes would play the sound again and clear the flag of a
    // box opened since.
    if (closing_) return;
    closing_ = true;
    // A part that is absent, or whose animator has no Out trigger, is passed over.
    for (Animator* a : {anim.get(), textMsg ? textMsg->GetComponent<Animator>() : nullptr,
                        btnOk ? btnOk->GetComponent<Animator>() : nullptr})
        if (a && a->HasParameter("Out")) a->SetTrigger("Out");
    GlobalSettings* gs = GlobalSettings::Instance();
    if (gs && gs->isSoundEnabled && audioSource) audioSource->Play();
    if (gs) {
        gs->isShowingErrorMsg = false;
        gs->cameraShouldMove = true;
    }
    StartSequence(DestroyAfterAnimation());
}

TimedSequence ErrorMsgPanel::DestroyAfterAnimation() {
    // Real time, so the box also goes away at time scale 0.
    co_await WaitForRealSeconds(kDestroySeconds);
    vx::Destroy(sceneObject());
}
