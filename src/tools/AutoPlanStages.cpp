// The automated player's plan in legs: which button, plate, push or ride opens the way next,
// each leg a route from PlanRoute.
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

// Pushing a box: the ball's centre is this far behind the box's when they touch, and it
// pushes at about this speed.
constexpr float kPushReach = LevelConstants::kBoxSide * 0.5f + LevelConstants::kBallRadius;
constexpr float kPushSpeed = 0.45f;

bool Blocks(const LevelMechanism& m, bool flipped) {
    switch (m.kind) {
        case MechanismKind::Gate:
            return !flipped;
        case MechanismKind::Laser:
            // A timed fence is passed by waiting for its gap, not planned around.
            return m.onSeconds <= 0.0f && m.startsOn != flipped;
        case MechanismKind::Barrier:
            return m.startsOn != flipped;
        default:
            return false;
    }
}

bool Toggles(MechanismKind k) {
    return k == MechanismKind::LaserButton || k == MechanismKind::BarrierSwitch;
}

// Cells a fixed cannon fires over, up to the first wall or the board's edge.
std::vector<Cell> LineOfFire(const LevelData& level, const LevelMechanism& m) {
    std::vector<Cell> out;
    for (Cell c{m.cell.col + m.dir.col, m.cell.row + m.dir.row};
         level.Inside(c) && level.At(c) != Tile::Wall; c = {c.col + m.dir.col, c.row + m.dir.row})
        out.push_back(c);
    return out;
}

// Floor steps from `from` over cells that are not walls in `tiles`.
std::vector<int> Steps(const LevelData& level, const std::vector<Tile>& tiles, Cell from) {
    std::vector<int> dist(tiles.size(), -1);
    std::vector<Cell> queue{from};
    dist[from.row * level.width + from.col] = 0;
    for (size_t q = 0; q < queue.size(); ++q) {
        const Cell c = queue[q];
        for (Cell n : {Cell{c.col - 1, c.row}, Cell{c.col + 1, c.row}, Cell{c.col, c.row - 1},
                       Cell{c.col, c.row + 1}}) {
            if (!level.Inside(n)) continue;
            const int i = n.row * level.width + n.col;
            const Tile t = tiles[i];
            if (dist[i] >= 0 || (t != Tile::Floor && t != Tile::Goal)) continue;
            dist[i] = dist[c.row * level.width + c.col] + 1;
            queue.push_back(n);
        }
    }
    return dist;
}

Cell Sub(Cell a, Cell b) {
    return {a.col - b.col, a.row - b.row};
}

constexpr int kNoCover = -1;  // every plate of the group gets a box
constexpr int kNoWay = -2;    // too few boxes, whatever the order

// A four-plate group holds once all four are held together, and afterwards only the plate
// that completed it matters. So with one box too few the ball can hold a plate itself: the
// one it stands on as it pushes the last box onto the plate next to it. For a push onto
// `plate` now: which plate the ball must cover on the way (its index), kNoCover, or kNoWay.
int BallCover(const LevelData& level, const std::vector<bool>& held,
              const std::vector<bool>& resting, int plate) {
    const LevelMechanism& p = level.mechanisms[plate];
    std::vector<int> empty;
    int boxes = 0;
    for (int k = 0; k < static_cast<int>(level.mechanisms.size()); ++k) {
        const LevelMechanism& m = level.mechanisms[k];
        if (m.kind == MechanismKind::Plate4 && m.target == p.target && !held[k]) empty.push_back(k);
        if (m.kind == MechanismKind::Box && !resting[k]) ++boxes;
    }
    const int short_ = static_cast<int>(empty.size()) - boxes;
    if (short_ <= 0) return kNoCover;
    if (short_ > 1 || boxes == 0) return kNoWay;
    auto beside = [&](int a, int b) {
        const Cell d = Sub(level.mechanisms[a].cell, level.mechanisms[b].cell);
        return std::abs(d.col) + std::abs(d.row) == 1;
    };
    if (empty.size() == 2) {
        const int other = empty[0] == plate ? empty[1] : empty[0];
        return beside(plate, other) ? other : kNoWay;
    }
    // Not the last box yet: keep a pair of plates side by side for it.
    for (int a : empty)
        for (int b : empty)
            if (a != plate && b != plate && a < b && beside(a, b)) return kNoCover;
    return kNoWay;
}

