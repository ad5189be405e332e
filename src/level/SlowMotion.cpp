#include "level/SlowMotion.h"

#include <algorithm>
#include <string>

#include "audio/GameMixer.h"
#include "level/FallInHole.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"

using namespace vx;

namespace {

float TimeOut() {
    GlobalSettings* gs = GlobalSettings::Instance();
    return gs ? gs->slowMotionTimeOut : 0.0f;
}

// Every tween of a target is stopped before a new one starts, so a quick press and release
// never leaves two tweens fighting over one colour.
template <class T>
void FadeTo(T* target, float alpha, float duration) {
    if (!target) return;
    Tweening::Kill(target);
    DOFade(target, alpha, duration)->SetUpdate(true);
}

}  // namespace

void SlowMotion::Start() {
    // Unless a scene routes it elsewhere, slow motion slows the game's one mixer.
    if (!mixer) mixer = &GameMixer::Get();
    img = GetComponent<Image>();
    if (img) idlePanelColor = img->color;
    FallInHole* level = FallInHole::Instance();
    if (slider && level) slider->SetValue(level->slowMotionStamina);
    if (staminaSpinner) staminaSpinner->fillAmount = 1.0f;
    if (TimeOut() == 0.0f && slider) slider->sceneObject()->SetActive(false);
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* c = t->sceneObject()->GetComponent<Canvas>()) canvas = c;
    if (SceneObject* cam = SceneObject::FindWithTag(Tags::UICamera))
        uiCamera = cam->GetComponent<Camera>();
}

void SlowMotion::OnPointerDown(PointerEventData&) {
    FallInHole* level = FallInHole::Instance();
    if (!level) return;
    if (level->tocoSuelo || level->tocoMeta || level->tocoHoyo || level->countIn ||
        level->gameIsPaused || level->watchingReplay || !(TimeOut() > 0.0f))
        return;
    if (!(level->slowMotionStamina > 0.0f)) {
        level->slowMotionStamina = 0.0f;
        StopSlowMotion();
        return;
    }
    isSlowMotionActive = true;
    if (Time::timeScale != 1.0f) return;
    Time::timeScale = SLOW_MOTION_TIMESCALE;
    TweenPitch(SLOW_MOTION_TIMESCALE, fadeTime);
    if (img) {
        Tweening::Kill(img.get());
        DOColor(img.get(), slowMotionColor, fadeTime)->SetUpdate(true);
    }
    FadeTo(staminaSpinner.get(), 0.3f, fadeTime);
    FadeTo(staminaText.get(), 0.4f, fadeTime);
}

void SlowMotion::OnPointerUp(PointerEventData&) {
    if (TimeOut() > 0.0f) StopSlowMotion();
}

void SlowMotion::StopSlowMotion() {
    if (!(Time::timeScale < 1.0f)) return;
    isSlowMotionActive = false;
    FallInHole* level = FallInHole::Instance();
    // After a fall the fail sequence sets the time scale itself. A release while paused or
    // during a count-in (time scale 0, not ours) leaves it to the pause and the count-in;
    // setting 1 there would run the game behind the pause panel.
    if ((!level || !level->restart) && Time::timeScale == SLOW_MOTION_TIMESCALE)
        Time::timeScale = 1.0f;
    TweenPitch(1.0f, 2.0f * fadeTime);
    if (img) {
        Tweening::Kill(img.get());
        DOColor(img.get(), idlePanelColor, fadeTime)->SetUpdate(true);
    }
    FadeTo(staminaSpinner.get(), 0.0f, fadeTime * Time::timeScale);
    FadeTo(staminaText.get(), 0.0f, fadeTime);
}

void SlowMotion::TweenPitch(float to, float duration) {
    if (!mixer) return;
    if (pitchTween) pitchTween->Kill();
    AudioMixer* m = mixer;
    pitchTween = Tweening::To(
                     [m] {
                         float v = 1.0f;
                         m->GetFloat("MainPitch", v);
                         return v;
                     },
                     [m](const float& v) { m->SetFloat("MainPitch", v); }, to, duration, this)
                     ->SetUpdate(true);
}

void SlowMotion::Update() {
    // On a desktop the space bar is the button.
    PointerEventData key;
    if (Input::GetKeyDown(KeyCode::Space)) OnPointerDown(key);
    if (Input::GetKeyUp(KeyCode::Space)) OnPointerUp(key);

    FallInHole* level = FallInHole::Instance();
    if (!level || level->countIn) return;
    const float timeOut = TimeOut();

    if (isSlowMotionActive) {
        if (level->slowMotionStamina > 0.0f) {
            level->slowMotionStamina -= 100.0f / timeOut * Time::unscaledDeltaTime;
        } else {
            level->slowMotionStamina = 0.0f;
            isSlowMotionActive = false;
            StopSlowMotion();
        }
        // The drain may overshoot in its last frame; what shows never goes below empty.
        const float shown = std::max(level->slowMotionStamina, 0.0f);
        if (slider) slider->SetValue(shown);
        if (staminaSpinner) staminaSpinner->fillAmount = shown / 100.0f;
        if (staminaText) staminaText->SetText(std::to_string(Mathf::FloorToInt(shown)) + "%");
    }

    if (timeOut > 0.0f && (level->tocoSuelo || level->tocoMeta || level->tocoHoyo))
        StopSlowMotion();

    if (!slider) return;
    SceneObject* bar = slider->sceneObject();
    if (level->levelFinished && bar->activeSelf()) {
        bar->SetActive(false);
    } else if (slider->value() < 100.0f && level->slowMotionStamina == 100.0f) {
        // A respawn gave the stamina back.
        if (!bar->activeSelf()) bar->SetActive(true);
        slider->SetValue(100.0f);
    }
}

void SlowMotion::LateUpdate() {
    if (staminaSpinner && staminaSpinner->color.a > 0.0f) PlaceRingOverBall();
}

void SlowMotion::PlaceRingOverBall() {
    FallInHole* level = FallInHole::Instance();
    Camera* main = Camera::main();
    if (!level || !main) return;
    const Vector3 screen = main->WorldToScreenPoint(level->transform()->position());
    Transform* ring = staminaSpinner->transform();
    if (uiCamera && canvas && canvas->renderMode != RenderMode::ScreenSpaceOverlay) {
        const float d =
            glm::length(canvas->transform()->position() - uiCamera->transform()->position());
        ring->SetPosition(uiCamera->ScreenToWorldPoint(Vector3(screen.x, screen.y, d)));
    } else {
        // On an overlay canvas world positions are screen pixels.
        ring->SetPosition(Vector3(screen.x, screen.y, 0.0f));
    }
}
