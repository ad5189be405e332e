// The automated player's route: a search over a fine grid of the floor kept clear of edges
// and hazards, smoothed into straight runs with a speed for each; the legs between
// mechanisms are in AutoPlanStages.cpp.
#include "tools/AutoPlanner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <unordered_map>
#include <utility>

#include "level/LevelConstants.h"
#include "tools/AutoPlanCannons.h"
#include "tools/AutoPlanHeights.h"
#include "tools/AutoPlanOrder.h"
#include "tools/AutoPlanPush.h"

using namespace vx;
using AutoPlan::Flat;
using namespace AutoPlan::Order;

namespace {

// ---------------------------------------------------------------- what the ball meets

// The reaches below follow from the builder's trigger sizes and the ball's radius (the
// ball's centre rides kBall above the floor).
constexpr float kBall = LevelConstants::kBallRadius;
constexpr float kHoleTrigger = LevelConstants::kHoleTriggerRadius;  // on the floor's top
constexpr float kWaterHalf = LevelConstants::kWaterTriggerSide * 0.5f;
constexpr float kWaterTop = LevelConstants::kWaterTriggerTop;
constexpr float kCoinTrigger = LevelConstants::kCoinTriggerRadius;
constexpr float kCoinHeight = LevelConstants::kItemHeight;

// How far from a hole's centre the ball's centre is caught by its pull.
float HoleReach() {
    return std::sqrt((kHoleTrigger + kBall) * (kHoleTrigger + kBall) - kBall * kBall);
}
// How far beyond the water box's edge the ball touches it.
float WaterReach() {
    const float gap = kBall - kWaterTop;
    return gap < kBall ? std::sqrt(kBall * kBall - gap * gap) : 0.0f;
}
// How close to a coin's centre the ball's centre picks it up.
float CoinReach() {
    const float up = kCoinHeight - kBall;
    return std::sqrt((kCoinTrigger + kBall) * (kCoinTrigger + kBall) - up * up);
}

// ---------------------------------------------------------------- planning constants

constexpr float kGrid = 0.1f;              // search grid spacing
constexpr float kHazardMin = 0.3f;         // the ball's centre keeps at least this from a hazard
constexpr float kHazardEasy = 1.0f;        // beyond this a hazard costs nothing
constexpr float kHazardRisk = 3.0f;        // cost factor near a hazard: 1 + this at kHazardMin
constexpr float kWallMin = kBall + 0.03f;  // the ball's centre cannot come closer to a wall
constexpr float kWallEasy = 0.5f;
constexpr float kWallRisk = 0.5f;     // scraping a wall slows the ball and throws it off line
constexpr float kVisitRadius = 0.3f;  // a coin is aimed at within this of its centre
constexpr float kGoalMargin = 0.3f;
constexpr float kCannonRisk = 1.0f;  // extra cost a step in an aiming cannon's sight   // legs
                                     // before the last keep this far outside the goal

// Speed profile (units a second, units a second squared).
constexpr float kSpeedMin = 0.45f;
constexpr float kSpeedMax = 2.0f;
constexpr float kSpeedFastClearance = 1.2f;  // full speed this far from every hazard
constexpr float kBrake = AutoRoute::kBrake;
constexpr float kAccelerate = 1.6f;
constexpr float kCornerSpan = 0.25f;  // a turn slows the route this far before and after it
constexpr float kGoalApproachSpeed = 1.0f;
// On slopes: the slowest the route asks for at the top of a descent; the push a full tilt
// gives a rolling ball (kept below the most it gives) to climb with; the speed to roll over
// the top of a climb; and the fastest run-up it plans.
constexpr float kCrawl = 0.3f;
constexpr float kClimbPush = 1.7f;
constexpr float kOverTheTop = 0.5f;
constexpr float kClimbMax = 3.2f;
constexpr float kRunUp = 1.2f;      // the speeding up it plans on the flat before a climb
constexpr float kFootLoss = 1.15f;  // speed before the foot of a ramp for a unit after it

// ---------------------------------------------------------------- geometry

float Len(Vector2 v) {
    return AutoPlan::Length(v);
}

// Signed distance from q to an axis-aligned square: negative inside.
float SquareDistance(Vector2 q, Vector2 centre, float half) {
    const float dx = std::fabs(q.x - centre.x) - half;
    const float dz = std::fabs(q.y - centre.y) - half;
    const float outside = Len(Vector2(std::max(dx, 0.0f), std::max(dz, 0.0f)));
    return outside + std::min(std::max(dx, dz), 0.0f);
}

Cell CellOf(const LevelData& level, Vector2 q) {
    return {static_cast<int>(std::floor(q.x + level.width * 0.5f)),
            static_cast<int>(std::floor(q.y + level.height * 0.5f))};
}

constexpr int kReachCells = 2;  // tiles further than this are further than any margin

// Walls alone, without the cliffs of a board with heights.
float FlatWallClearance(const LevelData& level, Vector2 q) {
    float best = 3.0f;
    const Cell at = CellOf(level, q);
    for (int dr = -kReachCells; dr <= kReachCells; ++dr)
        for (int dc = -kReachCells; dc <= kReachCells; ++dc) {
            const Cell c{at.col + dc, at.row + dr};
            if (level.At(c) != Tile::Wall || !level.Inside(c)) continue;
            best = std::min(best, SquareDistance(q, Flat(level.CellCentre(c)), 0.5f));
        }
    return best;
}

float FlatHazardClearance(const LevelData& level, Vector2 q);

// Walls and the cliffs that rise on the ball's side.
float WallClearance(const LevelData& level, Vector2 q) {
    float drop = 0.0f, face = 0.0f;
    AutoPlan::Heights::CliffDistances(level, q, kReachCells, drop, face);
    return std::min(FlatWallClearance(level, q), face);
}

float GoalDistance(const LevelData& level, Vector2 q) {
    return Len(q - Flat(level.goalPosition));
}

// ---------------------------------------------------------------- the search grid

struct Grid {
    int nx = 0, nz = 0;
    float x0 = 0, z0 = 0;
    std::vector<float> hazard, wall, goal, weight;
    std::vector<uint8_t> open;      // passable on the way
    std::vector<uint8_t> openGoal;  // passable on the last leg, into the goal
    // Steps down on a board with heights: from the last node before a drop's margin straight
    // over it to the first node clear of the cliff below, one way; sorted by where they
    // start, and the same sorted by where they end for searches run backwards.
    std::vector<std::pair<int, int>> drops, dropsBack;
    std::vector<uint8_t> dropFrom, dropTo;  // a node starts, or ends, a step down