// The cells a quarter-turn gate's bar covers after `presses` quarter turns: along the row at
// the start, along the column after one turn.
std::vector<Cell> TurnBar(const LevelMechanism& gate, int presses) {
    const Cell c = gate.cell;
    if (presses % 2 == 0) return {{c.col - 1, c.row}, c, {c.col + 1, c.row}};
    return {{c.col, c.row - 1}, c, {c.col, c.row + 1}};
}

// Steps onto a cell the planner keeps as a wall (a button pressed on purpose): from the
// nearest reached cell beside it. -1 when none is reached.
int StepsOnto(const LevelData& level, const std::vector<int>& dist, Cell c) {
    int best = -1;
    for (Cell n : {Cell{c.col - 1, c.row}, Cell{c.col + 1, c.row}, Cell{c.col, c.row - 1},
                   Cell{c.col, c.row + 1}}) {
        if (!level.Inside(n)) continue;
        const int d = dist[n.row * level.width + n.col];
        if (d >= 0 && (best < 0 || d + 1 < best)) best = d + 1;
    }
    return best;
}

// The box to push onto `plate` that needs the fewest steps, and how.
struct BoxChoice {
    int box = -1;
    int steps = 0;  // the ball's steps to the box and the cells the box is pushed
    AutoPlan::Push::BoxPlan plan;
};

BoxChoice BestBox(const LevelData& level, const std::vector<Tile>& tiles,
                  const std::vector<Cell>& boxAt, const std::vector<bool>& resting, Cell ball,
                  int plate, const Cell* lastDir) {
    const int cells = level.width * level.height;
    auto index = [&](Cell c) { return c.row * level.width + c.col; };
    // A box goes over plain floor and plates only: on a button or in a fence it would stay.
    std::vector<bool> walk(cells), slide(cells);
    for (int c = 0; c < cells; ++c) {
        walk[c] = tiles[c] == Tile::Floor;
        slide[c] = walk[c] && level.tiles[c] == Tile::Floor;
    }
    for (const LevelMechanism& m : level.mechanisms) {
        if (m.kind == MechanismKind::Plate || m.kind == MechanismKind::Plate4 ||
            m.kind == MechanismKind::Box)
            continue;
        slide[index(m.cell)] = false;
        for (Cell c : m.cells) slide[index(c)] = false;
    }
    BoxChoice best;
    const Cell target = level.mechanisms[plate].cell;
    for (int b = 0; b < static_cast<int>(level.mechanisms.size()); ++b) {
        if (level.mechanisms[b].kind != MechanismKind::Box || resting[b]) continue;
        std::vector<bool> free = walk;
        free[index(boxAt[b])] = level.tiles[index(boxAt[b])] == Tile::Floor;
        std::vector<bool> room = slide;
        room[index(boxAt[b])] = free[index(boxAt[b])];
        AutoPlan::Push::BoxPlan plan =
            AutoPlan::Push::PlanBox(level, free, room, ball, boxAt[b], target, 3, lastDir);
        if (!plan.ok) continue;
        int steps = plan.approach;
        for (const AutoPlan::Push::Run& r : plan.runs)
            steps += std::abs(r.to.col - r.from.col) + std::abs(r.to.row - r.from.row) + 2;
        if (best.box < 0 || steps < best.steps) best = {b, steps, std::move(plan)};
    }
    return best;
}

// The leg that pushes box `box` along `run`: the ball's way from behind the box to where it
// stands when the box's centre is on the run's end.
AutoRoute PushLeg(const LevelData& level, int box, const AutoPlan::Push::Run& run) {
    AutoRoute leg;
    leg.ok = true;
    leg.push = box;
    leg.pushTarget = Flat(level.CellCentre(run.to));
    leg.pushDir = Vector2(static_cast<float>(run.dir.col), static_cast<float>(run.dir.row));
    const Vector2 from = Flat(level.CellCentre(run.from)) - leg.pushDir;
    const Vector2 to = leg.pushTarget - leg.pushDir * kPushReach;
    const float length = AutoPlan::Length(to - from);
    const int steps = std::max(1, static_cast<int>(std::ceil(length / AutoRoute::kSpacing)));
    for (int i = 0; i <= steps; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        const Vector2 q = from + (to - from) * f;
        leg.samples.push_back({q, length * f, kPushSpeed, HazardClearance(level, q)});
    }
    leg.length = length;
    leg.plannedSeconds = length / kPushSpeed + 3.0f;
    return leg;
}

}  // namespace

