// The automated player's plan in legs: which button, plate, push or ride opens the way next,
// each leg a route from PlanRoute.
#include "tools/AutoPlanner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <set>
#include <string>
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

// One step of a plan: a leg rolled from a cell to a cell over the board as it stands then
// (planned once the whole order is known, so that it can take coins on the way), or a push
// or a ride ready made.
struct LegPlan {
    std::vector<Tile> tiles;
    Cell from, to;
    bool intoGoal = false;
    float holdSeconds = 0.0f;
    bool rolled = true;
    bool stepOff = false;  // off a switch just pressed: straight off, no detour over it again
    AutoRoute ready;
};

// What the planner knows at one point of the plan: how each mechanism stands, where the
// boxes and the ball are, and the legs so far.
struct PlanState {
    std::vector<bool> flipped, used, held, resting;
    std::vector<Cell> boxAt;
    std::vector<int> presses;   // turn gates: quarter turns so far
    std::vector<uint8_t> seen;  // cells reached in some leg
    bool goalLocked = false;
    Cell at;
    std::vector<LegPlan> legs;
};

// A thing to do next: press a button, push a box onto a plate, ride a platform.
struct Action {
    int mechanism = -1;
    int steps = 0;
    Cell cell;
    int box = -1, cover = kNoCover;
    AutoPlan::Push::BoxPlan push;
};

class LegPlanner {
public:
    LegPlanner(const LevelData& level, bool crossFire)
        : level_(level), crossFire_(crossFire), n_(static_cast<int>(level.mechanisms.size())) {}

    // The legs of the first order found, nearest action first, trying the next nearest where
    // that leads nowhere; false when none opens the way to the goal.
    bool Plan(std::vector<LegPlan>& out) {
        PlanState s;
        s.flipped.assign(n_, false);
        s.used.assign(n_, false);
        s.held.assign(n_, false);
        s.resting.assign(n_, false);
        s.presses.assign(n_, 0);
        s.boxAt.resize(n_);
        for (int i = 0; i < n_; ++i) s.boxAt[i] = level_.mechanisms[i].cell;
        s.seen.assign(level_.tiles.size(), 0);
        s.at = level_.ballStart;
        for (const LevelMechanism& m : level_.mechanisms)
            if (m.kind == MechanismKind::GoalLock) {
                s.goalLocked = true;
                lockGate_ = m.target;
            }
        return Search(std::move(s), 0, out);
    }

private:
    int Index(Cell c) const { return c.row * level_.width + c.col; }

    // What the planner sees as walls now: closed fences, cannons and their lines of fire,
    // trap tiles, turning gates, boxes, and switches already pressed (a second press would
    // switch the laser or barrier back on).
    std::vector<Tile> Walls(const PlanState& s) const {
        std::vector<Tile> tiles = level_.tiles;
        auto wall = [&](Cell c) {
            if (!(c == s.at)) tiles[Index(c)] = Tile::Wall;
        };
        for (int i = 0; i < n_; ++i) {
            const LevelMechanism& m = level_.mechanisms[i];
            if (Blocks(m, s.flipped[i]))
                for (Cell c : m.cells) wall(c);
            switch (m.kind) {
                case MechanismKind::Cannon:
                    wall(m.cell);
                    if (!m.aim && !crossFire_)
                        for (Cell c : LineOfFire(level_, m)) wall(c);
                    break;
                case MechanismKind::Box:
                    wall(s.boxAt[i]);
                    break;
                case MechanismKind::TurnGate:
                    for (Cell c : TurnBar(m, s.presses[i])) wall(c);
                    break;
                case MechanismKind::TrapTile:
                case MechanismKind::TurnButton:  // rolled over only to turn its gate
                case MechanismKind::LaserReset:  // it would switch the lasers back on
                    wall(m.cell);
                    break;
                default:
                    if (Toggles(m.kind) && s.used[i]) wall(m.cell);
                    break;
            }
        }
        return tiles;
    }

    void RollTo(PlanState& s, const std::vector<Tile>& tiles, Cell target, float holdSeconds = 0.0f,
                bool stepOff = false) const {
        LegPlan leg;
        leg.stepOff = stepOff;
        leg.tiles = tiles;
        leg.from = s.at;
        leg.to = target;
        leg.holdSeconds = holdSeconds;
        s.legs.push_back(std::move(leg));
        s.at = target;
    }

