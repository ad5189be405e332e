#pragma once
// Where the automated player can push a box by tilting alone: from behind it, along a row or a
// column, in straight runs with the ball going round the box between them. A search over the
// box's cell and the side the ball pushes from, on the board's cells; a push that would leave
// the box against a wall short of its target is never part of a plan. Used by AutoPlanner.cpp.
#include <vector>

#include "level/LevelData.h"

namespace AutoPlan::Push {

// One straight run: the box goes from `from` to `to`, one cell at a time by `dir`, the ball
// behind it (starting on from - dir).
struct Run {
    Cell from, to, dir;
};

struct BoxPlan {
    bool ok = false;
    std::vector<Run> runs;
    int approach = 0;  // the ball's steps to the first push position
    float cost = 0.0f;
};

// `walk[c]`: the ball may roll over cell c (floor, no closed fence or other box); the box's
// own cell counts as free once the box has left it. `slide[c]`: the box may be pushed onto c.
// Plans the box from `box` onto `target` with at most `maxRuns` straight runs, the ball
// starting on `ball`; with `lastDir` set, the last run must push that way. Cells are
// row-major indices of `level`.
BoxPlan PlanBox(const LevelData& level, const std::vector<bool>& walk,
                const std::vector<bool>& slide, Cell ball, Cell box, Cell target, int maxRuns = 3,
                const Cell* lastDir = nullptr);

}  // namespace AutoPlan::Push