    int size() const { return nx * nz; }
    Vector2 Pos(int i) const {
        return {x0 + (static_cast<float>(i % nx) + 0.5f) * kGrid,
                z0 + (static_cast<float>(i / nx) + 0.5f) * kGrid};
    }
    int Nearest(Vector2 q) const {
        const int ix = std::clamp(static_cast<int>(std::floor((q.x - x0) / kGrid)), 0, nx - 1);
        const int iz = std::clamp(static_cast<int>(std::floor((q.y - z0) / kGrid)), 0, nz - 1);
        return iz * nx + ix;
    }
};

float Weight(float hazard, float wall) {
    const float h = std::clamp((kHazardEasy - hazard) / (kHazardEasy - kHazardMin), 0.0f, 1.0f);
    const float w = std::clamp((kWallEasy - wall) / (kWallEasy - kWallMin), 0.0f, 1.0f);
    return 1.0f + kHazardRisk * h * h + kWallRisk * w * w;
}

// The steps down over the drops: straight across a side between two tiles where the far one
// is lower, from the node whose next one is in the drop's margin to the first open node past
// the cliff, over nodes closed by the cliff alone.
void AddDrops(const LevelData& level, Grid& g, const std::vector<uint8_t>& clearOfAllButCliffs) {
    constexpr int kDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    constexpr int kFarthest = 12;  // nodes: the two margins are well inside this
    g.dropFrom.assign(g.size(), 0);
    g.dropTo.assign(g.size(), 0);
    for (int i = 0; i < g.size(); ++i) {
        if (!g.open[i]) continue;
        const int ix = i % g.nx, iz = i / g.nx;
        const Cell from = level.CellAt(g.Pos(i).x, g.Pos(i).y);
        for (const auto& d : kDirs) {
            int jx = ix + d[0], jz = iz + d[1];
            if (jx < 0 || jz < 0 || jx >= g.nx || jz >= g.nz || g.open[jz * g.nx + jx]) continue;
            for (int k = 1; k <= kFarthest; ++k, jx += d[0], jz += d[1]) {
                if (jx < 0 || jz < 0 || jx >= g.nx || jz >= g.nz) break;
                const int j = jz * g.nx + jx;
                if (!clearOfAllButCliffs[j]) break;
                if (!g.open[j]) continue;
                const Cell to = level.CellAt(g.Pos(j).x, g.Pos(j).y);
                const bool oneSide = std::abs(to.col - from.col) + std::abs(to.row - from.row) == 1;
                if (oneSide && level.CanRoll(from, to) && !level.CanRoll(to, from)) {
                    g.drops.push_back({i, j});
                    g.dropFrom[i] = 1;
                    g.dropTo[j] = 1;
                }
                break;
            }
        }
    }
    g.dropsBack = g.drops;
    for (auto& e : g.dropsBack) std::swap(e.first, e.second);
    std::sort(g.drops.begin(), g.drops.end());
    std::sort(g.dropsBack.begin(), g.dropsBack.end());
}

Grid MakeGrid(const LevelData& level) {
    Grid g;
    g.nx = static_cast<int>(std::lround(level.width / kGrid));
    g.nz = static_cast<int>(std::lround(level.height / kGrid));
    g.x0 = -level.width * 0.5f;
    g.z0 = -level.height * 0.5f;
    const int n = g.size();
    g.hazard.resize(n);
    g.wall.resize(n);
    g.goal.resize(n);
    g.weight.resize(n);
    g.open.resize(n);
    g.openGoal.resize(n);
    const float goalZone = HoleReach() - 0.1f;
    // Cells a cannon can hit cost more: cover pays (a fixed cannon's line is only open to
    // the planner when there is no way round it).
    std::vector<uint8_t> sighted(level.tiles.size(), 0);
    for (const LevelMechanism& m : level.mechanisms) {
        if (m.kind != MechanismKind::Cannon) continue;
        for (int c = 0; c < static_cast<int>(sighted.size()); ++c)
            if (AutoPlan::Cannons::InSight(
                    level, m, Flat(level.CellCentre({c % level.width, c / level.width}))))
                sighted[c] = 1;
    }
    // Free of everything but the drops and cliffs of a board with heights.
    std::vector<uint8_t> clearOfAllButCliffs(level.hasHeights ? n : 0);
    for (int i = 0; i < n; ++i) {
        const Vector2 q = g.Pos(i);
        g.hazard[i] = FlatHazardClearance(level, q);
        g.wall[i] = FlatWallClearance(level, q);
        if (level.hasHeights) {
            clearOfAllButCliffs[i] = g.hazard[i] >= kHazardMin && g.wall[i] >= kWallMin;
            float drop = 0.0f, face = 0.0f;
            AutoPlan::Heights::CliffDistances(level, q, kReachCells, drop, face);
            g.hazard[i] = std::min(g.hazard[i], drop);
            g.wall[i] = std::min(g.wall[i], face);
        }
        g.goal[i] = GoalDistance(level, q);
        g.weight[i] = Weight(g.hazard[i], g.wall[i]);
        const Cell cell = CellOf(level, q);
        if (level.Inside(cell) && sighted[cell.row * level.width + cell.col])
            g.weight[i] += kCannonRisk;
        const bool free = g.hazard[i] >= kHazardMin && g.wall[i] >= kWallMin;
        g.open[i] = free && g.goal[i] >= HoleReach() + kGoalMargin;
        // Inside the goal's pull nothing else can catch the ball.
        g.openGoal[i] = (free || g.goal[i] < goalZone) && g.wall[i] >= kWallMin;
    }
    if (level.hasHeights) AddDrops(level, g, clearOfAllButCliffs);
    return g;
}

// The eight steps between neighbouring nodes: four straight, then four diagonal.
constexpr int kDx[] = {1, -1, 0, 0, 1, 1, -1, -1};
constexpr int kDz[] = {0, 0, 1, -1, 1, -1, 1, -1};
constexpr uint8_t kNoStep = 0xFF;
constexpr uint8_t kDropStep = 0xFE;  // reached over a step down (or up it, searching backwards)

// The cheapest ways from one source, one byte a node: the step each settled node was
// reached by. The costs live in the search's scratch and are read as each search ends.
struct Search {
    int source = -1;
    std::vector<uint8_t> step;
    std::unordered_map<int, int> dropFrom;  // nodes reached over a step: the node before it

