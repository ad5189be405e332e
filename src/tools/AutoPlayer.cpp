#include "tools/AutoPlayer.h"

#include "tools/AutoPlanCannons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ball/PlayerController.h"
#include "level/CannonMount.h"
#include "level/FallInHole.h"
#include "level/LevelConstants.h"
#include "mechanisms/CannonBullet.h"
#include "mechanisms/MovingPlatform.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/RigidBody.h"
#include "scenes/LevelScene.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"
#include "tools/AutoPlanHeights.h"

using namespace vx;
using AutoPlan::Flat;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

constexpr float kMaxTilt = 0.25f;
constexpr float kVelocityGain = 4.0f;  // per second: how hard a speed error is corrected
constexpr float kLookBase = 0.3f;
constexpr float kLookPerSpeed = 0.3f;  // lookahead grows with speed (seconds)
constexpr float kReachedVisit = 0.2f;  // a visit whose item would not go counts as done here
constexpr float kRunUpBoost = 1.5f;    // wanted speed on a run-up, beyond the planned one
constexpr float kRetreat = 1.5f;       // how far back it rolls for another run-up
// Timed fences: the ball touches a beam (0.14 thick) this close to its line; it waits this far
// before that, decides this much further back than it needs to stop, and passes fences with
// less room than this between them in one go. The margins on the crossing's timing: early,
// and late by a share of the time it takes to get there and a fixed part.
constexpr float kBeamReach = 0.07f + LevelConstants::kBallRadius + 0.05f;
constexpr float kHoldBefore = 0.3f;
constexpr float kDecideBefore = 0.25f;
constexpr float kRoomBetween = 0.9f;
constexpr float kBeamEarly = 0.1f;
constexpr float kBeamLate = 0.05f;
constexpr float kBeamLateFixed = 0.1f;
constexpr float kCrossSpeed = 1.0f;  // the least speed through a gap
// Platforms: the ball gets on at this speed; it must not reach the floor's edge before the
// deck is there (less this), and must be this far from the deck's centre (well on it) before
// it leaves again, with these margins in seconds. Riding, it edges this far forward on the
// deck over the last seconds before the far end, and gets off at once: the deck's ride zone
// reaches this far from its centre.
constexpr float kBoardSpeed = 1.2f;
constexpr float kGapMargin = 0.03f;
constexpr float kDeckDeep = 0.25f;
constexpr float kGapEarly = 0.02f;
constexpr float kDeckLate = 0.1f;
constexpr float kLead = 0.3f;
constexpr double kLeadSeconds = 0.4;
constexpr float kRideZone = 0.45f + LevelConstants::kBallRadius + 0.05f;

float Len(Vector2 v) {
    return AutoPlan::Length(v);
}
// A world position back to the level's x and z.
Vector2 LevelFromWorld(const Vector3& w) {
    return Flat(LevelScene::FromWorld(w));
}

}  // namespace

AutoPlayer::AutoPlayer() {
    ExposeField("finished", finished);
    ExposeField("cleared", cleared);
    ExposeField("falls", falls);
    ExposeField("holeTouches", holeTouches);
    ExposeField("coinsTaken", coinsTaken);
    ExposeField("outcome", outcome);
    ExposeField("maxTrackingError", maxTrackingError);
}

