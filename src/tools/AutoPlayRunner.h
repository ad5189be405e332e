#pragma once
// The autoplay runner: plays a level from its count-in with the automated player and
// reports what happened.
#include <functional>
#include <memory>
#include <string>

#include "level/LevelData.h"
#include "tools/AutoPlayFigures.h"

namespace vx {
class HeadlessHost;
class WindowHost;
}  // namespace vx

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
    int cannonHits = 0;     // shots that reached the ball ("TotalHitsByCannon" over the run)
    int stars = 0;          // what clearing saved, once the cleared panel showed
    int coinsSaved = 0;     // coins the clear paid: the coins, the record and best-time bonuses
    int threeStarTime = 0;  // the level file's three-star time
    float plannedSeconds = 0.0f;
    float maxTrackingError = 0.0f;
    double simulatedSeconds = 0.0;  // frames times the frame length, count-in included
    double wallSeconds = 0.0;
    bool refused = false;  // the level file was missing or refused: nothing was played
    RouteFigures figures;  // measured over the ball's roll, count-in excluded
};

namespace AutoPlay {

// Plays the shipped level `number` (its file in the data folder): resets the engine, loads
// the level's scene built from that file, adds the automated player and runs frames on `host`
// until the cleared panel shows, the ball fell, or maxGameSeconds of play passed. The clear is
// saved in the preference store that is open, as a player's clear would be: the level's
// three-star time is first written where the level list puts it.
AutoPlayResult PlayLevel(int number, vx::HeadlessHost& host, float maxGameSeconds = 180.0f);
// The same in an open window at real speed, to watch: the count-in, the run, then the panel
// that ends it shown for showPanelSeconds. Closing the window stops the run (RequestStop).
AutoPlayResult PlayLevel(int number, vx::WindowHost& window, float maxGameSeconds,
                         double showPanelSeconds);
// The same for level data from anywhere, played as scene "Level" + level->number. eachFrame,
// when given, runs before every frame (tests disturb the ball with it).
AutoPlayResult PlayLevel(std::shared_ptr<const LevelData> level, vx::HeadlessHost& host,
                         float maxGameSeconds = 180.0f,
                         const std::function<void()>& eachFrame = {});

// Asks a running PlayLevel to stop at its next frame (safe to call from a signal handler);
// it then returns with outcome "stopped". Every later PlayLevel stops at once.
void RequestStop();
bool StopRequested();

// "level 3: cleared, time 14.26 s, coins 8/8, falls 0, stars 3, coins saved 24" (and the
// cannon hits, when a shot reached the ball)
std::string FormatLine(const AutoPlayResult& r);

}  // namespace AutoPlay
