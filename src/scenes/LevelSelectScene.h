#pragma once
// The level-select screen "LevelSelectMenu": the four stages of level buttons side by side,
// the bars with the stage's name, stars and coins, and the ball shop over them.
#include "settings/ObjectNames.h"

namespace LevelSelectScene {

inline constexpr const char* kSceneName = SceneNames::LevelSelectMenu.data();

void Register();

}  // namespace LevelSelectScene
