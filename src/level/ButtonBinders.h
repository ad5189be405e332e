#pragma once
// One tiny component per level button: before its first frame it finds the level controller
// on the object tagged "Player" and adds its action to the button on its own object.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class FallInHole;

class LevelButtonBinder : public vx::Component {
public:
    void Start() override;

protected:
    using Action = void (FallInHole::*)();
    explicit LevelButtonBinder(Action action) : action_(action) {}

private:
    Action action_;
    vx::Ref<FallInHole> fallInHole;
};

// Pausa
struct AddListenerPauseButton : LevelButtonBinder {
    AddListenerPauseButton();
};
// UnPause
struct AddListenerResumeGame : LevelButtonBinder {
    AddListenerResumeGame();
};
// ReloadLevel
struct AddListenerReloadLevel : LevelButtonBinder {
    AddListenerReloadLevel();
};
// LoadNextLevel
struct AddListenerLoadNextLevel : LevelButtonBinder {
    AddListenerLoadNextLevel();
};
// LoadPreviousLevel
struct AddListenerLoadPreviousLevel : LevelButtonBinder {
    AddListenerLoadPreviousLevel();
};
// PlayClickSound, then BackToLevelSelectScene
struct AddListenerBackToLevelMenu : LevelButtonBinder {
    AddListenerBackToLevelMenu();
};
// ShowRewardedAd
struct AddListenerShowRewardedAd : LevelButtonBinder {
    AddListenerShowRewardedAd();
};
