/*
 * Puts a price on visiting points in a given order and searches for the order worth most, over a
 * table of way costs and a list of costs to the goal. Evaluate is the single measure: it walks an
 * order, turns cost into seconds and returns coins, score and value. ChooseOrder finds the
 * cheapest path through each subset of the items, then has Evaluate score the promising ones, with
 * Better comparing the results of the different starts. ChooseGreedy builds one order by nearest
 * item and scores it the same way. Infinite cost means there is no way.
 */
#include "tools/AutoPlanOrder.h"

#include <algorithm>
#include <cstdint>

#include "level/LevelConstants.h"

namespace AutoPlan::Order {
namespace {

// What a route is worth: a coin is worth kSecondsPerCoin seconds of rolling.
constexpr float kSecondsPerCoin = 4.0f;
constexpr float kPowerupSeconds = LevelConstants::kPowerupSeconds;
constexpr float kPowerupSafety = 2.0f;  // coins planned this close to its end are not counted
constexpr int kPlannedMultiplier = 2;

// Each visit adds 0.3 s to the rolling time: a cost of 12 with 2 visits gives 10 + 0.6 = 10.6 s.
float SecondsFor(float cost, int visits) {
    return cost / 1.2f + 0.3f * static_cast<float>(visits);
}

// Enough coins first (up to the required count), then value.
bool Better(const Plan& a, const Plan& b, int required) {
    if (b.value == -kInf) return a.value > -kInf;
    const int ka = std::min(a.coins, required), kb = std::min(b.coins, required);
    // Coins beyond the required count do not matter here: with 6 required, 7 and 9 coins tie and
    // value decides, while 5 loses to 6 at any finite value.
    if (ka != kb) return ka > kb;
    return a.value > b.value;
}

}  // namespace

// Value of visiting `order` (points), with the power-up's window estimated from the costs.
Plan Evaluate(const std::vector<int>& order, const std::vector<Point>& pts,
              const std::vector<std::vector<float>>& cost, const std::vector<float>& toGoal,
              int start) {
    Plan p;
    p.order = order;
    float t = 0.0f, total = 0.0f;
    float powerEnd = -1.0f;
    int prev = start;
    for (size_t v = 0; v < order.size(); ++v) {
        const int k = order[v];
        total += cost[prev][k];
        t = SecondsFor(total, static_cast<int>(v) + 1);
        if (pts[k].coin) {
            p.coins += 1;
            p.score += (t < powerEnd - kPowerupSafety) ? kPlannedMultiplier : 1;
        } else if (powerEnd < 0.0f || t > powerEnd) {
            powerEnd = t + kPowerupSeconds;
        }
        prev = k;
    }
    // An empty order leaves prev at the start, so this prices the straight way to the goal.
    total += toGoal[prev];
    p.value = static_cast<float>(p.score) -
              SecondsFor(total, static_cast<int>(order.size())) / kSecondsPerCoin;
    return p;
}

// Best order over at most kMaxExactPoints items: a search over subsets for each way to start
// (anywhere, or with a power-up first), then the exact value of the cheapest orders.
Plan ChooseOrder(const std::vector<Point>& pts, const std::vector<std::vector<float>>& cost,
                 const std::vector<float>& toGoal, int start, const std::vector<int>& items,
                 int required) {
    const int n = static_cast<int>(items.size());
    // One bit per item; dp[mask * n + last] is the least cost of visiting exactly the items in
    // mask, ending on last. The tables grow as 2^n * n: 16 items take 1,048,576 entries each.
    const size_t full = size_t{1} << n;
    std::vector<float> dp(full * n);
    std::vector<int8_t> parent(full * n);
    Plan best;
    best.value = -kInf;

    std::vector<int> powerups;
    for (int i = 0; i < n; ++i)
        if (!pts[items[i]].coin) powerups.push_back(i);
    // The table keeps only the cheapest path per subset and last item, blind to when a power-up is
    // taken. Forcing each power-up first in turn brings out orders that a cheaper path would hide.
    std::vector<int> starts{-1};  // -1: any first item
    starts.insert(starts.end(), powerups.begin(), powerups.end());

    struct Candidate {
        float bound;
        size_t mask;
        int last;
    };

    for (int first : starts) {
        std::fill(dp.begin(), dp.end(), kInf);
        for (int i = 0; i < n; ++i) {
            if (first >= 0 && i != first) continue;
            dp[(size_t{1} << i) * n + i] = cost[start][items[i]];
        }
        // Adding an item always gives a larger mask (5 plus item 1 is 7), so going upwards each
        // entry is final before it is extended.
        for (size_t mask = 1; mask < full; ++mask)
            for (int last = 0; last < n; ++last) {
                const float here = dp[mask * n + last];
                if (!(mask >> last & 1) || here == kInf) continue;
                for (int next = 0; next < n; ++next) {
                    if (mask >> next & 1) continue;
                    const float c = here + cost[items[last]][items[next]];
                    const size_t m = mask | (size_t{1} << next);
                    if (c < dp[m * n + next]) {
                        dp[m * n + next] = c;
                        parent[m * n + next] = static_cast<int8_t>(last);
                    }
                }
            }

        // Masks that take enough coins, by the most they could be worth.
        std::vector<Candidate> candidates;
        int reachable = 0;
        for (size_t mask = 1; mask < full; ++mask) {
            float fin = kInf;
            int last = -1;
            for (int l = 0; l < n; ++l) {
                if (!(mask >> l & 1) || dp[mask * n + l] == kInf) continue;
                const float c = dp[mask * n + l] + toGoal[items[l]];
                if (c < fin) {
                    fin = c;
                    last = l;
                }
            }
            if (last < 0) continue;
            int coins = 0, visits = 0;
            bool power = false;
            for (int i = 0; i < n; ++i) {
                if (!(mask >> i & 1)) continue;
                ++visits;
                if (pts[items[i]].coin)
                    ++coins;
                else
                    power = true;
            }
            reachable = std::max(reachable, coins);
            // An upper limit: every coin counts double if the set holds a power-up, at the least
            // cost to the goal. Evaluate can only score the order equal or lower.
            const float bound = static_cast<float>(coins * (power ? kPlannedMultiplier : 1)) -
                                SecondsFor(fin, visits) / kSecondsPerCoin;
            candidates.push_back({bound, mask, last});
        }
        // The loops start at mask 1, so the plan that takes nothing is judged here, once.
        if (first < 0) {
            Plan direct = Evaluate({}, pts, cost, toGoal, start);
            if (Better(direct, best, required)) best = direct;
        }
        // Where the required coins cannot all be reached from this start, the most that can be
        // reached is asked for instead.
        const int need = std::min(required, reachable);
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.bound > b.bound; });
        Plan bestHere;
        for (const Candidate& c : candidates) {
            // Bounds fall from here on, so no later candidate can beat the plan in hand.
            if (c.bound <= bestHere.value && bestHere.coins >= need) break;
            std::vector<int> order;
            size_t mask = c.mask;
            int last = c.last;
            while (last >= 0) {
                order.push_back(items[last]);
                const size_t prevMask = mask & ~(size_t{1} << last);
                // The parent is looked up with the mask that still holds last. A single item has
                // no parent written, and its 0 would read as item 0, so -1 ends the walk.
                const int prev = prevMask ? parent[mask * n + last] : -1;
                mask = prevMask;
                last = prev;
            }
            std::reverse(order.begin(), order.end());
            Plan p = Evaluate(order, pts, cost, toGoal, start);
            if (p.coins < need) continue;
            if (p.value > bestHere.value) bestHere = p;
        }
        if (Better(bestHere, best, required)) best = bestHere;
    }
    return best;
}

// When the exact search gave nothing: every item, nearest first.
Plan ChooseGreedy(const std::vector<Point>& pts, const std::vector<std::vector<float>>& cost,
                  const std::vector<float>& toGoal, int start, std::vector<int> items) {
    std::vector<int> order;
    int at = start;
    while (!items.empty()) {
        auto next = std::min_element(items.begin(), items.end(),
                                     [&](int a, int b) { return cost[at][a] < cost[at][b]; });
        // If even the nearest item is out of reach, so are the rest; the order stops with what it
        // has.
        if (cost[at][*next] == kInf) break;
        order.push_back(*next);
        at = *next;
        items.erase(next);
    }
    return Evaluate(order, pts, cost, toGoal, start);
}

}  // namespace AutoPlan::Order
