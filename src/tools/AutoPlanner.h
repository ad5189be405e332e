#pragma once
// The automated player's planner: a route over the board for a level's data, the way a
// careful player would roll it (coins where they pay, clear of holes, water and open edges,
// into the goal), with the speed to roll at along it.
//
// Coordinates are the level file's: x to the right, z up the screen, origin at the board's
// centre (LevelData positions); LevelScene::ToWorld turns them into the world.
#include <cmath>
#include <string>
#include <vector>

#include "level/LevelData.h"
#include "platform/core/Math.h"

// A planned route: the ball's path sampled every kSpacing, with the speed to roll at each
// sample, and the items it visits on the way.
struct AutoRoute {
    static constexpr float kSpacing = 0.05f;
    static constexpr float kBrake = 1.1f;  // the braking the speed profile plans with (units/s²)

    struct Sample {
        vx::Vector2 p{0.0f};     // level x, z
        float s = 0.0f;          // distance along the route
        float speed = 0.0f;      // speed to roll at here (units a second)
        float clearance = 0.0f;  // distance of the ball's centre to the nearest hazard
    };
    struct Visit {
        int item = 0;    // index into LevelData::items
        int sample = 0;  // the sample nearest the item
    };

    bool ok = false;
    std::string error;  // why there is no route
    std::vector<Sample> samples;
    std::vector<Visit> visits;  // in the order they are reached
    float length = 0.0f;
    float plannedSeconds = 0.0f;  // the speed profile's time from start to goal
    int plannedCoins = 0;         // coins on the route
    int plannedScore = 0;         // coins as counted, with the power-up's multiplier
    // A leg that rides the platform LevelData::mechanisms[ride]: from its first sample (where
    // the ball waits and gets on) to its last (where it gets off); -1 for a rolled route.
    int ride = -1;
    // A leg that pushes the box LevelData::mechanisms[push] along a row or a column until its
    // centre reaches pushTarget, the ball behind it (pushDir is the way it goes); the samples
    // are the ball's way. -1 for a rolled route.
    int push = -1;
    vx::Vector2 pushTarget{0.0f};
    vx::Vector2 pushDir{0.0f};
    // Seconds to stand still at the leg's end before the next (a quarter-turn gate turning).
    float holdSeconds = 0.0f;
};

// Plans the route for a level: a grid search over the floor that keeps a margin from holes,
// water and open edges, then the order of coins and power-ups that pays best while taking at
// least two thirds of the coins when the board allows it.
AutoRoute PlanRoute(const LevelData& level);
// The same taking at least `required` coins when the board allows (a leg of a longer plan).
AutoRoute PlanRoute(const LevelData& level, int required);

// A level with switchable mechanisms, as legs: to each button it needs (nearest first, in an
// order that opens the way: a gate's button, a laser's, the goal lock's), pushes of boxes onto
// the plates that hold a gate open, then the route of PlanRoute from the last of them through
// the coins into the goal. Closed gates, lasers that are on, boxes, cannons and the line a
// fixed cannon fires along count as walls; a laser button once pressed is kept clear of (a
// second press would switch the laser back on). A level without mechanisms is one leg. The
// last leg's `ok` says whether the plan works.
std::vector<AutoRoute> PlanStages(const LevelData& level);

// How close the ball's centre may come to a hazard, by the builder's trigger sizes: the
// distance from level point q to the nearest place where the ball is caught by a hole or
// water, or rolls off an open edge (negative inside). Walls are not hazards.
float HazardClearance(const LevelData& level, vx::Vector2 q);

namespace AutoPlan {

inline float Length(vx::Vector2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
// A level position seen from above: its x and z.
inline vx::Vector2 Flat(const vx::Vector3& p) {
    return {p.x, p.z};
}

}  // namespace AutoPlan
