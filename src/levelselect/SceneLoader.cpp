/*
 * Loads a scene in the background behind a progress spinner. A single instance is kept across
 * scene changes, and callers start LoadAsynchronously on it, directly or through Loadlevel. The
 * sequence polls the load, fades the spinner out once the scene is ready, and then allows
 * activation; loading_ admits one load at a time.
 */
#include "levelselect/SceneLoader.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "settings/ObjectNames.h"
#include "ui/ProgressSpinner.h"

using namespace vx;

SceneLoader* SceneLoader::instance = nullptr;

SceneLoader::SceneLoader() {
    ExposeField("animFlag", animFlag);
    ExposeField("loading", loading_);
}

void SceneLoader::Awake() {
    // A second loader removes itself. Its OnDestroy then leaves instance alone, because that
    // points to the first one.
    if (instance && instance != this) {
        vx::Destroy(sceneObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(sceneObject());
}

void SceneLoader::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// A share of 0.5 gives "50%"; the halves 0.125 and 0.375 give "12%" and "38%".
std::string SceneLoader::PercentText(float share) {
    // nearbyint rounds halves to even in the default rounding mode.
    return std::to_string(static_cast<int>(std::nearbyint(share * 100.0f))) + "%";
}

void SceneLoader::Loadlevel(const std::string& sceneName) {
    StartSequence(LoadAsynchronously(sceneName));
}

TimedSequence SceneLoader::LoadAsynchronously(std::string sceneName) {
    if (loading_) {
        Log::Warning("SceneLoader: already loading; " + sceneName + " not loaded");
        co_return;
    }
    // Set before the first wait, so a second request during that wait is already refused.
    loading_ = true;
    co_await WaitForSeconds(0.2f);

    SceneObject* canvas = SceneObject::Find(ObjectNames::ModalPanelCanvas);
    if (!canvas) Log::Warning("SceneLoader: no ModalPanelCanvas in the scene; no spinner shows");
    Ref<SceneObject> copy = Instantiate(ProgressSpinnerPrefab, canvas);
    Ref<ProgressSpinner> spinner =
        copy ? copy->GetComponentInChildren<ProgressSpinner>(true) : nullptr;
    Ref<Animator> anim = copy ? copy->GetComponentInChildren<Animator>(true) : nullptr;
    co_await WaitForSeconds(0.1f);

    auto op = SceneManager::LoadSceneAsync(sceneName);
    op->allowSceneActivation = false;
    animFlag = true;
    while (!op->isDone) {
        const float p = std::clamp(op->progress / 0.9f, 0.0f, 1.0f);
        if (spinner) {
            if (spinner->spinnerForeground) spinner->spinnerForeground->fillAmount = p;
            if (spinner->progressText) spinner->progressText->SetText(PercentText(p));
        }
        // animFlag lets this block run once, though progress stays at 0.9 or more until the load
        // is done.
        if (op->progress >= 0.9f && animFlag) {
            animFlag = false;
            if (anim) {
                anim->SetTrigger("FadeOut");
            } else {
                Log::Warning("SceneLoader: the spinner has no animator to fade out; activating " +
                             sceneName + " without it");
            }
            // Leaves the fade-out 0.2 s to play before the new scene takes over.
            co_await WaitForSeconds(0.2f);
            op->allowSceneActivation = true;
        }
        co_await NextFrame{};
    }
    if (op->failed) {
        Log::Error("SceneLoader: " + sceneName + " did not load");
        // After a failed load the current scene stays, so the spinner has to be removed by hand.
        if (copy) vx::Destroy(copy.get());
    }
    // Reached after success and failure alike, so the next request can go through.
    loading_ = false;
}
