#pragma once
// What a clear by the automated player measures about a level, for the difficulty ramp:
// how far the ball rolled, the narrowest path it crossed, how many hazards it passed close
// by and how many mechanisms it met, folded into one difficulty score.
#include <set>
#include <utility>
#include <vector>

#include "level/LevelData.h"
#include "platform/core/Math.h"

struct RouteFigures {
    float routeLength = 0.0f;  // tiles rolled on the board
    int narrowestWidth = 0;    // tiles: the narrowest floor the ball crossed (capped at 9)
    int hazardsPassed = 0;     // hole, water and open-edge cells next to the ball (diagonals too)
    int mechanismsUsed = 0;    // mechanisms whose cells the ball came within a tile of, fixed
                               // cannons whose line of fire it came as near, aiming cannons
                               // whose sight it entered
    // The chosen measure: seconds of play, weighted up by hazards met, mechanisms used and
    // narrow paths. Higher is harder.
    float Difficulty(float seconds) const;
};

// Collects the figures frame by frame from the ball's level position (LevelScene::FromWorld).
class RouteRecorder {
public:
    explicit RouteRecorder(const LevelData& level);
    void Sample(const vx::Vector3& levelPosition);
    RouteFigures Figures() const { return figures_; }

    // The width of the floor through a cell: the shorter of its row's and its column's run of
    // cells a ball can roll on, capped at 9.
    static int PathWidth(const LevelData& level, Cell c);

private:
    const LevelData& level_;
    RouteFigures figures_;
    bool started_ = false;
    vx::Vector3 last_{0.0f};
    std::set<std::pair<int, int>> hazards_;
    std::set<size_t> mechanisms_;
    std::vector<std::vector<Cell>> fire_;  // by mechanism: a fixed cannon's line of fire
};
