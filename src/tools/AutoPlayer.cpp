#include "tools/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ball/PlayerController.h"
#include "level/FallInHole.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/RigidBody.h"
#include "scenes/LevelScene.h"
#include "settings/GlobalSettings.h"

using namespace vx;
using AutoPlan::Flat;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

constexpr float kMaxTilt = 0.25f;
constexpr float kVelocityGain = 4.0f;  // per second: how hard a speed error is corrected
constexpr float kLookBase = 0.3f;
constexpr float kLookPerSpeed = 0.3f;  // lookahead grows with speed (seconds)
constexpr float kReachedVisit = 0.2f;  // a visit whose item would not go counts as done here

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
    stages_ = PlanStages(*level);
    for (const AutoRoute& leg : stages_)
        if (!leg.ok) route_ = leg;
    if (route_.error.empty()) route_ = stages_.front();
    if (!route_.ok) {
        Log::Warning("AutoPlayer: " + route_.error);
        Finish("no route", false);
        return;
    }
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
    RigidBody* rb = fih->rb.get();
    const Vector2 p = LevelFromWorld(ball_->transform()->position());
    const Vector2 v = rb ? LevelFromWorld(rb->velocity()) : Vector2(0.0f);
    Steer(p, v);
}

void AutoPlayer::Steer(const Vector2& p, const Vector2& v) {
    // A leg to a button ends once the ball is on it; the next leg starts from there.
    if (stage_ + 1 < stages_.size() && !route_.samples.empty() &&
        progress_ + 3 >= static_cast<int>(route_.samples.size()) &&
        Len(p - route_.samples.back().p) < 0.25f) {
        route_ = stages_[++stage_];
        progress_ = 0;
        nextVisit_ = 0;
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
        const float cruise = s[progress_].speed;
        // Held at a visit whose item is still there, or at the route's end: slow down with
        // the distance left, so the ball stops there rather than rolling past.
        const bool held = target == gate && s[target].s - s[progress_].s < look;
        const float arrive = std::sqrt(2.0f * AutoRoute::kBrake * distance) + 0.3f;
        wanted = toTarget / distance * std::min(cruise, held ? arrive : cruise);
    }
    Vector2 a = (wanted - v) * kVelocityGain / accelPerG_;
    const float biggest = std::max(std::fabs(a.x), std::fabs(a.y));
    if (biggest > kMaxTilt) a *= kMaxTilt / biggest;  // keep the direction when it saturates

    // The reading of a device held at the player's calibrated rest, tilted by a.
    GlobalSettings* gs = GlobalSettings::Instance();
    const Vector2 c = gs ? gs->calibration : Vector2(0.0f);
    const float x = c.x + a.x, y = c.y + a.y;
    if (trace)
        std::fprintf(stderr,
                     "t %6.2f  at %6.2f %6.2f  route %4d/%d s %6.2f off %.2f  speed %.2f want "
                     "%.2f  tilt %+.3f %+.3f\n",
                     static_cast<double>(controller->playedSeconds), p.x, p.y, progress_, last,
                     s[progress_].s, bestD, speed, Len(wanted), a.x, a.y);
    Input::FeedAcceleration(Vector3(x, y, -std::sqrt(std::max(0.0f, 1.0f - x * x - y * y))));
}
