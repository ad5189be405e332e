/*
 * Holds small, independent components that animate or switch interface objects. The looping ones
 * start a tween in OnEnable, keep its handle and kill it in OnDisable, so that nothing goes on
 * moving a hidden object. The hiding ones run a single tween and switch off or destroy their
 * object in its completion callback. Constructors register fields and operations under string
 * names, which must stay in step with whatever refers to them.
 */
#include "ui/UiAnimHelpers.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/ui/Image.h"
#include "settings/SavedKeys.h"

using namespace vx;

// ---------------------------------------------------------------- blink

UIBlinkAnimation::UIBlinkAnimation() {
    ExposeField("fadeTimeStep", fadeTimeStep);
    ExposeField("startAlphaValue", startAlphaValue);
    ExposeField("endAlphaValue", endAlphaValue);
}

void UIBlinkAnimation::SetAlpha(float a) {
    if (useRawImageComponent) {
        if (auto* raw = GetComponent<RawImage>()) raw->color.a = a;
    } else if (auto* image = GetComponent<Image>()) {
        image->color.a = a;
    }
}

void UIBlinkAnimation::OnEnable() {
    // A tween left from an earlier enable would compete with the new one for the same alpha.
    if (tween_) tween_->Kill();
    SetAlpha(startAlphaValue);
    if (useRawImageComponent) {
        tween_ = DOFade(GetComponent<RawImage>(), endAlphaValue, fadeTimeStep);
    } else {
        tween_ = DOFade(GetComponent<Image>(), endAlphaValue, fadeTimeStep);
    }
    // -1 repeats without end, and Yoyo runs every second lap backwards. With the defaults the
    // alpha goes from 0.2 to 0.25 in 0.8 s and back in another 0.8 s.
    tween_->SetLoops(-1, LoopType::Yoyo)->SetUpdate(true);
}

void UIBlinkAnimation::OnDisable() {
    if (tween_) tween_->Kill();
    tween_.reset();
    // Killing the tween leaves the alpha wherever it was, so it is put back to the start value.
    SetAlpha(startAlphaValue);
}

// ---------------------------------------------------------------- spin

void RectLoopRotationUI::OnEnable() {
    tween_ = DOLocalRotate(transform(), Vector3(0, 0, 1), 0.05f);
    // Relative and incremental together make each lap add its degree to where the last one ended,
    // so 360 laps of 0.05 s make a full turn in 18 s.
    tween_->SetRelative()->SetLoops(-1, LoopType::Incremental);
}

void RectLoopRotationUI::OnDisable() {
    if (tween_) tween_->Kill();
    tween_.reset();
}

// ---------------------------------------------------------------- self-scrolling texts

TextAutoScroll::TextAutoScroll() {
    ExposeField("t", t);
    ExposeField("touched", touched);
    ExposeField("speed", speed);
}

void TextAutoScroll::Start() {
    scroll = GetComponent<ScrollRect>();
    // The listener may be called after this component has gone, hence the tested reference.
    Ref<TextAutoScroll> self(this);
    if (scroll)
        scroll->onEndDrag.AddSceneListener([self] {
            if (self) self->LetGo();
        });
}

void TextAutoScroll::OnEnable() {
    touched = false;
    // 1 is the top of the text and 0 the bottom, so every showing starts at the top.
    t = 1.0f;
}

void TextAutoScroll::LetGo() {
    touched = false;
    // Taking t from the view lets the scroll go on from where the player left it instead of
    // jumping back.
    if (scroll) t = scroll->verticalNormalizedPosition();
}

void TextAutoScroll::Update() {
    if (!scroll) return;
    if (!touched) {
        // From the press until LetGo, Update no longer writes the position, so it does not pull
        // against the player's drag.
        if (Input::GetButtonDown("Fire1")) {
            t = scroll->verticalNormalizedPosition();
            touched = true;
            return;
        }
        scroll->SetVerticalNormalizedPosition(minimum +
                                              (maximum - minimum) * std::clamp(t, 0.0f, 1.0f));
        // At the default speed of 0.075 a pass from top to bottom takes about 13.3 s; below 0 it
        // wraps to the top.
        t -= speed * Time::deltaTime;
        if (t < 0.0f) t = 1.0f;
    }
    if (touched && Input::GetButtonUp("Fire1")) LetGo();
}

void TextAutoScrollTween::Awake() {
    scroll = GetComponent<ScrollRect>();
}

