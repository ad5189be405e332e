#include "ui/PanelMsgOkCancel.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "settings/GlobalSettings.h"
#include "ui/ModalPanel.h"

using namespace vx;

PanelMsgOkCancel::PanelMsgOkCancel() {
    ExposeOperation("Deactivate", &PanelMsgOkCancel::Deactivate);
}

void PanelMsgOkCancel::Awake() {
    audioSource = GetComponent<AudioSource>();
    anim = GetComponent<Animator>();
}

void PanelMsgOkCancel::Update() {
    // The back key is read each physics step. A press in a frame without one is kept for
    // the next step, so slow motion or a fast display never loses it; while the game stands
    // still it is dropped, and the key does nothing.
    if (Time::timeScale <= 0.0f) {
        backPending_ = false;
    } else if (Input::BackKeyDown() && Time::frameCount != shownFrame_) {
        backPending_ = true;
    }
}

void PanelMsgOkCancel::FixedUpdate() {
    if (!backPending_ && !Input::BackKeyDown()) return;
    backPending_ = false;
    if (!closing_) Deactivate();
}

void PanelMsgOkCancel::NoteShown() {
    shownFrame_ = Time::frameCount;
}

void PanelMsgOkCancel::OnEnable() {
    SetInteractable(true);
}

void PanelMsgOkCancel::OnDisable() {
    backPending_ = false;
    closing_ = false;
}

void PanelMsgOkCancel::SetInteractable(bool value) {
    if (auto* group = GetComponent<CanvasGroup>()) group->interactable = value;
}

void PanelMsgOkCancel::PlayOut(Animator* a) {
    if (a && a->HasParameter("Out")) a->SetTrigger("Out");
}

void PanelMsgOkCancel::Deactivate() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (gs && gs->isSoundEnabled && audioSource) audioSource->Play();
    PlayOut(anim.get());
    if (textMsg) PlayOut(textMsg->GetComponent<Animator>());
    if (panelButtons) PlayOut(panelButtons->GetComponent<Animator>());
    if (closeSequence_) StopSequence(closeSequence_);
    closing_ = true;
    // A second click while it closes must not run an action twice.
    SetInteractable(false);
    closeSequence_ = StartSequence(CloseAfterAnimation());
}

void PanelMsgOkCancel::CancelClosing() {
    if (!closing_) return;
    if (closeSequence_) StopSequence(closeSequence_);
    closeSequence_ = {};
    closing_ = false;
    SetInteractable(true);
    for (Animator* a : {anim.get(), textMsg ? textMsg->GetComponent<Animator>() : nullptr,
                        panelButtons ? panelButtons->GetComponent<Animator>() : nullptr}) {
        if (!a) continue;
        a->ResetTrigger("Out");
        if (a->HasState("In")) a->Play("In");
    }
}

TimedSequence PanelMsgOkCancel::CloseAfterAnimation() {
    co_await WaitForRealSeconds(kCloseSeconds);
    closeSequence_ = {};
    closing_ = false;
    if (ModalPanel* panel = ModalPanel::Instance()) panel->isShowingModalPanel = false;
    if (sphereAnim && sphereAnim->sceneObject()->activeInHierarchy())
        sphereAnim->SetBool("rotate", false);
    sceneObject()->SetActive(false);
}
