#pragma once
// The slow-motion button of a level. While the player holds it the whole game runs at
// SLOW_MOTION_TIMESCALE and the mixer's pitch drops to match; holding drains the level
// controller's slowMotionStamina over real time, so a full stamina lasts
// GlobalSettings.slowMotionTimeOut seconds (0: the ball has no slow motion, the bar hides).
// The stamina refills only when a save-me puts the ball back. On a desktop the space bar
// works as the button.
//
// A ring that follows the ball on screen and a bar under the button show what is left.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/tween/Tween.h"
#include "platform/ui/EventSystem.h"

namespace vx {
class AudioMixer;
class Canvas;
class Camera;
class Image;
class Slider;
class Text;
}  // namespace vx

class SlowMotion : public vx::Component, public vx::UIEventHandler {
public:
    // Configured.
    vx::Color slowMotionColor = vx::Color::FromBytes(60, 170, 255);
    vx::AudioMixer* mixer = nullptr;  // its "MainPitch" follows the game's speed
    vx::Ref<vx::Image> staminaSpinner;
    vx::Ref<vx::Slider> slider;
    vx::Ref<vx::Text> staminaText;

    static constexpr float SLOW_MOTION_TIMESCALE = 0.3f;

    float fadeTime = 0.3f;
    bool isSlowMotionActive = false;

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    uint32_t HandledEvents() const override {
        return vx::PointerEvents::Down | vx::PointerEvents::Up;
    }
    void OnPointerDown(vx::PointerEventData& e) override;
    void OnPointerUp(vx::PointerEventData& e) override;

    void StopSlowMotion();

private:
    void TweenPitch(float to, float duration);
    void PlaceRingOverBall();

    vx::Ref<vx::Image> img;
    vx::Color idlePanelColor;
    vx::Ref<vx::Canvas> canvas;
    vx::Ref<vx::Camera> uiCamera;
    vx::TweenPtr pitchTween;
};
