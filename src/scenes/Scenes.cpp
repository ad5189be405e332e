#include "scenes/Scenes.h"

#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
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

void RegisterScenes() { SceneManager::Register("InputCheck", BuildInputCheck); }

const char* FirstSceneName() { return "InputCheck"; }
