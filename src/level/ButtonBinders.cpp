/*
 * Connects level buttons to FallInHole actions through one shared Start. The small classes differ
 * just in the member pointer they hand to the base constructor, so a new button needs a struct and
 * one line here. A missing controller or button is logged and the button gets no action.
 */
#include "level/ButtonBinders.h"

#include "level/FallInHole.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "settings/ObjectNames.h"

using namespace vx;

void LevelButtonBinder::Start() {
    SceneObject* player = SceneObject::FindWithTag(Tags::Player);
    fallInHole = player ? player->GetComponent<FallInHole>() : nullptr;
    auto* button = GetComponent<Button>();
    if (!fallInHole || !button) {
        Log::Error("Level button " + sceneObject()->name() + ": no level controller or button");
        return;
    }
    Ref<FallInHole> target = fallInHole;
    const Action action = action_;
    // The listener keeps its own copies of the reference and the action, not of this binder. A
    // click after the controller has gone finds null and does nothing.
    button->onClick.AddListener([target, action] {
        if (FallInHole* level = target.get()) (level->*action)();
    });
}

AddListenerPauseButton::AddListenerPauseButton() : LevelButtonBinder(&FallInHole::Pausa) {}
AddListenerResumeGame::AddListenerResumeGame() : LevelButtonBinder(&FallInHole::UnPause) {}
AddListenerReloadLevel::AddListenerReloadLevel() : LevelButtonBinder(&FallInHole::ReloadLevel) {}
AddListenerLoadNextLevel::AddListenerLoadNextLevel()
    : LevelButtonBinder(&FallInHole::LoadNextLevel) {}
AddListenerLoadPreviousLevel::AddListenerLoadPreviousLevel()
    : LevelButtonBinder(&FallInHole::LoadPreviousLevel) {}
AddListenerBackToLevelMenu::AddListenerBackToLevelMenu()
    : LevelButtonBinder(&FallInHole::BackToLevelSelectSceneWithClickSound) {}
AddListenerShowRewardedAd::AddListenerShowRewardedAd()
    : LevelButtonBinder(&FallInHole::ShowRewardedAd) {}