void AutoPlayer::Start() {
    Input::FeedDeviceType(DeviceType::Handheld);
    Input::FeedAcceleration(Vector3(0.0f, 0.0f, -1.0f));
    if (!controller || !level) {
        Finish("no level", false);
        return;
    }
    ball_ = controller->sceneObject();
    // How hard a tilt pushes, as a player learns by feel: the tilt control adds
    // d * speed * step as a force each step, and a rolling ball turns 2/7 of it into spin.
    const auto* pc = ball_->GetComponent<PlayerController>();
    const RigidBody* rb = controller->rb.get();
    if (pc && rb && pc->speed > 0.0f && rb->mass > 0.0f)
        accelPerG_ = pc->speed * Time::fixedDeltaTime / rb->mass * (5.0f / 7.0f);
    items.resize(level->items.size());
    // Items not handed over (a scenario's autoplay): the coin or power-up the board shows on
    // each item's cell.
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]) continue;
        const LevelItem& it = level->items[i];
        const auto tag = it.kind == ItemKind::Coin ? Tags::Moneda : Tags::Powerup2x;
        for (SceneObject* o : SceneObject::FindGameObjectsWithTag(tag))
            if (!o->IsDestroying() &&
                Len(LevelFromWorld(o->transform()->position()) - Flat(it.position)) < 0.3f)
                items[i] = o;
    }
    coinsAtStart_ = CoinsLeft();
    // The boxes as the board shows them, each matched to the box of the level it stands on.
    boxes_.assign(level->mechanisms.size(), {});
    std::vector<SceneObject*> crates;
    for (SceneObject* o : SceneObject::FindGameObjectsWithTag(Tags::Wood))
        if (o->name() == "Box") crates.push_back(o);
    for (size_t i = 0; i < level->mechanisms.size(); ++i) {
        if (level->mechanisms[i].kind != MechanismKind::Box) continue;
        float nearest = kInf;
        for (SceneObject* o : crates) {
            const float d = Len(LevelFromWorld(o->transform()->position()) -
                                Flat(level->mechanisms[i].position));
            if (d < nearest) {
                nearest = d;
                boxes_[i] = o;
            }
        }
    }
    stages_ = PlanStages(*level);
    for (const AutoRoute& leg : stages_)
        if (!leg.ok) route_ = leg;
    if (route_.error.empty()) route_ = stages_.front();
    if (!route_.ok) {
        Log::Warning("AutoPlayer: " + route_.error);
        Finish("no route", false);
        return;
    }
    BeginLeg();
}

void AutoPlayer::BeginLeg() {
    progress_ = 0;
    nextVisit_ = 0;
    passing_ = -1;
    briskUntil_ = -1;
    passingSight_ = -1;
    coverFor_ = -1;
    arrived_ = -1.0f;
    sights_.clear();
    ridePhase_ = 0;
    pushPhase_ = 0;
    crossings_.clear();
    platform_.reset();
    if (route_.ride >= 0) {
        platform_ = SceneObject::Find("Platform_" + level->mechanisms[route_.ride].id);
        return;
    }
    if (route_.push >= 0) return;
    // Where the route is in a cannon's sight (a fixed one's line, when it must be crossed).
    for (int i = 0; i < static_cast<int>(level->mechanisms.size()); ++i) {
        const LevelMechanism& m = level->mechanisms[i];
        if (m.kind != MechanismKind::Cannon) continue;
        Crossing c{i, -1, -1};
        for (int k = 0; k < static_cast<int>(route_.samples.size()); ++k) {
            if (AutoPlan::Cannons::InSight(*level, m, route_.samples[k].p)) {
                if (c.first < 0) c.first = k;
                c.last = k;
            } else if (c.first >= 0) {
                sights_.push_back(c);
                c = Crossing{i, -1, -1};
            }
        }
        if (c.first >= 0) sights_.push_back(c);
    }
    // Where the route passes through a timed fence's beams (with the ball's radius).
    for (int i = 0; i < static_cast<int>(level->mechanisms.size()); ++i) {
        const LevelMechanism& m = level->mechanisms[i];
        if (m.kind != MechanismKind::Laser || m.onSeconds <= 0.0f) continue;
        Crossing c{i, -1, -1};
        for (int k = 0; k < static_cast<int>(route_.samples.size()); ++k) {
            const Vector2 q = route_.samples[k].p;
            bool inside = false;
            for (Cell cell : m.cells) {
                const Vector2 centre = Flat(level->CellCentre(cell));
                const bool alongCols = m.cell.row == m.to.row;
                const float across =
                    alongCols ? std::fabs(q.y - centre.y) : std::fabs(q.x - centre.x);
                const float along =
                    alongCols ? std::fabs(q.x - centre.x) : std::fabs(q.y - centre.y);
                inside = inside || (across < kBeamReach && along <= 0.5f);
            }
            if (inside) {
                if (c.first < 0) c.first = k;
                c.last = k;
            } else if (c.first >= 0) {
                crossings_.push_back(c);
                c = Crossing{i, -1, -1};
            }
        }
        if (c.first >= 0) crossings_.push_back(c);
    }
    // In the order the route meets them.
    std::sort(crossings_.begin(), crossings_.end(),
              [](const Crossing& a, const Crossing& b) { return a.first < b.first; });
    if (trace)
        for (const AutoRoute::Visit& v : route_.visits)
            std::fprintf(stderr, "leg %zu visits item %d (%d,%d) at sample %d (%.2f, %.2f)\n",
                         stage_, v.item, level->items[v.item].cell.col,
                         level->items[v.item].cell.row, v.sample,
                         static_cast<double>(route_.samples[v.sample].p.x),
                         static_cast<double>(route_.samples[v.sample].p.y));
    if (trace)
        for (const Crossing& c : crossings_)
            std::fprintf(stderr, "fence %s crossed from s %.2f to %.2f (samples %d to %d)\n",
                         level->mechanisms[c.laser].id.c_str(),
                         static_cast<double>(route_.samples[c.first].s),
                         static_cast<double>(route_.samples[c.last].s), c.first, c.last);
}

