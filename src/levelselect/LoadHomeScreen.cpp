/*
 * Runs the splash as a chain of sequences, each started by the one before: FadeIn, GameLoad,
 * FadeOut, Activate. GameLoad keeps polling while the last two run beside it, and they meet in
 * operation: GameLoad holds activation back and Activate releases it, which lets the polling loop
 * end. Without a fadePanel the chain goes on directly, with no tween.
 */
#include "levelselect/LoadHomeScreen.h"

#include <algorithm>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/TweenShortcuts.h"

using namespace vx;

LoadHomeScreen::LoadHomeScreen() {
    ExposeField("fadeOutStarted", fadeOutStarted_);
}

void LoadHomeScreen::Awake() {
    // The window host keeps vertical sync off; the rate is held at 60 for the whole run.
    Application::targetFrameRate = 60;
    if (fadePanel) {
        fadePanel->SetEnabled(true);
        fadePanel->sceneObject()->SetActive(true);
    }
}

void LoadHomeScreen::Start() {
    StartSequence(FadeIn());
}

TimedSequence LoadHomeScreen::FadeIn() {
    co_await WaitForSeconds(0.2f);
    Ref<LoadHomeScreen> self(this);
    auto start = [self] {
        if (self) self->StartSequence(self->GameLoad());
    };
    if (!fadePanel) {
        start();
        co_return;
    }
    DOFade(fadePanel.get(), 0.0f, 0.3f)->SetEase(Ease::Linear)->OnComplete(start);
}

TimedSequence LoadHomeScreen::GameLoad() {
    co_await WaitForSeconds(0.3f);
    operation = SceneManager::LoadSceneAsync(std::string(kNextScene));
    operation->allowSceneActivation = false;
    while (!operation->isDone) {
        // Progress stops at 0.9 while activation is held, so that value is scaled to a full bar:
        // 0.45 shows as half.
        const float p = std::clamp(operation->progress / 0.9f, 0.0f, 1.0f);
        if (slider) slider->SetValue(p);
        // The loop sees 0.9 again on every frame until activation, so the flag keeps FadeOut from
        // starting twice.
        if (operation->progress >= 0.9f && !fadeOutStarted_) {
            fadeOutStarted_ = true;
            StartSequence(FadeOut());
        }
        co_await NextFrame{};
    }
    if (operation->failed) Log::Error("splash: " + std::string(kNextScene) + " did not load");
}

void LoadHomeScreen::SetPanelOpaque() {
    if (fadePanel) fadePanel->color.a = 1.0f;
}

TimedSequence LoadHomeScreen::FadeOut() {
    co_await WaitForSeconds(0.3f);
    Ref<LoadHomeScreen> self(this);
    auto done = [self] {
        if (!self) return;
        self->SetPanelOpaque();
        self->StartSequence(self->Activate());
    };
    if (!fadePanel) {
        done();
        co_return;
    }
    DOFade(fadePanel.get(), 1.0f, 0.3f)->SetEase(Ease::Linear)->OnComplete(done);
}

TimedSequence LoadHomeScreen::Activate() {
    SetPanelOpaque();
    co_await WaitForSeconds(0.2f);
    if (operation) operation->allowSceneActivation = true;
}
