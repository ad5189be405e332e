#include "scenes/Scenes.h"

#include "audio/GameSounds.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "scenes/LevelScene.h"
#include "scenes/LevelSelectScene.h"
#include "scenes/MenuScenes.h"
#include "scenes/ReplayScreens.h"
#include "scenes/StartMenuScene.h"
#include "scenes/TestScenes.h"
#include "settings/ObjectNames.h"
#include "tools/InputCheck.h"

using namespace vx;

namespace {

void BuildInputCheck(Scene&) {
    SceneObject* root = SceneObject::Create("InputCheck");
    auto* check = root->AddComponent<InputCheck>();
    check->backPressedMarker = SceneObject::Create("BackPressed", root);
    check->tiltMarker = SceneObject::Create("TiltMarker", root);
}

}  // namespace

void RegisterScenes() {
    RegisterGameSounds();  // the scenes play them
    SceneManager::Register("InputCheck", BuildInputCheck);
    SceneManager::Register(std::string(SceneNames::Splash), MenuScenes::BuildSplash);
    SceneManager::Register(std::string(SceneNames::StartMenu), StartMenuScene::Build);
    LevelSelectScene::Register();
    TestScenes::Register();
    ReplayScreens::Register();
    // "Level" + n come from data/levels, read when the scene is loaded.
    SceneManager::SetResolver(LevelScene::BuilderFor);
    SceneManager::SetExplainer(LevelScene::WhyRefused);
}

// A launch opens on the splash, which loads the start menu.
const char* FirstSceneName() {
    return SceneNames::Splash.data();
}