void TextAutoScrollTween::OnEnable() {
    if (!scroll) return;
    scroll->SetVerticalNormalizedPosition(1.0f);
    tween = DOVerticalNormalizedPos(scroll.get(), 0.0f, time);
    tween->SetEase(Ease::Linear)->SetLoops(-1, LoopType::Restart);
}

void TextAutoScrollTween::OnDisable() {
    if (tween) tween->Kill();
    tween.reset();
    if (scroll) scroll->SetVerticalNormalizedPosition(1.0f);
}

void TextAutoScrollTween::LateUpdate() {
    if (!tween || !scroll) return;
    if (Input::GetButtonDown("Fire1")) tween->Pause();
    if (Input::GetButtonUp("Fire1")) {
        // Turns the view's position back into tween time. The tween runs from 1 down to 0, so with
        // time 70 a position of 0.75 means 0.25 * 70 = 17.5 s into the lap.
        const float p = std::clamp(scroll->verticalNormalizedPosition(), 0.0f, 1.0f);
        tween->Goto((1.0f - p) * time, true);
    }
}

// ---------------------------------------------------------------- hiding and switching

DisableAnimated::DisableAnimated() {
    ExposeOperation("DisableObjectAnimated", &DisableAnimated::DisableObjectAnimated);
}

void DisableAnimated::DisableObjectAnimated() {
    if (!objectToDisable) return;
    Ref<Animator> anim = objectToDisable->GetComponent<Animator>();
    // A running animator could overwrite the alpha that the fade below is changing.
    if (anim) anim->SetEnabled(false);
    Ref<SceneObject> target = objectToDisable;
    // Holds its own references, so a later change of objectToDisable cannot redirect a fade
    // already under way. The animator is switched on again before the object is hidden, ready for
    // its next showing.
    auto done = [anim, target] {
        if (anim) anim->SetEnabled(true);
        if (target) target->SetActive(false);
    };
    Image* image = objectToDisable->GetComponent<Image>();
    // Without an image there is nothing to fade, so the object is hidden at once.
    if (!image) {
        done();
        return;
    }
    DOFade(image, 0.0f, 0.5f)->SetEase(Ease::InOutCirc)->SetUpdate(true)->OnComplete(done);
}

DisableMe::DisableMe() {
    ExposeOperation("DisableMeAnimated", &DisableMe::DisableMeAnimated);
}

void DisableMe::DisableMeAnimated() {
    // Refers to the whole scene object, not just this component, because that is what gets
    // destroyed.
    Ref<SceneObject> self = sceneObject();
    DOScale(transform(), 0.0f, 0.4f)->SetEase(Ease::InQuart)->SetUpdate(true)->OnComplete([self] {
        if (self) vx::Destroy(self.get(), 0.1f);
    });
}

DeactivateByAnimEvent::DeactivateByAnimEvent() {
    ExposeOperation("DeactivateObject", &DeactivateByAnimEvent::DeactivateObject);
    ExposeOperation("ActivateObject", &DeactivateByAnimEvent::ActivateObject);
}

void DeactivateByAnimEvent::DeactivateObject() {
    if (targetObject1) targetObject1->SetActive(false);
    if (targetObject2) targetObject2->SetActive(false);
}

void DeactivateByAnimEvent::ActivateObject() {
    if (targetObject1) targetObject1->SetActive(true);
    if (targetObject2) targetObject2->SetActive(true);
}

void HideBackgroundElements::SetAll(bool active) {
    // Both lists are treated alike, and empty entries are skipped.
    for (auto* list : {&bgObjectsToHide, &bgVfxToHide})
        for (auto& o : *list)
            if (o) o->SetActive(active);
}

void HideBackgroundElements::OnEnable() {
    SetAll(false);
}

void HideBackgroundElements::OnDisable() {
    // Shows every listed object, even one that was already hidden before this one was enabled.
    SetAll(true);
}

ManageToggles::ManageToggles() {
    ExposeOperation("SoundOnOffSwitch", &ManageToggles::SoundOnOffSwitch);
}

void ManageToggles::SoundOnOffSwitch() {
    if (!musicAudioSource) return;
    PreferenceStore& store = PreferenceStore::Instance();
    // The source's own mute flag decides the direction, not the saved value. The saved value is
    // its opposite: 1 means audible, 0 muted.
    if (musicAudioSource->mute) {
        musicAudioSource->mute = false;
        store.SetInt(SavedKeys::Sound, 1);
    } else {
        musicAudioSource->mute = true;
        store.SetInt(SavedKeys::Sound, 0);
    }
}