    // The actions that open something still needed, nearest first (the earlier mechanism
    // of two as near).
    std::vector<Action> Actions(PlanState& s, const std::vector<Tile>& tiles,
                                const std::vector<int>& dist) const {
        std::vector<Action> out;
        for (int i = 0; i < n_; ++i) {
            const LevelMechanism& m = level_.mechanisms[i];
            Action a;
            a.mechanism = i;
            a.cell = m.cell;
            bool useful = false;
            switch (m.kind) {
                case MechanismKind::GoalLock:
                    useful = s.goalLocked && !s.used[i] && m.target < 0;
                    break;
                case MechanismKind::LaserButton:
                case MechanismKind::LaserSlowButton:
                case MechanismKind::GateButton:
                case MechanismKind::BarrierSwitch:
                    useful =
                        !s.used[i] && (Blocks(level_.mechanisms[m.target], s.flipped[m.target]) ||
                                       (s.goalLocked && m.target == lockGate_ &&
                                        m.kind == MechanismKind::GateButton));
                    break;
                case MechanismKind::MoverButton:
                    useful = !s.used[i] && !s.flipped[m.target];
                    break;
                case MechanismKind::TurnButton: {
                    // Worth a press when the turned bar lets the ball onto floor it has not
                    // been on (so it never turns a gate back and forth for nothing).
                    ++s.presses[m.target];
                    const std::vector<int> turned = Steps(level_, Walls(s), s.at);
                    --s.presses[m.target];
                    for (size_t c = 0; c < turned.size() && !useful; ++c)
                        useful = turned[c] >= 0 && !s.seen[c];
                    break;
                }
                case MechanismKind::Plate:
                case MechanismKind::Plate4: {
                    if (s.held[i] || !Blocks(level_.mechanisms[m.target], s.flipped[m.target]))
                        break;
                    const int cover = m.kind == MechanismKind::Plate4
                                          ? BallCover(level_, s.held, s.resting, i)
                                          : kNoCover;
                    if (cover == kNoWay) break;
                    const Cell lastDir =
                        cover >= 0 ? Sub(m.cell, level_.mechanisms[cover].cell) : Cell{0, 0};
                    BoxChoice choice = BestBox(level_, tiles, s.boxAt, s.resting, s.at, i,
                                               cover >= 0 ? &lastDir : nullptr);
                    if (choice.box < 0) break;
                    a.steps = choice.steps;
                    a.box = choice.box;
                    a.cover = cover;
                    a.push = std::move(choice.plan);
                    out.push_back(std::move(a));
                    continue;
                }
                case MechanismKind::Platform: {
                    // Boarded at the end the ball can reach, for floor beyond the other.
                    const Cell nearSide{m.cell.col - m.dir.col, m.cell.row - m.dir.row};
                    const Cell farSide{m.to.col + m.dir.col, m.to.row + m.dir.row};
                    const bool fromFar = dist[Index(nearSide)] < 0;
                    a.cell = fromFar ? farSide : nearSide;
                    useful = (m.autoStart || s.flipped[i]) &&
                             dist[Index(fromFar ? nearSide : farSide)] < 0;
                    break;
                }
                default:
                    break;
            }
            if (!useful) continue;
            a.steps = m.kind == MechanismKind::TurnButton ? StepsOnto(level_, dist, a.cell)
                                                          : dist[Index(a.cell)];
            if (a.steps >= 0) out.push_back(std::move(a));
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const Action& a, const Action& b) { return a.steps < b.steps; });
        return out;
    }

    void Apply(PlanState& s, const Action& a) const {
        const LevelMechanism& m = level_.mechanisms[a.mechanism];
        if (a.box >= 0) {
            // Each run: roll behind the box, then push it along to the run's end.
            for (const AutoPlan::Push::Run& run : a.push.runs) {
                const Cell behind{run.from.col - run.dir.col, run.from.row - run.dir.row};
                if (!(behind == s.at)) RollTo(s, Walls(s), behind);
                LegPlan push;
                push.rolled = false;
                push.ready = PushLeg(level_, a.box, run);
                s.legs.push_back(std::move(push));
                s.boxAt[a.box] = run.to;
                s.at = {run.to.col - run.dir.col, run.to.row - run.dir.row};
            }
            s.resting[a.box] = true;
            s.held[a.mechanism] = true;
            if (a.cover >= 0) s.held[a.cover] = true;
            bool all = true;
            for (int k = 0; k < n_; ++k)
                if (level_.mechanisms[k].kind == m.kind && level_.mechanisms[k].target == m.target)
                    all = all && s.held[k];
            if (all) s.flipped[m.target] = true;
            return;
        }
        if (!(a.cell == s.at)) RollTo(s, Walls(s), a.cell);
        if (m.kind == MechanismKind::Platform) {
            // Wait at the platform's end, get on, ride, get off on the far side.
            LegPlan leg;
            leg.rolled = false;
            AutoRoute& ride = leg.ready;
            ride.ok = true;
            ride.ride = a.mechanism;
            const Cell farSide{m.to.col + m.dir.col, m.to.row + m.dir.row};
            const Cell landing =
                a.cell == farSide ? Cell{m.cell.col - m.dir.col, m.cell.row - m.dir.row} : farSide;
            for (Cell c : {a.cell, landing}) {
                AutoRoute::Sample sample;
                sample.p = Flat(level_.CellCentre(c));
                ride.samples.push_back(sample);
            }
            const float way = static_cast<float>(m.cells.size() - 1);
            ride.plannedSeconds = 2.0f * (way / std::max(m.speed, 0.1f) + m.pause) + 4.0f;
            s.legs.push_back(std::move(leg));
            s.at = landing;
            return;
        }
        if (m.kind == MechanismKind::TurnButton) {
            // One quarter turn; then off the button, clear of the bar's sweep, to stand
            // still until the turn is over (a press during a turn is lost).
            ++s.presses[m.target];
            const LevelMechanism& gate = level_.mechanisms[m.target];
            const std::vector<Tile> next = Walls(s);
            const std::vector<int> toGoal = Steps(level_, next, level_.goal);
            Cell off{-1, -1};
            int offScore = 0;
            for (Cell c : {Cell{s.at.col, s.at.row + 1}, Cell{s.at.col - 1, s.at.row},
                           Cell{s.at.col + 1, s.at.row}, Cell{s.at.col, s.at.row - 1}}) {
                if (!level_.Inside(c) || next[Index(c)] != Tile::Floor) continue;
                const bool swept =
                    std::abs(c.col - gate.cell.col) <= 1 && std::abs(c.row - gate.cell.row) <= 1;
                const int score =
                    (swept ? 1000 : 0) + (toGoal[Index(c)] >= 0 ? toGoal[Index(c)] : 500);
                if (off.col < 0 || score < offScore) {
                    off = c;
                    offScore = score;
                }
            }
            if (off.col >= 0) RollTo(s, next, off, gate.turnSeconds + 0.4f, true);
            return;
        }
        s.used[a.mechanism] = true;
        if (m.kind == MechanismKind::GoalLock)
            s.goalLocked = false;
        else
            s.flipped[m.target] = true;
        if (m.kind == MechanismKind::GateButton && m.target == lockGate_) s.goalLocked = false;
        if (Toggles(m.kind)) {
            // Step off a switch onto the free cell beside it nearest the goal, so that no
            // later leg rolls back over it (and switches it back).
            const std::vector<Tile> next = Walls(s);
            const std::vector<int> toGoal = Steps(level_, next, level_.goal);
            Cell off{-1, -1};
            for (Cell c : {Cell{s.at.col, s.at.row + 1}, Cell{s.at.col - 1, s.at.row},
                           Cell{s.at.col + 1, s.at.row}, Cell{s.at.col, s.at.row - 1}}) {
                if (!level_.Inside(c) || next[Index(c)] != Tile::Floor) continue;
                if (off.col < 0 ||
                    (toGoal[Index(c)] >= 0 &&
                     (toGoal[Index(off)] < 0 || toGoal[Index(c)] < toGoal[Index(off)])))
                    off = c;
            }
            if (off.col >= 0) RollTo(s, next, off, 0.0f, true);
        }
    }

    // How the mechanisms stand and which floor the ball can reach: two points of a plan
    // alike in this lead to the same places.
    std::string Key(const PlanState& s, const std::vector<int>& dist) const {
        std::string key;
        for (int i = 0; i < n_; ++i) {
            key += static_cast<char>('0' + s.flipped[i] + 2 * s.used[i] + 4 * s.held[i]);
            key += std::to_string(s.presses[i] % 4);
            if (level_.mechanisms[i].kind == MechanismKind::Box)
                key += "@" + std::to_string(Index(s.boxAt[i]));
        }
        key += s.goalLocked ? 'L' : 'U';
        for (size_t c = 0; c < dist.size(); ++c)
            if (dist[c] >= 0) return key + std::to_string(c);
        return key;
    }

    bool Search(PlanState s, int depth, std::vector<LegPlan>& out) {
        if (depth > 2 * n_ || ++nodes_ > kMaxNodes) return false;
        const std::vector<Tile> tiles = Walls(s);
        const std::vector<int> dist = Steps(level_, tiles, s.at);
        for (size_t c = 0; c < dist.size(); ++c)
            if (dist[c] >= 0) s.seen[c] = 1;
        if (!s.goalLocked && dist[Index(level_.goal)] >= 0) {
            LegPlan last;
            last.tiles = tiles;
            last.from = s.at;
            last.to = level_.goal;
            last.intoGoal = true;
            s.legs.push_back(std::move(last));
            out = std::move(s.legs);
            return true;
        }
        if (!visited_.insert(Key(s, dist)).second) return false;
        for (const Action& a : Actions(s, tiles, dist)) {
            PlanState next = s;
            Apply(next, a);
            if (Search(std::move(next), depth + 1, out)) return true;
        }
        return false;
    }

    static constexpr int kMaxNodes = 400;  // points of a plan looked at before giving up
    const LevelData& level_;
    const bool crossFire_;
    const int n_;
    int lockGate_ = -1;  // a goal lock that opens with this gate
    int nodes_ = 0;
    std::set<std::string> visited_;
};