    // The way from `node` back to the source (node first); node alone when it was not
    // reached.
    std::vector<int> WayBack(const Grid& g, int node) const {
        std::vector<int> way;
        if (node != source && step[node] == kNoStep) return {node};
        for (int i = node;;) {
            way.push_back(i);
            if (i == source) break;
            i = step[i] == kDropStep ? dropFrom.at(i) : i - (kDx[step[i]] + kDz[step[i]] * g.nx);
        }
        return way;
    }
};

// What searches reuse, so planning allocates the board's size once, not once a search.
struct Scratch {
    std::vector<float> dist;
    std::vector<uint8_t> wanted;
    std::vector<std::pair<float, int>> heap;
};

// Cheapest ways from `source`, 8 neighbours, cost = length times the mean of the two nodes'
// weights (so a way costs the same in both directions), and the steps down of a board with
// heights, which go one way only: `backwards` follows them against their way, for the ways
// to `source` rather than from it. Stops once every node of `targets` is settled; with no
// targets it settles everything reachable. The costs are left in scratch.dist.
Search Dijkstra(const Grid& g, int source, bool intoGoal, const std::vector<int>& targets,
                Scratch& scratch, bool backwards = false) {
    const std::vector<uint8_t>& open = intoGoal ? g.openGoal : g.open;
    Search s;
    s.source = source;
    s.step.assign(g.size(), kNoStep);
    std::vector<float>& dist = scratch.dist;
    dist.assign(g.size(), kInf);
    using Entry = std::pair<float, int>;
    std::vector<Entry>& heap = scratch.heap;
    heap.clear();
    const auto later = std::greater<>();
    dist[source] = 0.0f;
    heap.push_back({0.0f, source});
    const float diagonal = kGrid * std::sqrt(2.0f);
    std::vector<uint8_t>& wanted = scratch.wanted;
    wanted.assign(targets.empty() ? 0 : g.size(), 0);
    size_t left = 0;
    for (int t : targets) {
        if (t < 0 || wanted[t]) continue;
        wanted[t] = 1;
        ++left;
    }
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const auto [d, i] = heap.back();
        heap.pop_back();
        if (d > dist[i]) continue;
        if (!wanted.empty() && wanted[i]) {
            wanted[i] = 0;
            if (--left == 0) break;
        }
        const int ix = i % g.nx, iz = i / g.nx;
        for (int k = 0; k < 8; ++k) {
            const int jx = ix + kDx[k], jz = iz + kDz[k];
            if (jx < 0 || jz < 0 || jx >= g.nx || jz >= g.nz) continue;
            const int j = jz * g.nx + jx;
            if (!open[j]) continue;
            // A diagonal step may not cut the corner of a closed node.
            if (k >= 4 && (!open[iz * g.nx + jx] || !open[jz * g.nx + ix])) continue;
            const float step = (k < 4 ? kGrid : diagonal) * 0.5f * (g.weight[i] + g.weight[j]);
            if (d + step < dist[j]) {
                dist[j] = d + step;
                s.step[j] = static_cast<uint8_t>(k);
                heap.push_back({dist[j], j});
                std::push_heap(heap.begin(), heap.end(), later);
            }
        }
        const std::vector<uint8_t>& starts = backwards ? g.dropTo : g.dropFrom;
        if (starts.empty() || !starts[i]) continue;
        const auto& edges = backwards ? g.dropsBack : g.drops;
        for (auto e = std::lower_bound(edges.begin(), edges.end(), std::make_pair(i, -1));
             e != edges.end() && e->first == i; ++e) {
            const int j = e->second;
            if (!open[j]) continue;
            const float step = Len(g.Pos(j) - g.Pos(i)) * 0.5f * (g.weight[i] + g.weight[j]);
            if (d + step < dist[j]) {
                dist[j] = d + step;
                s.step[j] = kDropStep;
                s.dropFrom[j] = i;
                heap.push_back({dist[j], j});
                std::push_heap(heap.begin(), heap.end(), later);
            }
        }
    }
    return s;
}

