#pragma once
// On the ball of every level: records the attempt (Replay.h) or, when the level was loaded to
// watch a replay, plays one back. Recording takes each frame's real time and time scale at
// its end, the tilt the tilt control pushes with at each physics step, and the save-me
// respawns. A cleared attempt becomes the last run (the cleared panel's "watch"); when it set
// the level's best time, or the level has no good best run yet, it is also written to the
// level's best-run file.
//
// Playing back, it hands the tilt control the recorded tilt and carries out the respawns in
// the frames they happened in; ReplayPlayback runs the frames themselves.
#include <memory>
#include <string>

#include "level/Replay.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

class FallInHole;

class ReplayRecorder : public vx::Component {
public:
    ReplayRecorder();

    // The recorder of the running level, or null.
    static ReplayRecorder* Instance() { return instance; }

    // The next level that wakes plays `replay` back instead of recording.
    static void PlayNext(std::shared_ptr<const Replay> replay);
    static bool PlaybackPending();
    // The last attempt cleared in this run of the game, or null.
    static std::shared_ptr<const Replay> LastRun();
    static void ForgetLastRun();

    bool playingBack() const { return static_cast<bool>(tape_); }
    const Replay& recording() const { return replay_; }
    // Frames of this level run so far (recorded or played).
    size_t frames() const { return frames_; }
    bool finished() const { return finished_; }
    // Where the best run was written, or why not; empty before the clear was saved.
    const std::string& keptNote() const { return keptNote_; }

    // The tilt control's push of one physics step, on the recorded grid; playing back, the
    // recorded push instead (none once the tape ran out).
    vx::Vector3 Tilt(const vx::Vector3& push);
    // The save-me put the ball back; the game was paused; the pause was left.
    void NoteRespawn();
    void NoteEvent(ReplayEventKind kind);

    // The attempt as it ends now, for a replay's check.
    ReplayEnd EndNow() const;

    // Playing back: the recorded frame the next engine frame runs, or -1 for a frame that
    // only keeps the screen alive (a paused replay) and must change nothing recorded.
    long tapeFrame = -1;

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    static ReplayRecorder* instance;
    void EndOfFrame();
    void StartOfFrame();
    void Finish();
    void KeepIfBest();

    vx::Ref<FallInHole> level_;
    Replay replay_;
    std::shared_ptr<const Replay> tape_;
    size_t frames_ = 0;
    size_t tiltCursor_ = 0;
    size_t eventCursor_ = 0;
    int timedSteps_ = 0;
    float lastPlayed_ = 0.0f;
    int falls_ = 0;
    int saves_ = 0;
    bool wasDown_ = false;
    bool finished_ = false;
    bool abandoned_ = false;
    bool kept_ = false;
    std::string keptNote_;
    void Apply(ReplayEventKind kind);
    void ApplyDue(bool late);
    // Past this frame's clicks: what happens now is carried out at the next frame's start.
    bool pastInput_ = false;
    int endHook_ = 0, startHook_ = 0, inputDoneHook_ = 0;
};