// The route of a rolled leg, taking the items in `items` where they pay, and at least
// `required` of their coins when it can.
AutoRoute RollLeg(const LevelData& level, const LegPlan& plan, const std::vector<LevelItem>& items,
                  int required) {
    LevelData leg = level;
    leg.tiles = plan.tiles;
    leg.ballStart = plan.from;
    leg.ballStartPosition = level.CellCentre(plan.from);
    leg.items = items;
    if (!plan.intoGoal) {
        // The planner's goal moved onto the leg's end.
        leg.tiles[static_cast<size_t>(level.goal.row * level.width + level.goal.col)] = Tile::Wall;
        leg.tiles[static_cast<size_t>(plan.to.row * level.width + plan.to.col)] = Tile::Goal;
        leg.goal = plan.to;
        leg.goalPosition = level.CellCentre(plan.to);
    }
    AutoRoute route = PlanRoute(leg, required);
    route.holdSeconds = plan.holdSeconds;
    // Visits name the items of the whole level.
    for (AutoRoute::Visit& v : route.visits) {
        const LevelItem& it = items[v.item];
        for (size_t k = 0; k < level.items.size(); ++k)
            if (level.items[k].cell == it.cell) v.item = static_cast<int>(k);
    }
    return route;
}

// The legs of a plan as routes, each taking the items it is the last to reach where they pay,
// and enough coins that the later legs can still make up two thirds.
std::vector<AutoRoute> Routes(const LevelData& level, const std::vector<LegPlan>& plans) {
    const size_t count = plans.size();
    // The items each rolled leg can reach.
    std::vector<std::vector<bool>> reach(count, std::vector<bool>(level.items.size(), false));
    for (size_t k = 0; k < count; ++k) {
        if (!plans[k].rolled || plans[k].stepOff) continue;
        const std::vector<int> dist = Steps(level, plans[k].tiles, plans[k].from);
        for (size_t i = 0; i < level.items.size(); ++i) {
            const Cell c = level.items[i].cell;
            reach[k][i] = dist[static_cast<size_t>(c.row * level.width + c.col)] >= 0;
        }
    }
    const int required = (2 * level.totalCoins + 2) / 3;
    std::vector<bool> taken(level.items.size(), false);
    int coins = 0;
    std::vector<AutoRoute> out;
    for (size_t k = 0; k < count; ++k) {
        if (!plans[k].rolled) {
            out.push_back(plans[k].ready);
            continue;
        }
        // Each item is planned on the last leg that can reach it: the one that passes it on
        // the way to the goal when the way back is still open, else the last chance before
        // the ball leaves it behind.
        std::vector<LevelItem> items;
        int later = 0;  // coins a later leg plans
        for (size_t i = 0; i < level.items.size(); ++i) {
            if (taken[i] || !reach[k][i]) continue;
            bool laterToo = false;
            for (size_t j = k + 1; j < count && !laterToo; ++j) laterToo = reach[j][i];
            if (!laterToo)
                items.push_back(level.items[i]);
            else if (level.items[i].kind == ItemKind::Coin)
                ++later;
        }
        for (size_t i = 0; i < level.items.size(); ++i) {
            if (taken[i] || reach[k][i] || level.items[i].kind != ItemKind::Coin) continue;
            for (size_t j = k + 1; j < count; ++j)
                if (reach[j][i]) {
                    ++later;
                    break;
                }
        }
        const int need = plans[k].intoGoal ? required - coins : required - coins - later;
        AutoRoute route = RollLeg(level, plans[k], items, std::max(need, 0));
        for (const AutoRoute::Visit& v : route.visits) {
            taken[static_cast<size_t>(v.item)] = true;
            if (level.items[static_cast<size_t>(v.item)].kind == ItemKind::Coin) ++coins;
        }
        out.push_back(std::move(route));
    }
    return out;
}

std::vector<AutoRoute> PlanLegs(const LevelData& level, bool crossFire) {
    std::vector<LegPlan> plans;
    if (LegPlanner(level, crossFire).Plan(plans)) return Routes(level, plans);
    AutoRoute none;
    none.error = "no order of the level's buttons and platforms opens the way to the goal";
    return {none};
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