// The passable node nearest to q (within `radius`), or -1.
int NearestOpen(const Grid& g, Vector2 q, float radius) {
    int best = -1;
    float bestD = kInf;
    const int r = static_cast<int>(std::ceil(radius / kGrid)) + 1;
    const int c = g.Nearest(q);
    const int cx = c % g.nx, cz = c / g.nx;
    for (int dz = -r; dz <= r; ++dz)
        for (int dx = -r; dx <= r; ++dx) {
            const int x = cx + dx, z = cz + dz;
            if (x < 0 || z < 0 || x >= g.nx || z >= g.nz) continue;
            const int i = z * g.nx + x;
            const float d = Len(g.Pos(i) - q);
            if (!g.open[i] || d > radius || d >= bestD) continue;
            best = i;
            bestD = d;
        }
    return best;
}

// Where to aim for an item: the safest passable node close to its centre.
int VisitNode(const Grid& g, Vector2 centre) {
    int best = -1;
    float bestScore = -kInf;
    // Leave room for steering off by a little and still pick the coin up.
    const float radius = std::min(kVisitRadius, CoinReach() - 0.2f);
    const int r = static_cast<int>(std::ceil(radius / kGrid)) + 1;
    const int c = g.Nearest(centre);
    const int cx = c % g.nx, cz = c / g.nx;
    for (int dz = -r; dz <= r; ++dz)
        for (int dx = -r; dx <= r; ++dx) {
            const int x = cx + dx, z = cz + dz;
            if (x < 0 || z < 0 || x >= g.nx || z >= g.nz) continue;
            const int i = z * g.nx + x;
            const float d = Len(g.Pos(i) - centre);
            if (!g.open[i] || d > radius) continue;
            const float score = std::min(g.hazard[i], kHazardEasy) - 0.5f * d;
            if (score > bestScore) {
                best = i;
                bestScore = score;
            }
        }
    return best;
}