std::vector<float> AutoPlayer::TimesTo(const std::vector<float>& marks, float speed,
                                       int briskUntil) const {
    // The velocity controller of Steer along the route, from the speed the ball rolls at:
    // what it will do, not what the route asks.
    const auto& s = route_.samples;
    const float most = kMaxTilt * accelPerG_;
    std::vector<float> times;
    float x = 0.0f, v = speed, t = 0.0f;
    int k = progress_;
    const float s0 = s[progress_].s;
    constexpr float dt = 1.0f / 60.0f;
    while (times.size() < marks.size() && t < 8.0f) {
        while (k + 1 < static_cast<int>(s.size()) && s[k + 1].s - s0 <= x) ++k;
        const float want = k <= briskUntil ? std::max(s[k].speed, kCrossSpeed) : s[k].speed;
        const float a = std::clamp((want - v) * kVelocityGain, -most, most);
        v = std::max(v + a * dt, 0.0f);
        x += v * dt;
        t += dt;
        while (times.size() < marks.size() && x >= marks[times.size()]) times.push_back(t);
    }
    while (times.size() < marks.size()) times.push_back(kInf);
    return times;
}

bool AutoPlayer::CrossingFits(int first, int last, float speed) const {
    const auto& s = route_.samples;
    std::vector<float> marks;
    for (int i = first; i <= last; ++i)
        for (int k : {crossings_[i].first, crossings_[i].last})
            marks.push_back(std::max(s[k].s - s[progress_].s, 0.0f));
    const std::vector<float> times = TimesTo(marks, speed, crossings_[last].last);
    for (int i = first; i <= last; ++i) {
        const LevelMechanism& m = level->mechanisms[crossings_[i].laser];
        // What a player sees: the fence's light and how long it has been out.
        SceneObject* fence = SceneObject::Find("LaserPlatform_" + m.id);
        const Animator* anim = fence ? fence->GetComponent<Animator>() : nullptr;
        if (!anim) return false;
        const float cycle = m.onSeconds + m.offSeconds;
        const float phase = std::fmod(anim->normalizedTime(), 1.0f) * cycle;
        // The ball may be a little late, the more so the further it has to go.
        const float in = times[2 * (i - first)], out = times[2 * (i - first) + 1];
        if (out == kInf) return false;
        const float from = in - kBeamEarly, to = out * (1.0f + kBeamLate) + kBeamLateFixed;
        for (float t = from; t <= to + 1e-4f; t += 0.02f) {
            const float at = std::fmod(std::fmod(phase + t, cycle) + cycle, cycle);
            if (at < m.onSeconds) return false;
        }
    }
    return true;
}

