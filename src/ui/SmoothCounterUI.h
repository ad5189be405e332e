#pragma once
// A number label that runs from one value to another over a set time instead of jumping,
// ticking while it runs. The speed is constant over the whole distance, in game time (it
// stands still at time scale 0); values shown are rounded down. A new call replaces a count
// under way from its own start value.
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

class SmoothCounterUI : public vx::Component {
public:
    SmoothCounterUI();

    void Awake() override;
    void Update() override;

    // Counts from 0 to value over duration seconds.
    void SetNumber(float value, float duration, bool playAudio);
    // Counts from initialValue to addValue (the end value, not an amount added).
    void AddToNumber(float initialValue, float addValue, float duration, bool playAudio);

    float shownNumber() const { return currentNumber; }

private:
    void Begin(float start, float end, float duration, bool playAudio);

    vx::Ref<vx::Text> counterText;
    vx::Ref<vx::RichText> counterRichText;
    bool isRichText = false;
    bool enableAudioPlay = false;
    float animationLenght = 0.0f;
    float initialNumber = 0.0f;
    float desiredNumber = 0.0f;
    float currentNumber = 0.0f;
    vx::Ref<vx::AudioSource> audiosource;
};
