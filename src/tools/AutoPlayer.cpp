#include "tools/AutoPlayer.h"

#include "tools/AutoPlanCannons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ball/PlayerController.h"
#include "level/CannonMount.h"
#include "level/FallInHole.h"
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
constexpr float kReachedVisit = 0.2f;
constexpr float kRunUpBoost = 1.5f;  // wanted speed on a run-up, beyond the planned one
constexpr float kRetreat = 1.5f;  // how far back it rolls for another run-up  // a visit whose item
                                  // would not go counts as done here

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
                inside = inside || (across < 0.5f && along <= 0.5f);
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
}

int AutoPlayer::LaserHold(const Vector2& p) {
    (void)p;
    for (int i = 0; i < static_cast<int>(crossings_.size()); ++i) {
        const Crossing& c = crossings_[i];
        if (progress_ > c.last) continue;  // behind the ball
        if (i == passing_) return -1;
        const LevelMechanism& m = level->mechanisms[c.laser];
        // What a player sees: the fence's light and how long it has been out.
        SceneObject* fence = SceneObject::Find("LaserPlatform_" + m.id);
        const Animator* anim = fence ? fence->GetComponent<Animator>() : nullptr;
        const float cycle = m.onSeconds + m.offSeconds;
        float phase = 0.0f;
        if (anim) phase = std::fmod(anim->normalizedTime(), 1.0f) * cycle;
        const float offLeft = phase >= m.onSeconds ? cycle - phase : 0.0f;
        // Rolling from a stop through the beams (about a tile and a half) takes a second.
        const float needed =
            1.1f + 0.6f * static_cast<float>(c.last - c.first) * AutoRoute::kSpacing;
        if (offLeft >= needed) {
            passing_ = i;
            return -1;
        }
        // Wait far enough before the beams that a touch is impossible.
        int hold = c.first;
        while (hold > 0 && route_.samples[c.first].s - route_.samples[hold].s < 0.35f) --hold;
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
            ++nextVisit_;
            continue;
        }
        gate = visit.sample;
        break;
    }
    // Before a timed fence: wait for its gap.
    if (const int hold = LaserHold(p); hold >= 0 && hold < gate) gate = std::max(hold, progress_);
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
        const float cruise =
            level->hasHeights ? std::max(s[progress_].speed, s[target].speed) : s[progress_].speed;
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
    // Where in its round it is: standing at the near end, going, standing at the far end.
    const float way = Len(far - near);
    const double oneWay = way / std::max(mover->speed, 0.01f);
    const double cycle = 2.0 * (oneWay + mover->pause);
    const double t = std::fmod(mover->travelledSeconds(), cycle);
    // Seek a point, arriving there slowly; ride: keep to the deck's centre as it goes.
    auto seek = [&](Vector2 target, Vector2 carried, float cruise) {
        const Vector2 d = target - p;
        const float dist = Len(d);
        Vector2 wanted = carried;
        if (dist > 1e-3f)
            wanted +=
                d / dist * std::min(cruise, std::sqrt(2.0f * AutoRoute::kBrake * dist) * 0.8f);
        Tilt(wanted, v);
    };
    Vector2 deckVelocity(0.0f);
    if (t >= mover->pause && t < mover->pause + oneWay)
        deckVelocity = (far - near) / way * mover->speed;
    if (t >= 2.0 * mover->pause + oneWay) deckVelocity = (near - far) / way * mover->speed;
    switch (ridePhase_) {
        case 0:  // wait on the floor until it stands at the near end with time to get on
            seek(boarding, Vector2(0.0f), 0.8f);
            if (mover->moving && Len(deck - near) < 0.03f && t < mover->pause - 1.2) ridePhase_ = 1;
            break;
        case 1:  // roll onto its middle
            seek(deck, deckVelocity, 0.9f);
            if (Len(p - deck) < 0.12f) ridePhase_ = 2;
            break;
        case 2:  // keep still on it until it stands at the far end
            seek(deck, deckVelocity, 0.6f);
            if (Len(deck - far) < 0.03f && t >= mover->pause + oneWay) ridePhase_ = 3;
            break;
        default:  // get off; the next leg starts on the floor
            seek(landing, Vector2(0.0f), 0.8f);
            if (Len(p - landing) < 0.25f) NextLeg();
            break;
    }
}