int AutoPlayer::LaserHold(float speed) {
    const auto& s = route_.samples;
    const int n = static_cast<int>(crossings_.size());
    for (int i = 0; i < n; ++i) {
        const Crossing& c = crossings_[i];
        if (progress_ > c.last) continue;  // behind the ball
        // Fences with no room to stop between them are passed in one go.
        int chain = i;
        while (chain + 1 < n &&
               s[crossings_[chain + 1].first].s - s[crossings_[chain].last].s < kRoomBetween)
            ++chain;
        int hold = c.first;
        while (hold > 0 && s[c.first].s - s[hold].s < kHoldBefore) --hold;
        const float toHold = s[hold].s - s[progress_].s;
        const float stopping = speed * speed / (2.0f * AutoRoute::kBrake);
        if (i <= passing_) {
            // Let through; but when it would no longer make it and can still stop, it waits.
            if (toHold <= stopping || CrossingFits(i, chain, speed)) return -1;
            passing_ = i - 1;
            briskUntil_ = -1;
            return hold;
        }
        // Decide only near the fence, where the ball's speed says when it gets there; from
        // further away, roll on towards the spot where it would wait.
        if (toHold > stopping + kDecideBefore) return hold;
        if (progress_ <= hold && CrossingFits(i, chain, speed)) {
            passing_ = chain;
            briskUntil_ = crossings_[chain].last;
            return -1;
        }
        return hold;
    }
    return -1;
}

void AutoPlayer::NextLeg() {
    if (stage_ + 1 >= stages_.size()) return;
    route_ = stages_[++stage_];
    BeginLeg();
}

void AutoPlayer::WatchShots() {
    if (lastShot_.size() != level->mechanisms.size())
        lastShot_.assign(level->mechanisms.size(), -1.0f);
    const float now = controller->playedSeconds;
    for (const CannonBullet* shot : SceneObject::FindObjectsOfType<CannonBullet>()) {
        if (shot->hit) continue;
        const Vector2 at = LevelFromWorld(shot->transform()->position());
        for (size_t i = 0; i < level->mechanisms.size(); ++i) {
            const LevelMechanism& m = level->mechanisms[i];
            if (m.kind != MechanismKind::Cannon) continue;
            // Just out of this cannon's mouth: when it left, by how far it has come.
            const float from =
                Len(at - Flat(CannonPivot(*level, m))) - LevelConstants::kCannonMuzzle;
            if (from > 0.6f) continue;
            const float fired =
                now - std::max(from, 0.0f) / std::max(AutoPlan::Cannons::ShotSpeed(m), 0.1f);
            lastShot_[i] = std::max(lastShot_[i], fired);
        }
    }
}

