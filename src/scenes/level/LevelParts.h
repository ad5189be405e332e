#pragma once
// The level builder's parts, one file each: the board (floor, walls, the fall detector), the
// mechanisms (holes, water, the goal, coins, power-ups), the heads-up display and the art.
// LevelScene::Build calls them in order and hands each the objects the others made, so no
// part searches the scene for what another part built.
#include <string_view>
#include <vector>

#include "level/LevelData.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"

class FallInHole;
class GhostBall;
class RouteHelper;
struct HintRoute;

namespace LevelParts {

// Places a new object at a level position (see LevelScene::ToWorld), tagged when a tag is
// given.
vx::SceneObject* Make(std::string_view name, vx::SceneObject* parent, const vx::Vector3& levelPos,
                      std::string_view tag = {});

template <class C>
C* Trigger(vx::SceneObject* o) {
    C* c = o->AddComponent<C>();
    c->isTrigger = true;
    return c;
}

// ---- Board.cpp
// The floor as one surface, the walls on it, and the fall detector under the board.
vx::SceneObject* BuildBoard(const LevelData& level);

// ---- Mechanisms.cpp
// What the mechanisms builder made, for the parts built after it.
struct Mechanisms {
    std::vector<vx::SceneObject*> items;  // by LevelData::items index
    std::vector<vx::SceneObject*> holes;  // by LevelData::holes index
    std::vector<vx::SceneObject*> water;  // by LevelData::water index
    vx::SceneObject* goal = nullptr;      // the goal's pull
};
// Holes, water, the goal and the items placed on the board, as colliders and triggers.
Mechanisms BuildMechanisms(const LevelData& level, vx::SceneObject* board);

// ---- Devices.cpp
// Laser fences, gates, the goal lock, their buttons and cannons from the level's mechanism
// lines, drawn, with their animations and sounds; and the splash of the water built above.
void BuildDevices(const LevelData& level, vx::SceneObject* board, const Mechanisms& built);

// ---- Hud.cpp
// The level's canvases: "Canvas" and "StageCanvas" with the heads-up display and the panels
// the controller shows and hides, wired into the controller. Returns the top bar, the band
// along the top edge the board is kept clear of.
vx::SceneObject* BuildHud(FallInHole* controller);
// The count-in overlay the controller puts on "StageCanvas" before play.
vx::Template CountInTemplate();

// ---- RouteHint.cpp
// The way through the level as the automated player plans it, with the buttons to press.
HintRoute PlanHintRoute(const LevelData& level);
// The route helper with its hint button on the pause panel; after BuildHud.
RouteHelper* BuildRouteHelper(const LevelData& level, FallInHole* controller);

// ---- Ghost.cpp
// The ghost of the level's best run with its split under the timer (in the top bar); it
// rolls only when a good best-run file is saved. `items` by LevelData::items index.
GhostBall* BuildGhost(const LevelData& level, FallInHole* controller, vx::SceneObject* topBar,
                      const std::vector<vx::SceneObject*>& items);

// ---- Art.cpp
// Everything drawn: the board's meshes, the items' looks, the ball's shadow and halo, the
// sky, the sun and the camera rig that frames the board.
// Returns the camera.
vx::SceneObject* DrawLevel(const LevelData& level, vx::SceneObject* board,
                           const Mechanisms& mechanisms, vx::SceneObject* ball);
// A burst of sparkles, destroyed once it has faded.
vx::Template SparkleTemplate(const char* name, int burst, vx::Color color);

}  // namespace LevelParts