// ---------------------------------------------------------------- smoothing

// Whether the ball may roll straight from a to b: every point keeps `clearance` from the
// hazards, clears the walls, and stays out of the goal unless this is the last leg.
bool StraightIsSafe(const LevelData& level, Vector2 a, Vector2 b, float clearance, bool intoGoal) {
    const float length = Len(b - a);
    const int steps = std::max(1, static_cast<int>(std::ceil(length / 0.05f)));
    for (int k = 0; k <= steps; ++k) {
        const Vector2 q = a + (b - a) * (static_cast<float>(k) / static_cast<float>(steps));
        const float goal = GoalDistance(level, q);
        if (intoGoal && goal < HoleReach() - 0.1f) continue;
        if (!intoGoal && goal < HoleReach() + kGoalMargin) return false;
        if (HazardClearance(level, q) < clearance) return false;
        if (WallClearance(level, q) < kWallMin) return false;
    }
    return AutoPlan::Heights::CanCross(level, a, b);
}

// Pulls a grid path straight where that keeps it as safe as the path it replaces.
std::vector<Vector2> Straighten(const LevelData& level, const Grid& g,
                                const std::vector<int>& nodes, bool intoGoal) {
    std::vector<Vector2> out;
    if (nodes.empty()) return out;
    out.push_back(g.Pos(nodes.front()));
    size_t i = 0;
    while (i + 1 < nodes.size()) {
        size_t best = i + 1;
        float lowest = g.hazard[nodes[i]];
        for (size_t j = i + 1; j < nodes.size(); ++j) {
            lowest = std::min(lowest, g.hazard[nodes[j]]);
            const float need = std::min(lowest, kHazardEasy) - 0.02f;
            if (StraightIsSafe(level, g.Pos(nodes[i]), g.Pos(nodes[j]), need, intoGoal)) {
                best = j;
            } else if (j > best + 8) {
                break;  // well past the last straight line that worked
            }
        }
        out.push_back(g.Pos(nodes[best]));
        i = best;
    }
    return out;
}

// ---------------------------------------------------------------- the speed profile

