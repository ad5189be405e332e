#pragma once
// What the automated player's planner and steering know of a board's heights: where the floor
// drops away (an open edge for a careful player: one roll over it and there is no way back),
// where it rises as a cliff (a wall from below), whether a straight roll crosses only steps
// it can take, and how the slope under the ball pulls it.
//
// Level coordinates as in AutoPlanner.h: x to the right, z up the screen.
#include "level/LevelData.h"
#include "platform/core/Math.h"

namespace AutoPlan::Heights {

// Distances from q to the nearest side where the floor drops away from q's side (`drop`)
// and to the nearest cliff face that rises on q's side (`face`), each at most `reach`; both
// stay at `reach` on a board without heights. Sides next to open space are not counted: open
// space is a hazard of its own.
void CliffDistances(const LevelData& level, vx::Vector2 q, float reach, float& drop, float& face);

// Whether a straight roll from a to b crosses only sides the ball can roll over that way.
bool CanCross(const LevelData& level, vx::Vector2 a, vx::Vector2 b);

// The floor's rise per unit along dir (a unit vector) at q: positive uphill.
float Grade(const LevelData& level, vx::Vector2 q, vx::Vector2 dir);

// The pull of the slope under q on a rolling ball, as an acceleration along the floor
// (level x, z; units a second squared): nothing on flat floor, downhill on a ramp.
vx::Vector2 SlopePull(const LevelData& level, vx::Vector2 q);

}  // namespace AutoPlan::Heights
