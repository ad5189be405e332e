#pragma once
// Small components a screen's designer puts on interface elements: blinking and spinning
// images, texts that scroll themselves, animated hiding and switching of objects, hiding
// what lies behind a panel, and the music mute switch.
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/tween/Tween.h"
#include "platform/ui/ScrollRect.h"

// Fades its image (or raw image) back and forth between two opacities, in real time.
class UIBlinkAnimation : public vx::Component {
public:
    UIBlinkAnimation();
    bool useRawImageComponent = false;
    float fadeTimeStep = 0.8f;
    float startAlphaValue = 0.2f;
    float endAlphaValue = 0.25f;

    void OnEnable() override;
    void OnDisable() override;

private:
    void SetAlpha(float a);
    vx::TweenPtr tween_;
};

// Turns its rectangle one degree every 0.05 s of game time: 20 degrees a second.
class RectLoopRotationUI : public vx::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    vx::TweenPtr tween_;
};

// Scrolls its text view slowly to the bottom and starts again at the top; the player may
// hold and drag it, and it goes on from where it was let go.
class TextAutoScroll : public vx::Component {
public:
    TextAutoScroll();
    float t = 1.0f;
    bool touched = true;
    float speed = 0.075f;

    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    void LetGo();
    float minimum = 0.0f;
    float maximum = 1.0f;
    vx::Ref<vx::ScrollRect> scroll;
};

// The same with a looping tween from top to bottom over `time` seconds of game time.
class TextAutoScrollTween : public vx::Component {
public:
    float time = 70.0f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    vx::Ref<vx::ScrollRect> scroll;
    vx::TweenPtr tween;
};

// Fades objectToDisable's image out (its animator off meanwhile), then hides it.
class DisableAnimated : public vx::Component {
public:
    DisableAnimated();
    vx::Ref<vx::SceneObject> objectToDisable;
    void DisableObjectAnimated();
};

// Shrinks its own object away, then destroys it.
class DisableMe : public vx::Component {
public:
    DisableMe();
    void DisableMeAnimated();
};

// Animation events switch two objects together.
class DeactivateByAnimEvent : public vx::Component {
public:
    DeactivateByAnimEvent();
    vx::Ref<vx::SceneObject> targetObject1;
    vx::Ref<vx::SceneObject> targetObject2;
    void DeactivateObject();
    void ActivateObject();
};

// While this object is enabled, the objects behind it are hidden.
class HideBackgroundElements : public vx::Component {
public:
    std::vector<vx::Ref<vx::SceneObject>> bgObjectsToHide;
    std::vector<vx::Ref<vx::SceneObject>> bgVfxToHide;
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetAll(bool active);
};

// Mutes and unmutes the music source and saves the choice under "Sound".
class ManageToggles : public vx::Component {
public:
    ManageToggles();
    vx::Ref<vx::AudioSource> musicAudioSource;
    void SoundOnOffSwitch();
};
