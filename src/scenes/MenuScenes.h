#pragma once
// The splash and the plain start menu, built in code.
#include "platform/core/Scene.h"

namespace MenuScenes {
void BuildSplash(vx::Scene& scene);
void BuildStartMenu(vx::Scene& scene);
}  // namespace MenuScenes
