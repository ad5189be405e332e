#pragma once
// The automated player: plays a level through the tilt input alone, the way a person holding
// a phone does. It reads the level's data, plans a route over the board (coins where they
// pay, clear of holes, water and open edges, into the goal) and each frame sets the
// accelerometer reading that steers the ball along it. It never moves the ball, changes its
// velocity or touches a hazard; it only looks at where the ball is and how fast it rolls.
//
// A developer tool: the autoplay runner (`vexol --headless --autoplay N|all`) and the level
// data test add it to a level scene; a normal game never does.
//
// Coordinates here are the level file's: x to the right, z up the screen, origin at the
// board's centre (LevelData positions); LevelScene::ToWorld turns them into the world.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "level/LevelData.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace vx {
class HeadlessHost;
class SceneObject;
}  // namespace vx

class FallInHole;

// A planned route: the ball's path sampled every kSpacing, with the speed to roll at each
// sample, and the items it visits on the way.
struct AutoRoute {
    static constexpr float kSpacing = 0.05f;

    struct Sample {
        vx::Vector2 p{0.0f};     // level x, z
        float s = 0.0f;          // distance along the route
        float speed = 0.0f;      // speed to roll at here (units a second)
        float clearance = 0.0f;  // distance of the ball's centre to the nearest hazard
    };
    struct Visit {
        int item = 0;    // index into LevelData::items
        int sample = 0;  // the sample nearest the item
    };

    bool ok = false;
    std::string error;  // why there is no route
    std::vector<Sample> samples;
    std::vector<Visit> visits;  // in the order they are reached
    float length = 0.0f;
    float plannedSeconds = 0.0f;  // the speed profile's time from start to goal
    int plannedCoins = 0;         // coins on the route
    int plannedScore = 0;         // coins as counted, with the power-up's multiplier
};

// Plans the route for a level: a grid search over the floor that keeps a margin from holes,
// water and open edges, then the order of coins and power-ups that pays best while taking at
// least two thirds of the coins when the board allows it.
AutoRoute PlanRoute(const LevelData& level);

// How close the ball's centre may come to a hazard, by the builder's trigger sizes: the
// distance from level point q to the nearest place where the ball is caught by a hole or
// water, or rolls off an open edge (negative inside). Walls are not hazards.
float HazardClearance(const LevelData& level, vx::Vector2 q);

class AutoPlayer : public vx::Component {
public:
    AutoPlayer();

    // Set before the component starts.
    std::shared_ptr<const LevelData> level;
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
    void Steer(const vx::Vector2& p, const vx::Vector2& v);
    void Finish(const char* how, bool wasCleared);
    int CoinsLeft() const;

    AutoRoute route_;
    vx::Ref<FallInHole> controller_;
    vx::Ref<vx::SceneObject> ball_;
    std::vector<vx::Ref<vx::SceneObject>> itemObjects_;  // by LevelData item index
    int coinsAtStart_ = 0;
    int progress_ = 0;   // route sample the ball has reached
    int nextVisit_ = 0;  // index into route_.visits
    bool wasPulled_ = false;
    float accelPerG_ = 8.0f;  // the ball's acceleration per g of tilt, worked out on start
    float playSeconds_ = 0.0f;
};

// One level played from its count-in.
struct AutoPlayResult {
    int level = 0;
    std::string name;
    bool cleared = false;
    std::string outcome;   // "cleared", "fell", "stuck", "no route", or why it did not run
    float seconds = 0.0f;  // FallInHole::playedSeconds at the end
    int coinsTaken = 0;
    int totalCoins = 0;
    int score = 0;  // FallInHole::conteoMonedas: coins as counted, power-up included
    int falls = 0;
    int threeStarTime = 0;  // the level file's three-star time
    float plannedSeconds = 0.0f;
    float maxTrackingError = 0.0f;
    double simulatedSeconds = 0.0;  // frames times the frame length, count-in included
    double wallSeconds = 0.0;
};

namespace AutoPlay {

// Plays the shipped level `number` (its file in the data folder): resets the engine, loads
// the level's scene built from that file, adds the automated player and runs frames on `host`
// until the level is cleared, the ball fell, or maxGameSeconds of play passed. Saved data goes
// to the preference store that is open.
AutoPlayResult PlayLevel(int number, vx::HeadlessHost& host, float maxGameSeconds = 180.0f);
// The same for level data from anywhere, played as scene "Level" + level->number. eachFrame,
// when given, runs before every frame (tests disturb the ball with it).
AutoPlayResult PlayLevel(std::shared_ptr<const LevelData> level, vx::HeadlessHost& host,
                         float maxGameSeconds = 180.0f,
                         const std::function<void()>& eachFrame = {});

// "level 3: cleared, time 14.26 s, coins 8/8, falls 0"
std::string FormatLine(const AutoPlayResult& r);

// The command line's `--autoplay N|all`. Returns -1 when args hold no --autoplay, else the
// exit code: 0 when every level played was cleared, 1 when one was not, 2 for a bad
// argument. Without dataDirGiven each level runs in a fresh temporary data folder.
int RunCommandLine(const std::vector<std::string>& args, bool dataDirGiven);

}  // namespace AutoPlay