// The slope's pull along the route at each sample: positive where it speeds the ball on.
std::vector<float> PullsAlong(const LevelData& level, const std::vector<AutoRoute::Sample>& s) {
    std::vector<float> pull(s.size(), 0.0f);
    if (!level.hasHeights) return pull;
    for (size_t k = 0; k + 1 < s.size(); ++k) {
        const Vector2 d = s[k + 1].p - s[k].p;
        const float l = Len(d);
        if (l < 1e-5f) continue;
        const Vector2 a = AutoPlan::Heights::SlopePull(level, s[k].p);
        pull[k] = (a.x * d.x + a.y * d.y) / l;
    }
    return pull;
}

void ProfileSpeeds(const LevelData& level, AutoRoute& route, const std::vector<Vector2>& corners) {
    auto& s = route.samples;
    for (auto& x : s) {
        const float f =
            std::clamp((x.clearance - kHazardMin) / (kSpeedFastClearance - kHazardMin), 0.0f, 1.0f);
        x.speed = kSpeedMin + (kSpeedMax - kSpeedMin) * f;
    }
    // Turns: the sharper, the slower, around the corner.
    for (size_t k = 1; k + 1 < corners.size(); ++k) {
        const Vector2 a = corners[k] - corners[k - 1], b = corners[k + 1] - corners[k];
        const float la = Len(a), lb = Len(b);
        if (la < 1e-4f || lb < 1e-4f) continue;
        const float c = std::clamp((a.x * b.x + a.y * b.y) / (la * lb), -1.0f, 1.0f);
        const float limit = kSpeedMin + (kSpeedMax - kSpeedMin) * std::pow(std::max(c, 0.0f), 2.0f);
        for (auto& x : s)
            if (Len(x.p - corners[k]) < kCornerSpan) x.speed = std::min(x.speed, limit);
    }
    // The goal: arrive steady enough to drop in.
    for (auto& x : s)
        if (route.length - x.s < 0.6f) x.speed = std::min(x.speed, kGoalApproachSpeed);
    // Brake in time for every slow stretch; downhill the slope takes away from the braking,
    // and a steep one more than all of it.
    const std::vector<float> pull = PullsAlong(level, s);
    for (size_t k = s.size() - 1; k-- > 0;) {
        const float ds = s[k + 1].s - s[k].s;
        const float v2 = s[k + 1].speed * s[k + 1].speed + 2 * (kBrake - pull[k]) * ds;
        s[k].speed = std::min(s[k].speed, std::sqrt(std::max(v2, kCrawl * kCrawl)));
    }
    // A climb: fast enough at its foot to reach the top, with the run-up before it.
    float need = 0.0f;
    for (size_t k = s.size() - 1; k-- > 0;) {
        const float ds = s[k + 1].s - s[k].s;
        const float against = -pull[k];
        const float top = against > 0.0f ? std::max(need, kOverTheTop) : need;
        // Meeting the slope at its foot costs the part of the speed that goes into it.
        const bool foot = against <= 0.0f && k + 1 < pull.size() && -pull[k + 1] > 0.0f;
        need = std::sqrt(std::max(
                   0.0f, top * top + 2 * (against - (against > 0 ? kClimbPush : kRunUp)) * ds)) *
               (foot ? kFootLoss : 1.0f);
        if (need > 0.0f) s[k].speed = std::max(s[k].speed, std::min(need, kClimbMax));
    }
    // The time it takes, accelerating from rest.
    float v = 0.0f, t = 0.0f;
    for (size_t k = 1; k < s.size(); ++k) {
        const float ds = s[k].s - s[k - 1].s;
        const float next = std::min(s[k].speed, std::sqrt(v * v + 2 * kAccelerate * ds));
        t += ds / std::max(0.5f * (v + next), 0.05f);
        v = next;
    }
    route.plannedSeconds = t;
}

}  // namespace

// ---------------------------------------------------------------- planning