namespace {

// The legs; with crossFire, the line a fixed cannon fires along is crossed between shots
// instead of kept off.
std::vector<AutoRoute> PlanLegs(const LevelData& level, bool crossFire) {
    std::vector<AutoRoute> stages;
    const int n = static_cast<int>(level.mechanisms.size());
    auto index = [&](Cell c) { return c.row * level.width + c.col; };
    std::vector<bool> flipped(static_cast<size_t>(n), false), used(static_cast<size_t>(n), false);
    bool goalLocked = false;
    int lockGate = -1;  // a lock that opens with this gate
    for (const LevelMechanism& m : level.mechanisms)
        if (m.kind == MechanismKind::GoalLock) {
            goalLocked = true;
            lockGate = m.target;
        }
    // Where each box stands now, and the plates a box holds down.
    std::vector<Cell> boxAt(static_cast<size_t>(n));
    std::vector<bool> held(static_cast<size_t>(n), false), resting(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i) boxAt[i] = level.mechanisms[i].cell;
    std::vector<int> presses(static_cast<size_t>(n), 0);  // turn gates: quarter turns so far
    std::vector<uint8_t> seen(level.tiles.size(), 0);     // cells reached in some leg
    Cell at = level.ballStart;
    // What the planner sees as walls now: closed fences, cannons and their lines of fire,
    // trap tiles, turning gates, boxes, and switches already pressed (a second press would
    // switch the laser or barrier back on).
    auto walls = [&]() {
        std::vector<Tile> tiles = level.tiles;
        auto wall = [&](Cell c) {
            if (!(c == at)) tiles[index(c)] = Tile::Wall;
        };
        for (int i = 0; i < n; ++i) {
            const LevelMechanism& m = level.mechanisms[i];
            if (Blocks(m, flipped[i]))
                for (Cell c : m.cells) wall(c);
            switch (m.kind) {
                case MechanismKind::Cannon:
                    wall(m.cell);
                    if (!m.aim && !crossFire)
                        for (Cell c : LineOfFire(level, m)) wall(c);
                    break;
                case MechanismKind::Box:
                    wall(boxAt[i]);
                    break;
                case MechanismKind::TurnGate:
                    for (Cell c : TurnBar(m, presses[i])) wall(c);
                    break;
                case MechanismKind::TrapTile:
                case MechanismKind::TurnButton:  // rolled over only to turn its gate
                case MechanismKind::LaserReset:  // it would switch the lasers back on
                    wall(m.cell);
                    break;
                default:
                    if (Toggles(m.kind) && used[i]) wall(m.cell);
                    break;
            }
        }
        return tiles;
    };
    // A leg that ends on a cell: the planner's goal moved there, no coins on the way.
    auto legTo = [&](const std::vector<Tile>& tiles, Cell target) {
        LevelData leg = level;
        leg.tiles = tiles;
        leg.tiles[index(level.goal)] = Tile::Wall;
        leg.tiles[index(target)] = Tile::Goal;
        leg.goal = target;
        leg.goalPosition = level.CellCentre(target);
        leg.ballStart = at;
        leg.ballStartPosition = level.CellCentre(at);
        leg.items.clear();
        AutoRoute route = PlanRoute(leg);
        route.visits.clear();
        return route;
    };
    for (int guard = 0; guard <= 2 * n; ++guard) {
        std::vector<Tile> tiles = walls();
        const std::vector<int> dist = Steps(level, tiles, at);
        for (size_t c = 0; c < dist.size(); ++c)
            if (dist[c] >= 0) seen[c] = 1;
        if (!goalLocked && dist[index(level.goal)] >= 0) {
            LevelData last = level;
            last.tiles = tiles;
            last.ballStart = at;
            last.ballStartPosition = level.CellCentre(at);
            stages.push_back(PlanRoute(last));
            return stages;
        }
        // The nearest thing to do that opens something still needed: a button, a box onto a
        // plate, or a ride on a moving platform to floor not reached yet.
        int best = -1, bestDist = 0, bestBox = -1, bestCover = kNoCover;
        Cell bestCell{};
        AutoPlan::Push::BoxPlan bestPush;
        for (int i = 0; i < n; ++i) {
            const LevelMechanism& m = level.mechanisms[i];
            Cell cell = m.cell;
            bool useful = false;
            switch (m.kind) {
                case MechanismKind::GoalLock:
                    useful = goalLocked && !used[i] && m.target < 0;
                    break;
                case MechanismKind::LaserButton:
                case MechanismKind::LaserSlowButton:
                case MechanismKind::GateButton:
                case MechanismKind::BarrierSwitch:
                    useful = !used[i] && (Blocks(level.mechanisms[m.target], flipped[m.target]) ||
                                          (goalLocked && m.target == lockGate &&
                                           m.kind == MechanismKind::GateButton));
                    break;
                case MechanismKind::MoverButton:
                    useful = !used[i] && !flipped[m.target];
                    break;
                case MechanismKind::TurnButton: {
                    // Worth a press when the turned bar lets the ball onto floor it has not
                    // been on (so it never turns a gate back and forth for nothing).
                    ++presses[m.target];
                    const std::vector<int> turned = Steps(level, walls(), at);
                    --presses[m.target];
                    for (size_t c = 0; c < turned.size() && !useful; ++c)
                        useful = turned[c] >= 0 && !seen[c];
                    break;
                }
                case MechanismKind::Plate:
                case MechanismKind::Plate4: {
                    if (held[i] || !Blocks(level.mechanisms[m.target], flipped[m.target])) break;
                    const int cover = m.kind == MechanismKind::Plate4
                                          ? BallCover(level, held, resting, i)
                                          : kNoCover;
                    if (cover == kNoWay) break;
                    const Cell lastDir =
                        cover >= 0 ? Sub(m.cell, level.mechanisms[cover].cell) : Cell{0, 0};
                    const BoxChoice choice = BestBox(level, tiles, boxAt, resting, at, i,
                                                     cover >= 0 ? &lastDir : nullptr);
                    if (choice.box >= 0 && (best < 0 || choice.steps < bestDist)) {
                        best = i;
                        bestDist = choice.steps;
                        bestBox = choice.box;
                        bestPush = choice.plan;
                        bestCover = cover;
                    }
                    break;
                }
                case MechanismKind::Platform: {
                    const Cell landing{m.to.col + m.dir.col, m.to.row + m.dir.row};
                    cell = {m.cell.col - m.dir.col, m.cell.row - m.dir.row};
                    useful = (m.autoStart || flipped[i]) && dist[index(landing)] < 0;
                    break;
                }
                default:
                    break;
            }
            int d = dist[index(cell)];
            if (m.kind == MechanismKind::TurnButton) d = StepsOnto(level, dist, cell);
            if (useful && d >= 0 && (best < 0 || d < bestDist)) {
                best = i;
                bestDist = d;
                bestCell = cell;
                bestBox = -1;  // a nearer button beats a box push found earlier
            }
        }
        if (best < 0) break;
        const LevelMechanism& m = level.mechanisms[best];
        if (bestBox >= 0) {
            // Each run: roll behind the box, then push it along to the run's end.
            for (const AutoPlan::Push::Run& run : bestPush.runs) {
                const Cell behind{run.from.col - run.dir.col, run.from.row - run.dir.row};
                if (!(behind == at)) stages.push_back(legTo(walls(), behind));
                stages.push_back(PushLeg(level, bestBox, run));
                boxAt[bestBox] = run.to;
                at = {run.to.col - run.dir.col, run.to.row - run.dir.row};
            }
            resting[bestBox] = true;
            held[best] = true;
            if (bestCover >= 0) held[bestCover] = true;
            bool all = true;
            for (int k = 0; k < n; ++k)
                if (level.mechanisms[k].kind == m.kind && level.mechanisms[k].target == m.target)
                    all = all && held[k];
            if (all) flipped[m.target] = true;
            continue;
        }
        if (!(bestCell == at)) stages.push_back(legTo(tiles, bestCell));
        if (m.kind == MechanismKind::Platform) {
            // Wait at the platform's end, get on, ride, get off on the far side.
            AutoRoute ride;
            ride.ok = true;
            ride.ride = best;
            const Cell landing{m.to.col + m.dir.col, m.to.row + m.dir.row};
            for (Cell c : {bestCell, landing}) {
                AutoRoute::Sample sample;
                sample.p = Flat(level.CellCentre(c));
                ride.samples.push_back(sample);
            }
            const float way = static_cast<float>(m.cells.size() - 1);
            ride.plannedSeconds = 2.0f * (way / std::max(m.speed, 0.1f) + m.pause) + 4.0f;
            stages.push_back(std::move(ride));
            at = landing;
            continue;
        }
        if (m.kind == MechanismKind::TurnButton) {
            // One quarter turn; then off the button, clear of the bar's sweep, to stand
            // still until the turn is over (a press during a turn is lost).
            ++presses[m.target];
            at = bestCell;
            const LevelMechanism& gate = level.mechanisms[m.target];
            const std::vector<Tile> next = walls();
            const std::vector<int> toGoal = Steps(level, next, level.goal);
            Cell off{-1, -1};
            int offScore = 0;
            for (Cell c : {Cell{at.col, at.row + 1}, Cell{at.col - 1, at.row},
                           Cell{at.col + 1, at.row}, Cell{at.col, at.row - 1}}) {
                if (!level.Inside(c) || next[index(c)] != Tile::Floor) continue;
                const bool swept =
                    std::abs(c.col - gate.cell.col) <= 1 && std::abs(c.row - gate.cell.row) <= 1;
                const int score =
                    (swept ? 1000 : 0) + (toGoal[index(c)] >= 0 ? toGoal[index(c)] : 500);
                if (off.col < 0 || score < offScore) {
                    off = c;
                    offScore = score;
                }
            }
            if (off.col >= 0) {
                AutoRoute step = legTo(next, off);
                step.holdSeconds = gate.turnSeconds + 0.4f;
                stages.push_back(std::move(step));
                at = off;
            }
            continue;
        }
        used[best] = true;
        if (m.kind == MechanismKind::GoalLock)
            goalLocked = false;
        else
            flipped[m.target] = true;
        if (m.kind == MechanismKind::GateButton && m.target == lockGate) goalLocked = false;
        at = bestCell;
        if (Toggles(m.kind)) {
            // Step off a switch onto the free cell beside it nearest the goal, so that no
            // later leg rolls back over it (and switches it back).
            const std::vector<Tile> next = walls();
            const std::vector<int> toGoal = Steps(level, next, level.goal);
            Cell off{-1, -1};
            for (Cell c : {Cell{at.col, at.row + 1}, Cell{at.col - 1, at.row},
                           Cell{at.col + 1, at.row}, Cell{at.col, at.row - 1}}) {
                if (!level.Inside(c) || next[index(c)] != Tile::Floor) continue;
                if (off.col < 0 ||
                    (toGoal[index(c)] >= 0 &&
                     (toGoal[index(off)] < 0 || toGoal[index(c)] < toGoal[index(off)])))
                    off = c;
            }
            if (off.col >= 0) {
                stages.push_back(legTo(next, off));
                at = off;
            }
        }
    }
    AutoRoute none;
    none.error = "no order of the level's buttons and platforms opens the way to the goal";
    stages.push_back(none);
    return stages;
}

}  // namespace

std::vector<AutoRoute> PlanStages(const LevelData& level) {
    if (level.mechanisms.empty()) return {PlanRoute(level)};
    std::vector<AutoRoute> legs = PlanLegs(level, false);
    if (legs.back().ok) return legs;
    // No way round a fixed cannon's line of fire: cross it between shots.
    for (const LevelMechanism& m : level.mechanisms)
        if (m.kind == MechanismKind::Cannon && !m.aim) {
            std::vector<AutoRoute> crossing = PlanLegs(level, true);
            if (crossing.back().ok) return crossing;
            break;
        }
    return legs;
}
