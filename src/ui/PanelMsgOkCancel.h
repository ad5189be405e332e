#pragma once
// The question dialog's panel: plays the closing animations and hides the panel, and
// closes the question on the back key (checked each physics step, so a game standing
// still at time scale 0 leaves the back key to the buttons).
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class PanelMsgOkCancel : public vx::Component {
public:
    PanelMsgOkCancel();

    vx::Ref<vx::SceneObject> textMsg;       // the question block; has an animator
    vx::Ref<vx::SceneObject> panelButtons;  // the row of buttons; has an animator
    vx::Ref<vx::Animator> sphereAnim;       // the ball preview's

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

    // The closing sequence: click sound, "Out" animations, and 0.35 s of real time later
    // the panel is hidden and the dialog no longer counts as showing.
    void Deactivate();
    // A new question while the panel closes: the close is called off and the panel shows
    // again from its entry animation.
    void CancelClosing();
    bool isClosing() const { return closing_; }
    // The question was (re)shown this frame: a back press of this same frame opened it and
    // must not close it again.
    void NoteShown();

    static constexpr float kCloseSeconds = 0.35f;

private:
    vx::TimedSequence CloseAfterAnimation();
    void PlayOut(vx::Animator* a);
    void SetInteractable(bool value);

    vx::Ref<vx::AudioSource> audioSource;
    vx::Ref<vx::Animator> anim;
    vx::SequenceId closeSequence_;
    bool closing_ = false;
    bool backPending_ = false;
    int64_t shownFrame_ = -1;
};