namespace {

// Holes, water and open space: the hazards of a flat board.
float FlatHazardClearance(const LevelData& level, Vector2 q) {
    // Beyond the map is open space.
    const float hw = level.width * 0.5f, hh = level.height * 0.5f;
    float best = std::min(std::min(q.x + hw, hw - q.x), std::min(q.y + hh, hh - q.y));
    if (best < 0.0f) {
        const float dx = std::max(std::fabs(q.x) - hw, 0.0f),
                    dz = std::max(std::fabs(q.y) - hh, 0.0f);
        return -Len(Vector2(dx, dz));
    }
    best = std::min(best, 3.0f);
    const Cell at = CellOf(level, q);
    for (int dr = -kReachCells; dr <= kReachCells; ++dr)
        for (int dc = -kReachCells; dc <= kReachCells; ++dc) {
            const Cell c{at.col + dc, at.row + dr};
            if (!level.Inside(c)) continue;
            const Vector2 centre = Flat(level.CellCentre(c));
            switch (level.At(c)) {
                case Tile::Empty:
                    best = std::min(best, SquareDistance(q, centre, 0.5f));
                    break;
                case Tile::Hole:
                    best = std::min(best, std::min(SquareDistance(q, centre, 0.5f),
                                                   Len(q - centre) - HoleReach()));
                    break;
                case Tile::Water:
                    best = std::min(best, SquareDistance(q, centre, kWaterHalf) - WaterReach());
                    break;
                default:
                    break;
            }
        }
    return best;
}

}  // namespace

float HazardClearance(const LevelData& level, Vector2 q) {
    float drop = 0.0f, face = 0.0f;
    AutoPlan::Heights::CliffDistances(level, q, kReachCells, drop, face);
    return std::min(FlatHazardClearance(level, q), drop);
}

AutoRoute PlanRoute(const LevelData& level) {
    return PlanRoute(level, (2 * level.totalCoins + 2) / 3);
}

