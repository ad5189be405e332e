#pragma once
// The automated player: plays a level through the tilt input alone, the way a person holding
// a phone does. It plans a route over the board from the level's data (AutoPlanner.h) and
// each frame sets the accelerometer reading that steers the ball along it. It never moves
// the ball, changes its velocity or touches a hazard; it only looks at where the ball is and
// how fast it rolls.
//
// A developer tool: the autoplay runner (AutoPlayRunner.h) adds it to a level scene; a
// normal game never does.
#include <memory>
#include <string>
#include <vector>

#include "level/LevelData.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "tools/AutoPlanner.h"

namespace vx {
class SceneObject;
}  // namespace vx

class FallInHole;

class AutoPlayer : public vx::Component {
public:
    AutoPlayer();

    // Set before the component starts: the level's data, its controller and the objects the
    // builder made for its items (by LevelData::items index).
    std::shared_ptr<const LevelData> level;
    vx::Ref<FallInHole> controller;
    std::vector<vx::Ref<vx::SceneObject>> items;
    bool trace = false;  // a line a frame on stderr: where the ball is, how fast, the reading

    // What happened; `finished` once the goal was reached, the ball fell, or it gave up.
    bool finished = false;
    bool cleared = false;
    int falls = 0;
    int holeTouches = 0;            // pulls by a hole that the ball survived or not
    int coinsTaken = 0;             // coin objects picked up
    std::string outcome;            // "cleared", "fell", "stuck" or "no route"
    float maxTrackingError = 0.0f;  // largest distance of the ball from its route

    const AutoRoute& route() const { return route_; }

    void Start() override;
    void Update() override;

private:
    // A timed laser fence the route crosses, or the sight of an aiming cannon: the route
    // samples inside its reach.
    struct Crossing {
        int laser = 0;  // index into LevelData::mechanisms (the laser or the cannon)
        int first = 0, last = 0;
    };
    void BeginLeg();
    void Steer(const vx::Vector2& p, const vx::Vector2& v);
    // Tilt that brings the ball's velocity to `wanted` (level x, z).
    void Tilt(const vx::Vector2& wanted, const vx::Vector2& v);
    void Ride(const vx::Vector2& p, const vx::Vector2& v);
    // Pushes the leg's box along its run, from behind, and stops it on the run's end.
    void Push(const vx::Vector2& p, const vx::Vector2& v);
    void NextLeg();
    // Where the sample holding the ball before a timed fence is, or -1 when it may go on.
    int LaserHold(float speed);
    // Whether the fences of crossings [first, last] are all out while the ball, rolling on
    // from where it is at `speed`, passes their beams.
    bool CrossingFits(int first, int last, float speed) const;
    // Seconds the ball takes from where it is, at `speed` along the route, to reach each of
    // the route distances `marks` (ascending), steering as Steer does.
    // Up to sample `briskUntil` it rolls at least at the speed of a crossing.
    std::vector<float> TimesTo(const std::vector<float>& marks, float speed, int briskUntil) const;
    // The same on a straight line to a point `distance` away, seeking it as Ride does.
    std::vector<float> TimesStraight(const std::vector<float>& marks, float speed, float distance,
                                     float cruise) const;
    // The same before the sight of an aiming cannon: it goes just after a shot, when it can
    // be out of sight again before the next.
    int CannonHold();
    void WatchShots();
    void Finish(const char* how, bool wasCleared);
    int CoinsLeft() const;
    // Whether the route climbs within a short way after a sample: no braking for an item
    // there, the climb needs the speed.
    bool ClimbsAfter(int sample) const;

    AutoRoute route_;
    std::vector<AutoRoute> stages_;  // legs to the buttons, then the route into the goal
    size_t stage_ = 0;
    std::vector<Crossing> crossings_;  // of the leg under way
    int passing_ = -1;                 // the last crossing the ball was let through
    int briskUntil_ = -1;              // the sample up to which it rolls through a gap
    std::vector<Crossing> sights_;     // of the leg under way, by aiming cannons
    int passingSight_ = -1;
    int coverFor_ = -1;  // the sight the ball waits in cover before, since coverSince_
    float coverSince_ = 0.0f;
    float arrived_ = -1.0f;        // when the ball reached the leg's end (it may have to wait)
    std::vector<float> lastShot_;  // by mechanism: when a cannon last fired, -1 before
    int ridePhase_ = 0;            // 0 wait, 1 get on, 2 ride, 3 get off
    vx::Ref<vx::SceneObject> platform_;
    std::vector<vx::Ref<vx::SceneObject>> boxes_;  // by LevelData::mechanisms index
    int pushPhase_ = 0;                            // 0 line up, 1 push, 2 back off
    vx::Ref<vx::SceneObject> ball_;
    int coinsAtStart_ = 0;
    int progress_ = 0;   // route sample the ball has reached
    int nextVisit_ = 0;  // index into route_.visits
    bool wasPulled_ = false;
    float accelPerG_ = 8.0f;  // the ball's acceleration per g of tilt, worked out on start
    vx::Vector2 slopePull_{0.0f};
    int retreatTo_ = -1;  // rolling back to this sample for a run-up
    float stalled_ =
        0.0f;  // seconds stalled below a climb  // the slope's pull on the ball where it rolls now
};
