#pragma once
// The order in which the automated player visits coins and power-ups: what an order is worth
// (coins, the power-up's doubling, the time it takes) and the search for the best one over
// the costs between the points the planner keeps. Used by AutoPlanner.cpp only.
#include <limits>
#include <vector>

namespace AutoPlan::Order {

inline constexpr float kInf = std::numeric_limits<float>::infinity();
inline constexpr int kMaxExactPoints = 16;  // items the order is searched exactly for

struct Point {
    int item = -1;  // LevelData item, -1 for the start
    bool coin = false;
    int node = -1;  // search grid node it is taken from
};

struct Plan {
    std::vector<int> order;  // indices into the points list (items only)
    float value = -kInf;
    int coins = 0;
    int score = 0;
};

// cost[a][b]: the cost of the way between points a and b; toGoal[a]: from a into the goal.
using Costs = std::vector<std::vector<float>>;

// Value of visiting `order` (points) from `start`, with the power-up's window estimated from
// the costs.
Plan Evaluate(const std::vector<int>& order, const std::vector<Point>& pts, const Costs& cost,
              const std::vector<float>& toGoal, int start);
// Best order over at most kMaxExactPoints `items`, taking `required` coins first when it can.
Plan ChooseOrder(const std::vector<Point>& pts, const Costs& cost, const std::vector<float>& toGoal,
                 int start, const std::vector<int>& items, int required);
// Every item, nearest first: when the exact search gave nothing.
Plan ChooseGreedy(const std::vector<Point>& pts, const Costs& cost,
                  const std::vector<float>& toGoal, int start, std::vector<int> items);

}  // namespace AutoPlan::Order