AutoRoute PlanRoute(const LevelData& level, int required) {
    AutoRoute route;
    const Grid g = MakeGrid(level);

    // Points: the start, then every item with a safe spot to take it from.
    std::vector<Point> pts;
    Point start;
    start.node = NearestOpen(g, Flat(level.ballStartPosition), 0.6f);
    if (start.node < 0) {
        route.error = "the ball starts too close to a hazard";
        return route;
    }
    pts.push_back(std::move(start));
    for (size_t i = 0; i < level.items.size(); ++i) {
        const LevelItem& it = level.items[i];
        Point p;
        p.item = static_cast<int>(i);
        p.coin = it.kind == ItemKind::Coin;
        p.node = VisitNode(g, Flat(it.position));
        if (p.node >= 0) pts.push_back(std::move(p));  // else too close to a hazard to take
    }
    std::vector<int> nodes;
    for (const Point& p : pts) nodes.push_back(p.node);
    Scratch scratch;
    // Searched back from the goal: a step down leads there, never up it.
    const Search intoGoal =
        Dijkstra(g, g.Nearest(Flat(level.goalPosition)), true, nodes, scratch, true);
    std::vector<float> toGoalAll(pts.size());
    for (size_t a = 0; a < pts.size(); ++a) toGoalAll[a] = scratch.dist[pts[a].node];
    if (toGoalAll[0] == kInf) {
        route.error = "no safe way from the start to the goal";
        return route;
    }
    Search fromStart =
        Dijkstra(g, pts[0].node, false, std::vector<int>(nodes.begin() + 1, nodes.end()), scratch);
    std::vector<int> items;  // the points the ball can reach and leave for the goal
    for (size_t a = 1; a < pts.size(); ++a)
        if (scratch.dist[pts[a].node] < kInf && toGoalAll[a] < kInf)
            items.push_back(static_cast<int>(a));
    std::vector<float> fromStartAll(pts.size());
    for (size_t a = 0; a < pts.size(); ++a) fromStartAll[a] = scratch.dist[pts[a].node];

    // Too many items to order exactly: keep those least out of the way. Only the kept ones
    // are searched from, so planning needs memory for the board and a few searches, however
    // many coins the board holds.
    if (static_cast<int>(items.size()) > kMaxExactPoints) {
        std::stable_sort(items.begin(), items.end(), [&](int a, int b) {
            return fromStartAll[a] + toGoalAll[a] < fromStartAll[b] + toGoalAll[b];
        });
        items.resize(kMaxExactPoints);
        std::sort(items.begin(), items.end());
    }
    // From here on the points are the start and the kept items, in their first order.
    std::vector<Point> kept{pts[0]};
    std::vector<float> toGoal{toGoalAll[0]};
    for (int a : items) {
        kept.push_back(pts[a]);
        toGoal.push_back(toGoalAll[a]);
    }
    const int count = static_cast<int>(kept.size());
    std::vector<std::vector<float>> cost(count, std::vector<float>(count, kInf));
    std::vector<Search> searches(count);  // from each kept point to those after it
    searches[0] = std::move(fromStart);
    for (int b = 0; b < count; ++b) cost[0][b] = cost[b][0] = b ? fromStartAll[items[b - 1]] : 0;
    // Ways cost the same both ways, so each search only needs the points after its own; with
    // steps down, which go one way, each searches to all the others.
    const bool oneWay = !g.drops.empty();
    if (oneWay) {
        std::vector<int> all;
        for (int b = 1; b < count; ++b) all.push_back(kept[b].node);
        for (int b = 1; b < count; ++b) cost[b][0] = kInf;  // nothing leads back to the start
        for (int a = 1; a < count; ++a) {
            searches[a] = Dijkstra(g, kept[a].node, false, all, scratch);
            for (int b = 1; b < count; ++b) cost[a][b] = scratch.dist[kept[b].node];
        }
    }
    for (int a = 1; a + 1 < count && !oneWay; ++a) {
        std::vector<int> later;
        for (int b = a + 1; b < count; ++b) later.push_back(kept[b].node);
        searches[a] = Dijkstra(g, kept[a].node, false, later, scratch);
        for (int b = a + 1; b < count; ++b) cost[a][b] = cost[b][a] = scratch.dist[kept[b].node];
    }
    for (int a = 0; a < count; ++a) cost[a][a] = 0.0f;
    std::vector<int> order;
    for (int a = 1; a < count; ++a) order.push_back(a);

    Plan plan = order.empty() ? Evaluate({}, kept, cost, toGoal, 0)
                              : ChooseOrder(kept, cost, toGoal, 0, order, required);
    if (plan.value == -kInf) plan = ChooseGreedy(kept, cost, toGoal, 0, order);

    // The legs, straightened, joined into one path.
    std::vector<Vector2> corners;
    std::vector<size_t> visitCorner;  // corner index of each visit
    int at = 0;
    auto addLeg = [&](const std::vector<int>& nodes, bool goalLeg) {
        std::vector<Vector2> leg = Straighten(level, g, nodes, goalLeg);
        for (size_t k = corners.empty() ? 0 : 1; k < leg.size(); ++k) corners.push_back(leg[k]);
    };
    for (int k : plan.order) {
        // The search of the earlier point of the two holds the way between them.
        std::vector<int> leg;
        if (at < k || oneWay) {
            leg = searches[at].WayBack(g, kept[k].node);
            std::reverse(leg.begin(), leg.end());
        } else {
            leg = searches[k].WayBack(g, kept[at].node);
        }
        addLeg(leg, false);
        visitCorner.push_back(corners.size() - 1);
        at = k;
    }
    addLeg(intoGoal.WayBack(g, kept[at].node), true);
    corners.push_back(Flat(level.goalPosition));

    // Samples every kSpacing, each corner kept as a sample.
    std::vector<int> cornerSample(corners.size(), 0);
    route.samples.push_back({corners[0], 0.0f, 0.0f, HazardClearance(level, corners[0])});
    for (size_t k = 1; k < corners.size(); ++k) {
        const Vector2 a = corners[k - 1], b = corners[k];
        const float length = Len(b - a);
        const int steps = std::max(1, static_cast<int>(std::ceil(length / AutoRoute::kSpacing)));
        const float s0 = route.samples.back().s;
        for (int i = 1; i <= steps; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(steps);
            const Vector2 q = a + (b - a) * f;
            route.samples.push_back({q, s0 + length * f, 0.0f, HazardClearance(level, q)});
        }
        cornerSample[k] = static_cast<int>(route.samples.size()) - 1;
    }
    route.length = route.samples.back().s;
    for (size_t v = 0; v < plan.order.size(); ++v)
        route.visits.push_back({kept[plan.order[v]].item, cornerSample[visitCorner[v]]});
    ProfileSpeeds(level, route, corners);
    route.plannedCoins = plan.coins;
    route.plannedScore = plan.score;
    route.ok = true;
    return route;
}
