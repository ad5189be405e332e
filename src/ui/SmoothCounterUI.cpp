/*
 * Runs a number label from a start to an end value. Begin picks the text component and stores the
 * range; Update then moves currentNumber each frame and writes it to the label. A count is under
 * way exactly while currentNumber differs from desiredNumber, so no separate running flag is kept.
 */
#include "ui/SmoothCounterUI.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "settings/GlobalSettings.h"

using namespace vx;

SmoothCounterUI::SmoothCounterUI() {
    ExposeField("isRichText", isRichText);
    ExposeField("enableAudioPlay", enableAudioPlay);
    ExposeField("animationLenght", animationLenght);
    ExposeField("initialNumber", initialNumber);
    ExposeField("desiredNumber", desiredNumber);
    ExposeField("currentNumber", currentNumber);
}

void SmoothCounterUI::Awake() {
    audiosource = GetComponent<AudioSource>();
}

void SmoothCounterUI::SetNumber(float value, float duration, bool playAudio) {
    Begin(0.0f, value, duration, playAudio);
}

void SmoothCounterUI::AddToNumber(float initialValue, float addValue, float duration,
                                  bool playAudio) {
    Begin(initialValue, addValue, duration, playAudio);
}

void SmoothCounterUI::Begin(float start, float end, float duration, bool playAudio) {
    // All three are made equal first, so that if no text component is found below, Update sees no
    // count to run.
    initialNumber = desiredNumber = currentNumber = start;
    GlobalSettings* gs = GlobalSettings::Instance();
    // The sound setting is read once here; a change during a count takes effect at the next call.
    enableAudioPlay = playAudio && gs && gs->isSoundEnabled;
    counterText = nullptr;
    counterRichText = nullptr;
    // A plain Text is preferred, and the first one not marked as rich text wins. RichText is only
    // the fallback.
    for (Text* t : sceneObject()->GetComponents<Text>())
        if (!t->richText()) {
            counterText = t;
            break;
        }
    isRichText = false;
    if (!counterText) {
        counterRichText = GetComponent<RichText>();
        if (!counterRichText) {
            Log::Error("SmoothCounterUI: " + sceneObject()->name() + " needs a text component");
            return;
        }
        isRichText = true;
    }
    animationLenght = duration;
    initialNumber = start;
    // This is what sets Update counting, so it comes after the label and the range are ready.
    desiredNumber = end;
}

void SmoothCounterUI::Update() {
    if (desiredNumber != currentNumber) {
        if (enableAudioPlay && audiosource && !audiosource->isPlaying()) audiosource->Play();
        const float d = Time::deltaTime;
        // A zero length jumps to the end (once time moves) instead of dividing by zero.
        const float share = animationLenght > 0.0f ? d / animationLenght : (d > 0.0f ? 1.0f : 0.0f);
        // The step is a share of the whole distance, not of what is left. From 0 to 200 over 2 s
        // with 0.5 s frames, share is 0.25 and the values are 50, 100, 150, 200. The clamp makes
        // the last value exactly equal to the target, which the test above needs to end the count.
        if (initialNumber < desiredNumber) {
            currentNumber += share * (desiredNumber - initialNumber);
            if (currentNumber >= desiredNumber) currentNumber = desiredNumber;
        } else {
            currentNumber -= share * (initialNumber - desiredNumber);
            if (currentNumber <= desiredNumber) currentNumber = desiredNumber;
        }
        // floor goes down for negative values too: -0.5 shows as -1, where a bare cast would give
        // 0.
        const std::string shown = std::to_string(static_cast<long long>(std::floor(currentNumber)));
        if (isRichText) {
            if (counterRichText) counterRichText->SetText(shown);
        } else if (counterText) {
            counterText->SetText(shown);
        }
    } else if (enableAudioPlay && audiosource && audiosource->isPlaying()) {
        audiosource->Stop();
    }
}