int AutoPlayer::CannonHold() {
    const auto& s = route_.samples;
    for (int i = 0; i < static_cast<int>(sights_.size()); ++i) {
        const Crossing& c = sights_[i];
        if (progress_ > c.last) continue;
        if (i == passingSight_ || progress_ >= c.first) return -1;  // going, or no cover before
        // Decide in cover, with the shots of that moment.
        int hold = c.first;
        while (hold > 0 && s[c.first].s - s[hold].s < 0.35f) --hold;
        if (s[hold].s - s[progress_].s > 0.3f) return hold;
        const LevelMechanism& m = level->mechanisms[c.laser];
        const float now = controller->playedSeconds;
        // From a stop to beyond the sight, at the route's speeds.
        float needed = 0.8f;
        for (int k = std::max(c.first, 1); k <= c.last; ++k)
            needed += (s[k].s - s[k - 1].s) / std::max(s[k].speed, 0.3f);
        // A shot fired at the ball in cover is still flying for this long: let it land first.
        float reach = 0.0f;
        for (int k = c.first; k <= c.last; ++k)
            reach = std::max(reach, Len(s[k].p - Flat(CannonPivot(*level, m))));
        const float flight = reach / std::max(AutoPlan::Cannons::ShotSpeed(m), 0.1f);
        bool go;
        if (coverFor_ != i) {
            coverFor_ = i;
            coverSince_ = now;
        }
        if (lastShot_[c.laser] < 0.0f) {
            go = m.delay - now > needed + 0.3f;  // before the first shot
        } else {
            const float since = now - lastShot_[c.laser];
            if (flight + 0.4f < m.rate) {
                // Out of sight before the next shot; or, when the gap between shots is too
                // short for that (also when it closes as the ball waits), at once after one
                // has landed.
                go = since >= flight && (since + needed + 0.3f < m.rate || since < flight + 0.4f);
            } else {
                // Far off there is always a shot in the air: once those fired before the ball
                // stood in cover have landed, the rest only hit the cover; go after a shot.
                go = now - coverSince_ >= flight && since < 0.5f;
            }
        }
        if (go) {
            passingSight_ = i;
            return -1;
        }
        return hold;
    }
    return -1;
}

bool AutoPlayer::ClimbsAfter(int sample) const {
    if (!level->hasHeights) return false;
    const auto& s = route_.samples;
    for (int k = sample; k + 1 < static_cast<int>(s.size()) && s[k].s - s[sample].s < 1.5f; ++k) {
        const Vector2 d = s[k + 1].p - s[k].p;
        if (Len(d) > 1e-5f && AutoPlan::Heights::Grade(*level, s[k].p, d / Len(d)) > 0.05f)
            return true;
    }
    return false;
}

int AutoPlayer::CoinsLeft() const {
    int n = 0;
    if (!level) return n;
    for (size_t i = 0; i < items.size() && i < level->items.size(); ++i)
        if (level->items[i].kind == ItemKind::Coin && items[i] && !items[i]->IsDestroying()) ++n;
    return n;
}

void AutoPlayer::Finish(const char* how, bool wasCleared) {
    if (finished) return;
    finished = true;
    cleared = wasCleared;
    outcome = how;
    coinsTaken = coinsAtStart_ - CoinsLeft();
    Input::FeedAcceleration(Vector3(0.0f, 0.0f, -1.0f));
}

void AutoPlayer::Update() {
    if (finished) return;
    FallInHole* fih = controller.get();
    if (!fih || !ball_) {
        Finish("no level", false);
        return;
    }
    if (fih->tocoMeta) {
        Finish("cleared", true);
        return;
    }
    if (fih->restart || fih->tocoSuelo) {
        falls += 1;
        Finish("fell", false);
        return;
    }
    const bool pulled = fih->tocoHoyo;
    if (pulled && !wasPulled_ &&
        Len(LevelFromWorld(ball_->transform()->position()) - Flat(level->goalPosition)) > 1.0f)
        holeTouches += 1;
    wasPulled_ = pulled;
    coinsTaken = coinsAtStart_ - CoinsLeft();
    if (fih->countIn || fih->gameIsPaused) {
        Input::FeedAcceleration(Vector3(0.0f, 0.0f, -1.0f));
        return;
    }
    // Stuck against something: a person would give up long after the planned time.
    float planned = 0.0f;
    for (const AutoRoute& leg : stages_) planned += leg.plannedSeconds;
    if (fih->playedSeconds > 3.0f * planned + 20.0f) {
        Finish("stuck", false);
        return;
    }
    WatchShots();
    RigidBody* rb = fih->rb.get();
    const Vector2 p = LevelFromWorld(ball_->transform()->position());
    const Vector2 v = rb ? LevelFromWorld(rb->velocity()) : Vector2(0.0f);
    slopePull_ = AutoPlan::Heights::SlopePull(*level, p);
    Steer(p, v);
}

