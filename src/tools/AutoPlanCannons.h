#pragma once
// What a cannon that turns towards the ball can hit: the ball is in its sight when a shot
// could fly from the cannon to the ball without meeting a wall, along any line as wide as a
// shot and the ball together. The automated player keeps out of that sight where cover lets
// it, and crosses it just after a shot.
#include "level/LevelData.h"
#include "platform/core/Math.h"

namespace AutoPlan::Cannons {

// Whether the aiming cannon `cannon` sees level point q over the walls of `level`.
bool InSight(const LevelData& level, const LevelMechanism& cannon, vx::Vector2 q);

// How fast its shots fly (units a second) for a cannon's `speed` setting (its force).
float ShotSpeed(const LevelMechanism& cannon);

}  // namespace AutoPlan::Cannons
