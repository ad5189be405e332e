#pragma once
// The level scene: everything a level holds, built from its level file.
#include <string>
#include <vector>

#include "level/LevelConstants.h"
#include "level/LevelData.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

class FallInHole;
namespace vx {
class SceneObject;
}

namespace LevelScene {

// Level files describe the board as the player sees it on a portrait screen: +Z of the file
// is "up the screen", +X "to the right". Tilt control pushes along world X for forward and
// back and along world Z for left and right (forward tilt pushes toward -X), so in the world
// the top of the screen is -X and its right edge +Z. ToWorld turns a level position into the
// world; cameras of a level look down with screen-up = world -X, screen-right = world +Z.
inline vx::Vector3 ToWorld(const vx::Vector3& p) {
    return {-p.z, p.y, p.x};
}
inline vx::Vector3 FromWorld(const vx::Vector3& w) {
    return {w.z, w.y, -w.x};
}

using LevelConstants::kBallRadius;

// What a built level hands to whoever adds to it (the automated player), so nothing has to
// search the scene for it.
struct BuiltLevel {
    FallInHole* controller = nullptr;     // on the ball
    std::vector<vx::SceneObject*> items;  // by LevelData::items index
};

// Builds the whole level into the scene being built: the board, its mechanisms, the ball
// with the level controller, the art and the heads-up display.
BuiltLevel Build(vx::Scene& scene, const LevelData& level);

// A builder for "Level" + n when its file exists and is good; otherwise logs why (file,
// place, what was expected) and gives an empty builder, so the load changes nothing.
vx::SceneManager::Builder BuilderFor(const std::string& sceneName);
// Why "Level" + n does not load: its file is missing, or the file's place and fault. Empty
// for names that are not level names (LevelRefusal.cpp).
std::string WhyRefused(const std::string& sceneName);

// The level number of a scene name "Level" + n (1..160), or 0.
int LevelNumberOf(const std::string& sceneName);

}  // namespace LevelScene
