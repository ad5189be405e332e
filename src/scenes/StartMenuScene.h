#pragma once
// The start menu scene "StartMenu" (ButtonManager and its panels).
namespace vx {
class Scene;
}
namespace StartMenuScene {
void Build(vx::Scene& scene);
}
