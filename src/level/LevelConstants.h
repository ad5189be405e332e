#pragma once
// Sizes and timings of a level that more than one part of the game relies on: the level
// builder makes its colliders and triggers from these, the level controller times the
// power-up with them, and the automated player works out from them where the ball is caught.
// Lengths are world units (one tile is one unit), heights over the floor's top, times in
// seconds of game time.

namespace LevelConstants {

// The ball.
inline constexpr float kBallRadius = 0.3f;
inline constexpr float kBallSpeed = 600.0f;  // PlayerController force scale

// The board.
inline constexpr float kWallHeight = 0.6f;
// One floor level up: more than the ball's radius, so a step stops it unless a ramp leads up.
inline constexpr float kStepHeight = 0.5f;
inline constexpr int kMaxFloorLevel = 9;
inline constexpr float kFallDetectorDepth = -4.0f;   // the "DetectorCaida" box's centre
inline constexpr float kFallDetectorBorder = 40.0f;  // how far it reaches past the map
// Boards up to this size show whole on a portrait screen; larger ones show a window about the
// ball and the camera follows it.
inline constexpr int kWholeBoardColumns = 11, kWholeBoardRows = 22;
inline constexpr bool ShowsWhole(int columns, int rows) {
    return columns <= kWholeBoardColumns && rows <= kWholeBoardRows;
}

// The quarter-turn gate's bar: it lies across its cell and the two beside it, so turned
// along a three-tile passage it leaves a tile free on each side.
inline constexpr float kTurnBarLength = 3.0f;
inline constexpr float kTurnBarThickness = 0.22f;

// A cannon's turret turns about a point at the ball's height (so its shots hit the ball and
// stop at walls), and its shots appear this far along the barrel. On a floor cell it stands
// on the cell's centre; on a wall cell it is set in the wall's face on the side it fires to,
// this far out of the face, and turns at most this far either side of straight out.
inline constexpr float kCannonMuzzle = 0.62f;
inline constexpr float kWallCannonOut = 0.1f;
inline constexpr float kWallCannonTurnDegrees = 65.0f;

// A loose box the ball pushes (a cube this wide).
inline constexpr float kBoxSide = 0.5f;

// Holes and the goal: a sphere trigger centred on the floor's top pulls the ball in.
inline constexpr float kHoleTriggerRadius = 0.4f;
// The goal: a box trigger down the shaft, and the cup the ball comes to rest in.
inline constexpr float kGoalDetectorDrop = 0.55f;  // its centre, under the floor's top
inline constexpr float kGoalDetectorSide = 0.8f;
inline constexpr float kGoalDetectorHeight = 0.3f;
inline constexpr float kGoalCupDrop = 1.0f;
inline constexpr float kGoalCupHeight = 0.2f;

// Water: a box trigger a little under the floor's top over each water cell.
inline constexpr float kWaterTriggerSide = 0.9f;
inline constexpr float kWaterTriggerHeight = 0.4f;
inline constexpr float kWaterTriggerDrop = 0.1f;  // its centre, under the floor's top
// Its top over the floor's top.
inline constexpr float kWaterTriggerTop = kWaterTriggerHeight * 0.5f - kWaterTriggerDrop;

// Coins and power-ups hover over their cell with a sphere trigger.
inline constexpr float kItemHeight = 0.35f;
inline constexpr float kCoinTriggerRadius = 0.25f;
inline constexpr float kPowerupTriggerRadius = 0.3f;

// The double-coins power-up lasts this long once picked up.
inline constexpr float kPowerupSeconds = 15.0f;

}  // namespace LevelConstants
