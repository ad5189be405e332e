#pragma once
// Watching a replay: the level is loaded again on the clocks it started on, and the recorded
// frames run with their own real times and time scales while the recorder (ReplayRecorder.h)
// hands the tilt control its recorded tilt. Headless, Simulate runs every frame at once and
// says how the attempt ended; in the game, Watch takes over the frame loop (Engine frame
// driver) to play the frames at 0.5x, 1x or 2x, pause, and scrub (back means from the start,
// re-simulated without drawing).
#include <functional>
#include <memory>
#include <string>

#include "level/Replay.h"

namespace vx {
class SceneObject;
}

namespace ReplayPlayback {

struct Outcome {
    bool ran = false;
    std::string error;  // why it could not run
    ReplayEnd end;      // as the frames ended
    size_t frames = 0;  // frames run
};

// Why this game cannot play `replay` (its level is missing or changed), or empty.
std::string WhyNotPlayable(const Replay& replay);

// Plays every frame of `replay` on the engine as it is (callers reset it first) and reports
// the end. eachFrame, when given, runs after every frame.
Outcome Simulate(std::shared_ptr<const Replay> replay, const std::function<void()>& eachFrame = {});

// What differs between the recorded end and the one reached, one "what: recorded X, got Y"
// a line; empty when they are the same.
std::string Differences(const ReplayEnd& recorded, const ReplayEnd& reached);

// The headless check of --replay FILE: 0 when it reached its recorded end, 1 when not (the
// differences printed), 2 when the file is refused.
int CheckFile(const std::string& path);

// ---- watching in the game

// Starts watching at the next frame; when it is over (or left), `backTo` is loaded. False
// with `why` when the replay cannot be played.
bool Watch(std::shared_ptr<const Replay> replay, const std::string& backTo, std::string* why);
bool Watching();
void Leave();

enum class Speed { Half, Normal, Double };
struct State {
    bool paused = false;
    bool ended = false;
    Speed speed = Speed::Normal;
    size_t frame = 0, frames = 0;  // where it is, of how many
    double seconds = 0.0, totalSeconds = 0.0;
    std::string mismatch;  // at the end: how it differs from the recording, if it does
};
State Now();
void SetPaused(bool paused);
void SetSpeed(Speed speed);
// To frame `frame` (0 to frames): forward runs on, back plays from the start again.
void SeekFrame(size_t frame);
void SeekFraction(float fraction);

// Builds the controls shown while a replay plays (kept in the run-long scene, so they stay
// through the reloads of scrubbing back); set by the scene builders.
void SetControlsBuilder(std::function<vx::SceneObject*()> build);

}  // namespace ReplayPlayback

namespace ReplayPlayback {
// Registers scene `name`: it starts watching `replay` at once and quits when it is left.
void RegisterWatchScene(const std::string& name, std::shared_ptr<const Replay> replay);
}  // namespace ReplayPlayback
