#pragma once
// The splash, built in code, and the pieces the menus share with it.
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace MenuScenes {
void BuildSplash(vx::Scene& scene);
// The star field behind the menus, drawn by a camera that sees nothing else.
vx::SceneObject* SpaceCamera();
// The turning ball, the name and the tag line ("SubtitleText"), centred y above the middle.
void Title(vx::SceneObject* canvas, float y);
}  // namespace MenuScenes
