// The automated player pushing a box: it lines up behind the box on the line from the box to
// where it must go, rolls into it gently, keeps on that line as the box moves, and eases off
// so the box stops on its cell. Only the tilt does it, as with everything else it does.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "level/FallInHole.h"
#include "level/LevelConstants.h"
#include "platform/core/SceneObject.h"
#include "scenes/LevelScene.h"
#include "tools/AutoPlayer.h"

using namespace vx;

namespace {

constexpr float kReach = LevelConstants::kBoxSide * 0.5f + LevelConstants::kBallRadius;
constexpr float kLineUp = 0.2f;     // lines up this far behind touching
constexpr float kPushTop = 0.5f;    // the fastest push (units a second)
constexpr float kPushLow = 0.18f;   // the slowest, to keep the box going near its end
constexpr float kBoxBrake = 0.8f;   // how fast a push slows down towards the end
constexpr float kDone = 0.07f;      // the box's centre this close to its end is there
constexpr float kLineGain = 3.0f;   // per second: how hard a drift off the line is corrected
constexpr float kLostLine = 0.22f;  // this far off the line, line up again
constexpr float kBackOff = 0.3f;    // then this far clear of the box before the next leg
// The box weighs on the ball, which the tilt that steers a free ball does not allow for.
constexpr float kPushGain = 3.0f;

float Len(Vector2 v) {
    return AutoPlan::Length(v);
}
float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}

}  // namespace

void AutoPlayer::Push(const Vector2& p, const Vector2& v) {
    SceneObject* box = boxes_[route_.push].get();
    if (!box) {
        Finish("no box", false);
        return;
    }
    const Vector2 b = AutoPlan::Flat(LevelScene::FromWorld(box->transform()->position()));
    const Vector2 run = route_.pushDir;
    const Vector2 end = route_.pushTarget;
    const float left = Dot(end - b, run);  // still to go along the run
    // Push towards the end itself, so a box that drifted off the line comes back to it.
    Vector2 d = end - b;
    d = Len(d) > 0.35f && left > 0.0f ? d / Len(d) : run;
    const Vector2 across(-d.y, d.x);
    const Vector2 rel = p - b;
    const float side = Dot(rel, across);
    const float behind = -Dot(rel, d);
    const Vector2 lineUp = b - d * (kReach + kLineUp);
    auto seek = [&](Vector2 target, float cruise) {
        const Vector2 to = target - p;
        const float dist = Len(to);
        Vector2 wanted(0.0f);
        if (dist > 1e-3f)
            wanted =
                to / dist * std::min(cruise, std::sqrt(2.0f * AutoRoute::kBrake * dist) * 0.8f);
        Tilt(wanted, v);
    };
    switch (pushPhase_) {
        case 0:  // behind the box, on the line, nearly still
            seek(lineUp, 0.6f);
            if (left <= kDone)
                pushPhase_ = 2;
            else if (Len(p - lineUp) < 0.08f && Len(v) < 0.25f)
                pushPhase_ = 1;
            break;
        case 1: {  // into it and on, slower towards the end
            if (left <= kDone) {
                pushPhase_ = 2;
                Tilt(-run * 0.2f, v);
                break;
            }
            if (std::fabs(side) > kLostLine || behind < kReach - 0.1f) {
                pushPhase_ = 0;
                seek(lineUp, 0.4f);
                break;
            }
            const float speed = std::clamp(std::sqrt(2.0f * kBoxBrake * left), kPushLow, kPushTop);
            const Vector2 wanted = d * speed - across * (side * kLineGain);
            Tilt(v + (wanted - v) * kPushGain, v);
            break;
        }
        default:  // ease back off the box, then on with the next leg
            seek(b - run * (kReach + kBackOff), 0.4f);
            if (behind >= kReach + kBackOff - 0.08f) NextLeg();
            break;
    }
    if (trace)
        std::fprintf(stderr,
                     "t %6.2f  at %6.2f %6.2f  push %d box %6.2f %6.2f left %.2f side %.2f\n",
                     static_cast<double>(controller->playedSeconds), p.x, p.y, pushPhase_, b.x, b.y,
                     left, side);
}
