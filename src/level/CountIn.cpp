/*
 * Runs the count-in as a chain of callbacks: OnEnable flags the level and pauses its music,
 * StartCountIn pops the first number, and each number's end starts the next until Finish calls
 * DestroyMe. The level flags, the music and the time scale are handed back there, so every path
 * through the chain must reach it.
 */
#include "level/CountIn.h"

#include <string>

#include "level/FallInHole.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/localization/Localization.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "settings/GlobalSettings.h"

using namespace vx;

namespace {

// The clip starts a little after its number appears, so the sound lands on the pop.
constexpr float kClipDelay = 0.35f;

bool SoundOn() {
    GlobalSettings* gs = GlobalSettings::Instance();
    return gs && gs->isSoundEnabled;
}

void Hide(const Ref<Transform>& t) {
    if (t) t->sceneObject()->SetActive(false);
}

}  // namespace

CountIn::CountIn() {
    ExposeOperation("DestroyMe", &CountIn::DestroyMe);
}

void CountIn::OnEnable() {
    FallInHole* level = FallInHole::Instance();
    if (level) level->countIn = true;

    img = GetComponent<Image>();
    audioSource = level ? level->fxAudioSource : nullptr;

    // Scale 0 is the start and the end of the pop; PopNumber tweens to 1 and back from here.
    for (const Ref<Transform>* n : {&number1, &number2, &number3}) {
        if (!*n) continue;
        (*n)->SetLocalScale(Vector3(0.0f));
        Hide(*n);
    }

    if (startText) {
        Localization& loc = Localization::Instance();
        startText->SetText(loc.GetTranslation("LEVEL") + "  " +
                           std::to_string(level ? level->CurrentLevel : 0) + "  " +
                           loc.GetTranslation("StartingIn"));
    }

    if (level) level->PauseAllMusic();
    StartSequence(StartCountIn());
}

TimedSequence CountIn::StartCountIn() {
    co_await WaitForRealSeconds{0.5f};
    PopNumber(number1.get(), audio3, &CountIn::SecondNumber);
    // Three pops of 1 s follow one another, so this 3 s fade ends with the last number.
    if (img) DOFade(img.get(), 0.0f, 3.0f)->SetEase(Ease::InQuad)->SetUpdate(true);
}

void CountIn::PopNumber(Transform* number, const AudioClipPtr& clip, void (CountIn::*next)()) {
    if (SoundOn() && audioSource) {
        audioSource->clip = clip;
        audioSource->PlayDelayed(kClipDelay);
    }
    if (!number) {
        // A missing number must not hold the level at time scale 0.
        Log::Error("CountIn: a number is not set");
        (this->*next)();
        return;
    }
    number->sceneObject()->SetActive(true);
    Ref<CountIn> self(this);
    // Two loops of 0.5 s make the 1 s: 0 to 1, then Yoyo back to 0. SetUpdate(true) keeps the
    // tween running at time scale 0; without it next would not be called.
    DOScale(number, 1.0f, 0.5f)
        ->SetEase(Ease::InOutQuart)
        ->SetLoops(2, LoopType::Yoyo)
        ->SetUpdate(true)
        ->OnComplete([self, next] {
            if (self) (self.get()->*next)();
        });
}

void CountIn::SecondNumber() {
    Hide(number1);
    PopNumber(number2.get(), audio3, &CountIn::ThirdNumber);
}

void CountIn::ThirdNumber() {
    Hide(number2);
    PopNumber(number3.get(), audio1, &CountIn::Finish);
}

void CountIn::Finish() {
    Hide(number3);
    DestroyMe();
}

void CountIn::DestroyMe() {
    // The time scale is restored below even when there is no level controller.
    if (FallInHole* level = FallInHole::Instance()) {
        level->countIn = false;
        level->gameIsPaused = false;
        level->UnPauseAllMusic();
    }
    Time::timeScale = 1.0f;
    Destroy(sceneObject());
}
