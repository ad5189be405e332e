#pragma once
// What a player sees of replays: the controls over a replay being watched, the cleared
// panel's "watch" button for the run just played, and the badge on a level-select button
// that plays the level's best run.
namespace vx {
class SceneObject;
}

namespace ReplayScreens {

// Hands the replay player its controls (RegisterScenes calls it).
void Register();
// The controls' canvas, for the run-long scene while a replay plays.
vx::SceneObject* BuildControls();
// On the cleared panel: watch the attempt just cleared.
void AddWatchButton(vx::SceneObject* clearedPanel);
// On a level-select button (named "LevelButton" + n once filled in): shown when the level
// has a best run; a tap plays it, a refused file says so.
void AddBestRunBadge(vx::SceneObject* levelButton);

}  // namespace ReplayScreens
