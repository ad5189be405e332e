#include "tools/AutoPlanPush.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace AutoPlan::Push {
namespace {

constexpr Cell kDirs[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr float kWalkCost = 0.5f;  // a step rolled free costs less than a step pushed
constexpr float kTurnCost = 3.0f;  // going round the box, and lining up again behind it

Cell Add(Cell a, Cell b) {
    return {a.col + b.col, a.row + b.row};
}
Cell Sub(Cell a, Cell b) {
    return {a.col - b.col, a.row - b.row};
}

// Steps of the ball from `from` over walkable cells, the box standing on `box`.
std::vector<int> Walk(const LevelData& level, const std::vector<bool>& walk, Cell from, Cell box) {
    std::vector<int> dist(walk.size(), -1);
    auto index = [&](Cell c) { return c.row * level.width + c.col; };
    if (!level.Inside(from) || !walk[index(from)] || from == box) return dist;
    std::vector<Cell> queue{from};
    dist[index(from)] = 0;
    for (size_t q = 0; q < queue.size(); ++q) {
        const Cell c = queue[q];
        for (Cell d : kDirs) {
            const Cell n = Add(c, d);
            if (!level.Inside(n) || n == box || !walk[index(n)] || dist[index(n)] >= 0) continue;
            dist[index(n)] = dist[index(c)] + 1;
            queue.push_back(n);
        }
    }
    return dist;
}

}  // namespace

BoxPlan PlanBox(const LevelData& level, const std::vector<bool>& walk,
                const std::vector<bool>& slide, Cell ball, Cell box, Cell target, int maxRuns,
                const Cell* lastDir) {
    BoxPlan plan;
    const int cells = level.width * level.height;
    auto index = [&](Cell c) { return c.row * level.width + c.col; };
    auto at = [&](Cell c, const std::vector<bool>& v) { return level.Inside(c) && v[index(c)]; };
    if (!level.Inside(box) || !at(target, slide) || maxRuns < 1) return plan;
    // A state: the box's cell, the way it is pushed (the ball is behind it), runs so far.
    const int runsSpan = maxRuns + 1;
    auto state = [&](Cell c, int dir, int runs) { return (index(c) * 4 + dir) * runsSpan + runs; };
    const int states = cells * 4 * runsSpan;
    std::vector<float> cost(states, std::numeric_limits<float>::infinity());
    std::vector<int> parent(states, -1);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    const std::vector<int> fromBall = Walk(level, walk, ball, box);
    for (int k = 0; k < 4; ++k) {
        const Cell behind = Sub(box, kDirs[k]);
        if (!level.Inside(behind) || fromBall[index(behind)] < 0) continue;
        const int s = state(box, k, 1);
        cost[s] = kWalkCost * static_cast<float>(fromBall[index(behind)]);
        open.push({cost[s], s});
    }
    int found = -1;
    while (!open.empty()) {
        const auto [c, s] = open.top();
        open.pop();
        if (c > cost[s]) continue;
        const int runs = s % runsSpan, dir = (s / runsSpan) % 4, cellIndex = s / runsSpan / 4;
        const Cell here{cellIndex % level.width, cellIndex / level.width};
        const bool pushed = parent[s] >= 0 && parent[s] / runsSpan / 4 != cellIndex;
        // Pushed onto the target, not merely lined up behind it.
        if (here == target && pushed && (!lastDir || kDirs[dir] == *lastDir)) {
            found = s;
            break;
        }
        auto relax = [&](int next, float step) {
            if (c + step < cost[next]) {
                cost[next] = c + step;
                parent[next] = s;
                open.push({cost[next], next});
            }
        };
        // On by one cell: the box into a free cell, the ball into the box's old one.
        const Cell ahead = Add(here, kDirs[dir]);
        if (at(ahead, slide) && at(here, walk)) relax(state(ahead, dir, runs), 1.0f);
        // Round the box to push another way: only after a push, and within the runs allowed.
        if (runs >= maxRuns || !pushed) continue;
        const std::vector<int> round = Walk(level, walk, Sub(here, kDirs[dir]), here);
        for (int k = 0; k < 4; ++k) {
            if (k == dir) continue;
            const Cell behind = Sub(here, kDirs[k]);
            if (!level.Inside(behind) || round[index(behind)] < 0) continue;
            relax(state(here, k, runs + 1),
                  kTurnCost + kWalkCost * static_cast<float>(round[index(behind)]));
        }
    }
    if (found < 0) return plan;
    // Back from the target: the box's cells with their push directions.
    std::vector<std::pair<Cell, int>> chain;
    for (int s = found; s >= 0; s = parent[s]) {
        const int cellIndex = s / runsSpan / 4;
        chain.push_back({{cellIndex % level.width, cellIndex / level.width}, (s / runsSpan) % 4});
    }
    std::reverse(chain.begin(), chain.end());
    for (size_t i = 1; i < chain.size(); ++i) {
        const auto& [cell, dir] = chain[i];
        const Cell was = chain[i - 1].first;
        if (was == cell) continue;  // lined up for the next run
        if (!plan.runs.empty() && plan.runs.back().to == was && plan.runs.back().dir == kDirs[dir])
            plan.runs.back().to = cell;
        else
            plan.runs.push_back({was, cell, kDirs[dir]});
    }
    plan.ok = !plan.runs.empty();
    plan.approach = fromBall[index(Sub(box, plan.runs.front().dir))];
    plan.cost = cost[found];
    return plan;
}

}  // namespace AutoPlan::Push
