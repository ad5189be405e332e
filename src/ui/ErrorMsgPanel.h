#pragma once
// The root of a message box copy (GlobalSettings::ShowErrorMsg): its button or the back key
// plays the closing animations and destroys the copy 0.33 s of real time later.
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class ErrorMsgPanel : public vx::Component {
public:
    ErrorMsgPanel();

    vx::Ref<vx::SceneObject> textMsg;  // the message block; has an animator
    vx::Ref<vx::SceneObject> btnOk;    // the button; has an animator

    void Start() override;
    void Update() override;

    // Out animations, click sound, the showing flag cleared at once, destroyed 0.33 s later.
    void AutoDestroy();
    bool isClosing() const { return closing_; }

    static constexpr float kDestroySeconds = 0.33f;

private:
    vx::TimedSequence DestroyAfterAnimation();
    vx::Ref<vx::AudioSource> audioSource;
    vx::Ref<vx::Animator> anim;
    bool closing_ = false;
};
