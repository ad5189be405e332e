/*
 * Start matches the active scene's name against the level keys, saves on a match, and then begins
 * the timed return to the menu, matched or not.
 */
#include "tools/LevelPassTimer.h"

#include "platform/core/SceneManager.h"
#include "platform/storage/PreferenceStore.h"
#include "settings/ObjectNames.h"
#include "settings/SavedKeys.h"

using namespace vx;

timer::timer() {
    ExposeField("stars", stars);
    ExposeField("LevelAmount", LevelAmount);
    ExposeField("CurrentLevel", CurrentLevel);
}

void timer::Start() {
    CheckCurrentLevel();
    StartSequence(LeaveSoon());
}

void timer::CheckCurrentLevel() {
    const std::string scene = SceneManager::ActiveSceneName();
    // With LevelAmount 7 this tries levels 1 to 6.
    for (int i = 1; i < LevelAmount; ++i) {
        if (scene == SavedKeys::Level(i)) {
            CurrentLevel = i;
            SaveMyGame();
        }
    }
}

void timer::SaveMyGame() {
    PreferenceStore& store = PreferenceStore::Instance();
    // With LevelAmount 7, level 5 opens 6; for 6 the test 7 < 7 fails and nothing is opened.
    if (CurrentLevel + 1 < LevelAmount) store.SetInt(SavedKeys::Level(CurrentLevel + 1), 1);
    store.SetInt(SavedKeys::LevelStars(CurrentLevel), stars);
}

TimedSequence timer::LeaveSoon() {
    co_await WaitForSeconds(kLeaveAfter);
    SceneManager::LoadScene(std::string(SceneNames::LevelSelectMenu));
}