void AutoPlayer::Steer(const Vector2& p, const Vector2& v) {
    // A leg to a button ends once the ball is on it; the next leg starts from there.
    if (stage_ + 1 < stages_.size() && route_.ride < 0 && route_.push < 0 &&
        !route_.samples.empty() && progress_ + 3 >= static_cast<int>(route_.samples.size()) &&
        Len(p - route_.samples.back().p) < 0.25f) {
        if (arrived_ < 0.0f) arrived_ = controller->playedSeconds;
        if (controller->playedSeconds - arrived_ >= route_.holdSeconds) NextLeg();
    }
    if (route_.ride >= 0) {
        Ride(p, v);
        return;
    }
    if (route_.push >= 0) {
        Push(p, v);
        return;
    }
    const auto& s = route_.samples;
    const int last = static_cast<int>(s.size()) - 1;

    // The next visit holds the ball's progress until its item is taken.
    int gate = last;
    while (nextVisit_ < static_cast<int>(route_.visits.size())) {
        const AutoRoute::Visit& visit = route_.visits[nextVisit_];
        const auto& obj = items[visit.item];
        const bool gone = !obj || obj->IsDestroying();
        if (gone || (progress_ >= visit.sample && Len(p - s[visit.sample].p) < kReachedVisit)) {
            // Taken on the way in: where the route comes back out of the detour past the
            // ball, go on from there.
            if (gone && progress_ < visit.sample) {
                int out = progress_;
                for (int k = visit.sample; k < std::min(last, 2 * visit.sample - progress_ + 2);
                     ++k)
                    if (Len(s[k].p - p) <= Len(s[out].p - p) + 1e-3f) out = k;
                progress_ = out;
            }
            ++nextVisit_;
            continue;
        }
        gate = visit.sample;
        break;
    }
    // Before a timed fence: wait for its gap.
    const int laserHold = LaserHold(Len(v));
    if (laserHold >= 0 && laserHold < gate) gate = std::max(laserHold, progress_);
    if (const int hold = CannonHold(); hold >= 0 && hold < gate) gate = std::max(hold, progress_);

    // Where on the route the ball is: the nearest sample a little behind or ahead.
    int best = progress_;
    float bestD = kInf;
    for (int i = std::max(0, progress_ - 4); i <= std::min(gate, progress_ + 12); ++i) {
        const float d = Len(p - s[i].p);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    progress_ = best;
    maxTrackingError = std::max(maxTrackingError, bestD);

    // Aim a little ahead along the route, never past the next visit.
    const float speed = Len(v);
    const float look = kLookBase + kLookPerSpeed * speed;
    int target = progress_;
    while (target < gate && s[target].s - s[progress_].s < look) ++target;
    Vector2 toTarget = s[target].p - p;
    const float distance = Len(toTarget);
    Vector2 wanted(0.0f);
    if (distance > 1e-4f) {
        // Speeding up for a climb: the speed wanted ahead, not here.
        float cruise =
            level->hasHeights ? std::max(s[progress_].speed, s[target].speed) : s[progress_].speed;
        // Through a fence's gap without dawdling; waiting for one, brake in time to stop short
        // of its beams.
        if (progress_ <= briskUntil_) cruise = std::max(cruise, kCrossSpeed);
        if (laserHold >= 0 && laserHold == gate)
            cruise = std::min(cruise, std::sqrt(2.0f * AutoRoute::kBrake *
                                                std::max(s[gate].s - s[progress_].s, 0.0f)) +
                                          0.15f);
        // Held at a visit whose item is still there, or at the route's end: slow down with
        // the distance left, so the ball stops there rather than rolling past.
        const bool held =
            target == gate && s[target].s - s[progress_].s < look && !ClimbsAfter(gate);
        const float arrive = std::sqrt(2.0f * AutoRoute::kBrake * distance) + 0.3f;
        wanted = toTarget / distance * std::min(cruise, held ? arrive : cruise);
        // A run-up: full tilt towards the climb, as a player would.
        if (level->hasHeights && !held && ClimbsAfter(progress_)) wanted *= kRunUpBoost;
    }
    // Stalled at the foot of a climb: back down the route for a longer run-up, then again.
    if (level->hasHeights) {
        if (retreatTo_ >= 0) {
            if (Len(p - s[retreatTo_].p) < 0.25f || s[progress_].s <= s[retreatTo_].s) {
                retreatTo_ = -1;
            } else {
                const Vector2 back = s[retreatTo_].p - p;
                wanted = back / std::max(Len(back), 1e-4f) * 1.0f;
            }
        } else if (speed < 0.15f && Len(wanted) > 1.0f && ClimbsAfter(progress_)) {
            stalled_ += Time::deltaTime;
            if (stalled_ > 0.4f) {
                stalled_ = 0.0f;
                retreatTo_ = progress_;
                while (retreatTo_ > 0 && s[progress_].s - s[retreatTo_].s < kRetreat) --retreatTo_;
            }
        } else {
            stalled_ = 0.0f;
        }
    }
    if (trace)
        std::fprintf(
            stderr,
            "t %6.2f  at %6.2f %6.2f  route %4d/%d s %6.2f off %.2f  speed %.2f want %.2f\n",
            static_cast<double>(controller->playedSeconds), p.x, p.y, progress_, last,
            s[progress_].s, bestD, speed, Len(wanted));
    Tilt(wanted, v);
}

void AutoPlayer::Tilt(const Vector2& wanted, const Vector2& v) {
    // On a slope, lean against its pull as well: downhill that is braking before the speed
    // runs away, uphill the push that keeps the ball climbing.
    Vector2 a = ((wanted - v) * kVelocityGain - slopePull_) / accelPerG_;
    const float biggest = std::max(std::fabs(a.x), std::fabs(a.y));
    if (biggest > kMaxTilt) a *= kMaxTilt / biggest;  // keep the direction when it saturates

    // The reading of a device held at the player's calibrated rest, tilted by a.
    GlobalSettings* gs = GlobalSettings::Instance();
    const Vector2 c = gs ? gs->calibration : Vector2(0.0f);
    const float x = c.x + a.x, y = c.y + a.y;
    Input::FeedAcceleration(Vector3(x, y, -std::sqrt(std::max(0.0f, 1.0f - x * x - y * y))));
}

void AutoPlayer::Ride(const Vector2& p, const Vector2& v) {
    const LevelMechanism& m = level->mechanisms[route_.ride];
    const Vector2 boarding = route_.samples.front().p, landing = route_.samples.back().p;
    const auto* mover = platform_ ? platform_->GetComponent<MovingPlatform>() : nullptr;
    if (!mover) {
        Finish("no platform", false);
        return;
    }
    const Vector2 deck = LevelFromWorld(platform_->transform()->position());
    const Vector2 near = Flat(level->CellCentre(m.cell)), far = Flat(level->CellCentre(m.to));
    // It gets on at either end: the one beside the floor it waits on.
    const bool fromNear = Len(boarding - near) <= Len(boarding - far);
    const Vector2 on = fromNear ? near : far, off = fromNear ? far : near;
    // Where in its round it is: standing at the near end, going, standing at the far end,
    // coming back; and so when it next stands at either end, and until when.
    const float way = Len(far - near);
    const double oneWay = way / std::max(mover->speed, 0.01f);
    const double pause = mover->pause;
    const double cycle = 2.0 * (oneWay + pause);
    const double t = mover->moving ? std::fmod(mover->travelledSeconds(), cycle) : 0.0;
    auto window = [&](bool atNear, double& from, double& until) {
        const double begins = atNear ? 0.0 : pause + oneWay;
        double d = std::fmod(t - begins + cycle, cycle);  // seconds since it last got there
        if (!mover->moving && atNear) {
            from = 0.0;
            until = kInf;
        } else if (d < pause) {
            from = 0.0;
            until = pause - d;
        } else {
            from = cycle - d;
            until = from + pause;
        }
    };
    Vector2 deckVelocity(0.0f);
    if (mover->moving && t >= pause && t < pause + oneWay)
        deckVelocity = (far - near) / way * mover->speed;
    if (mover->moving && t >= 2.0 * pause + oneWay)
        deckVelocity = (near - far) / way * mover->speed;
    // Seek a point, arriving there slowly, carried at `carried` as well.
    auto seek = [&](Vector2 target, Vector2 carried, float cruise) {
        const Vector2 d = target - p;
        const float dist = Len(d);
        Vector2 wanted = carried;
        if (dist > 1e-3f)
            wanted +=
                d / dist * std::min(cruise, std::sqrt(2.0f * AutoRoute::kBrake * dist) * 0.8f);
        Tilt(wanted, v);
    };
    const Vector2 outward = (landing - off) / std::max(Len(landing - off), 1e-4f);
    switch (ridePhase_) {
        case 0: {  // wait on the floor; go so as to reach the deck's edge as it gets there
            double from = 0.0, until = 0.0;
            window(fromNear, from, until);
            // Seconds to the floor's edge, and to well onto the deck, seeking as below.
            const float edge = Len(on - p) - 0.5f, deep = Len(on - p) - kDeckDeep;
            const std::vector<float> times =
                TimesStraight({edge - kGapMargin, deep}, Len(v), Len(on - p), kBoardSpeed);
            const bool onTime = times[0] + kGapEarly >= from && times[1] + kDeckLate <= until;
            if (Len(p - boarding) < 0.6f && onTime)
                ridePhase_ = 1;
            else
                seek(boarding, Vector2(0.0f), 0.8f);
            if (ridePhase_ == 0) break;
            [[fallthrough]];
        }
        case 1:  // roll onto its middle
            seek(deck, deckVelocity, kBoardSpeed);
            if (Len(p - deck) < 0.12f) ridePhase_ = 2;
            break;
        case 2: {  // keep to its middle; edge forward as it nears the far end
            double from = 0.0, until = 0.0;
            window(!fromNear, from, until);
            const bool there = Len(deck - off) < 0.03f && from <= 0.0;
            if (there) {
                ridePhase_ = 3;
            } else {
                const float lead =
                    static_cast<float>(std::clamp((kLeadSeconds - from) / kLeadSeconds, 0.0, 1.0));
                seek(deck + outward * (kLead * lead), deckVelocity, 0.6f);
                break;
            }
            [[fallthrough]];
        }
        default:  // get off at once, briskly, then settle on the floor; the next leg starts there
            if (Len(p - off) < kRideZone)
                Tilt(outward * kBoardSpeed, v);
            else
                seek(landing, Vector2(0.0f), 0.8f);
            if (Len(p - landing) < 0.25f) NextLeg();
            break;
    }
}

std::vector<float> AutoPlayer::TimesStraight(const std::vector<float>& marks, float speed,
                                             float distance, float cruise) const {
    // The seek of Ride along a straight line to a point `distance` away.
    const float most = kMaxTilt * accelPerG_;
    std::vector<float> times;
    float x = 0.0f, v = speed, t = 0.0f;
    constexpr float dt = 1.0f / 60.0f;
    while (times.size() < marks.size() && t < 8.0f) {
        while (times.size() < marks.size() && x >= marks[times.size()]) times.push_back(t);
        if (times.size() == marks.size()) break;
        const float want = std::min(
            cruise, std::sqrt(2.0f * AutoRoute::kBrake * std::max(distance - x, 0.0f)) * 0.8f);
        v = std::max(v + std::clamp((want - v) * kVelocityGain, -most, most) * dt, 0.0f);
        x += v * dt;
        t += dt;
    }
    while (times.size() < marks.size()) times.push_back(kInf);
    return times;
}
