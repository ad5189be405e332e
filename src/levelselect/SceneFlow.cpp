/*
 * Fades a scene's UI in and handles the back key. CanvasFadeIn picks its group in Start and a
 * sequence then raises the alpha frame by frame. BackToLevelSelectScene notes the return in
 * GlobalSettings and goes through SceneLoader, while BackToMainMenu loads its scene itself.
 */
#include "levelselect/SceneFlow.h"

#include <algorithm>

#include "levelselect/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"

using namespace vx;

CanvasFadeIn::CanvasFadeIn() {
    ExposeField("fadeTime", fadeTime);
    ExposeField("waitTime", waitTime);
    ExposeField("elapsedTime", elapsedTime);
}

void CanvasFadeIn::Start() {
    // The scene's own groups, not those of run-long objects.
    for (SceneObject* root : sceneObject()->scene()->roots())
        if (auto* g = root->GetComponentInChildren<CanvasGroup>()) {
            canvasGroup = g;
            break;
        }
    if (!canvasGroup) {
        Log::Warning("CanvasFadeIn: no canvas group in the scene");
        return;
    }
    canvasGroup->alpha = 0.0f;
    StartSequence(Fade());
}

TimedSequence CanvasFadeIn::Fade() {
    co_await WaitForSeconds(waitTime);
    while (canvasGroup) {
        co_await EndOfFrame{};
        // Checked again after the wait, since the group can be destroyed while the sequence is
        // suspended.
        if (!canvasGroup) break;
        // Counts only from the end of waitTime. With a fadeTime of 0.5, an elapsed 0.125 gives
        // alpha 0.25.
        elapsedTime += Time::deltaTime;
        // A zero fade time shows the canvas at once.
        const float a = fadeTime > 0.0f ? std::clamp(elapsedTime / fadeTime, 0.0f, 1.0f) : 1.0f;
        canvasGroup->alpha = a;
        if (a >= 1.0f) break;
    }
}

BackToLevelSelectScene::BackToLevelSelectScene() {
    ExposeOperation("backToLevelMenu", &BackToLevelSelectScene::backToLevelMenu);
}

void BackToLevelSelectScene::Update() {
    if (Input::BackKeyDown()) backToLevelMenu();
}

void BackToLevelSelectScene::backToLevelMenu() {
    // Must precede the load: the loader's waits run in game time and would not end at a time scale
    // of 0.
    Time::timeScale = 1.0f;
    // LevelManager::Awake reads this flag to restart the theme music.
    if (GlobalSettings* gs = GlobalSettings::Instance()) gs->comeFromLevel = true;
    if (SceneLoader* loader = SceneLoader::Instance()) {
        loader->Loadlevel(std::string(SceneNames::LevelSelectMenu));
    } else {
        Log::Error("BackToLevelSelectScene: no SceneLoader");
    }
}

void BackToMainMenu::Update() {
    // Desktops look the key up by its name, other devices by its code: both are Escape here.
    const KeyCode key =
        Input::deviceType() == DeviceType::Desktop ? KeyFromName("escape") : KeyCode::Escape;
    if (Input::GetKeyDown(key)) SceneManager::LoadScene(std::string(SceneNames::StartMenu));
}
