#pragma once
// A replay: one attempt at a level as the frames that ran it. Our physics is deterministic
// at its fixed step, and a level's other clocks (timers, cannons, tweens, count-ins) follow
// the frames, so the attempt comes back exactly from what the frame loop was given: each
// frame's real time and time scale, the tilt the ball was pushed with at each physics step,
// and the few things a player does that are not physics (a save-me respawn).
//
// The file, levelNNN.vxr in the replays folder beside the preference store:
//
//   bytes 0-3    "VXRP"
//   bytes 4-5    format version, little endian (Replay::kFormatVersion)
//   bytes 6-7    0
//   bytes 8-11   size of the unpacked payload
//   bytes 12-15  size of the packed payload (the rest of the file, exactly)
//   bytes 16-19  CRC-32 of the unpacked payload
//   bytes 20-    the payload, packed with zlib
//
// The payload, integers as LEB128 varints (signed ones zigzagged), floats as IEEE bits:
//   level, CRC-32 of the level file, the ball's power-up multiplier and slow-motion seconds,
//   the clocks at the level's start (game, fixed and real time, fixed-step remainder, time
//   scale, frame and step counts), the end (cleared, played seconds, coins, falls, saves),
//   then the frames' real times, their time scales, the tilt samples, the events and the
//   ball's track, each a count followed by its entries, each coded against the one before.
//
// A file of another format, damaged, cut short or not a replay at all is refused with a
// message saying which; nothing in a file can make the reader take more than its limits.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

// What a player did that is not tilt and changes the run, carried out again where it
// happened in its frame: with the clicks, before the physics steps, or late, after the
// updates.
enum class ReplayEventKind : uint8_t {
    Respawn = 1,  // the save-me put the ball back
    Pause = 2,    // the pause stopped the ball
    Resume = 3,   // the pause panel's resume started a count-in
};
inline constexpr uint8_t kLastReplayEventKind = 3;

struct ReplayEvent {
    int frame = 0;  // index into the frames
    ReplayEventKind kind = ReplayEventKind::Respawn;
    // Done after the frame's physics steps and updates (a key read in an update), not with
    // its clicks before them.
    bool late = false;
    bool operator==(const ReplayEvent&) const = default;
};

// The tilt force direction of one physics step, in 1/kTiltUnits: the tilt control pushes
// with these, recorded or not, so a replay holds exactly what moved the ball.
struct TiltSample {
    int16_t x = 0, z = 0;
    bool operator==(const TiltSample&) const = default;
};

// Where the ball was, in 1/kTrackUnits of a world unit, every kTrackSeconds of played time:
// enough for a ghost to roll the run alongside a new attempt without simulating it.
struct TrackPoint {
    int32_t x = 0, y = 0, z = 0;
    bool operator==(const TrackPoint&) const = default;
};

// How an attempt ended: what a replay must reach again.
struct ReplayEnd {
    bool cleared = false;
    float seconds = 0.0f;  // FallInHole::playedSeconds at the goal
    int coins = 0;         // FallInHole::conteoMonedas
    int falls = 0;
    int saves = 0;
    bool operator==(const ReplayEnd&) const = default;
};

struct Replay {
    // Raised whenever a change to physics, control or the frame loop would make old
    // replays play differently; older files are then refused, not played wrong.
    static constexpr int kFormatVersion = 1;
    static constexpr int kTiltUnits = 4096;
    // A run longer than this (about nine hours at 60 frames a second) is not kept.
    static constexpr size_t kMaxFrames = size_t(1) << 21;
    static constexpr int kTrackUnits = 1024;
    static constexpr int kTrackSteps = 5;  // physics steps of played time between track points
    static constexpr float kTrackSeconds = 0.1f;

    int level = 0;
    uint32_t levelChecksum = 0;
    int powerUpMultiplier = 2;
    float slowMotionTimeOut = 8.0f;
    vx::Engine::Clocks start;
    ReplayEnd end;
    std::vector<double> frameSeconds;  // the real time of each frame
    std::vector<float> frameScales;    // the time scale each frame ran at
    std::vector<TiltSample> tilt;      // one a physics step that pushed the ball
    std::vector<ReplayEvent> events;   // in frame order
    std::vector<TrackPoint> track;     // the ball at 0, 0.1, 0.2 ... s of played time

    // Real seconds the frames take at 1x.
    double Seconds() const;
    // The ball's world position at `playedSeconds` of played time, between track points;
    // the last point after the end, false when there is no track.
    bool TrackAt(float playedSeconds, vx::Vector3& position) const;
};

namespace ReplayFile {

inline constexpr size_t kMaxFileBytes = size_t(8) << 20;
inline constexpr size_t kMaxPayloadBytes = size_t(48) << 20;

std::vector<uint8_t> Encode(const Replay& replay);
// False with `why` saying what is wrong with the bytes (no file name in it).
bool Decode(const std::vector<uint8_t>& bytes, Replay& out, std::string* why);

// Written atomically (temporary file, fsync, rename).
bool Write(const std::filesystem::path& path, const Replay& replay, std::string* why);
// False with `why` = "<path>: what is wrong".
bool Read(const std::filesystem::path& path, Replay& out, std::string* why);

// <user data dir>/replays: beside the preference store, never inside it.
std::filesystem::path Folder();
// <Folder()>/level007.vxr: the run that set level 7's best time.
std::filesystem::path BestRunPath(int level);

// Removes every best-run file (erasing all progress); what cannot be removed is logged.
void ForgetBestRuns();

// CRC-32 of the shipped level file, 0 when it cannot be read: a replay of a level that has
// changed since is refused.
uint32_t LevelChecksum(int level);

}  // namespace ReplayFile
