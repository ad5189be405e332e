/*
 * Records the attempt while a level is played or, when a tape was left with PlayNext, takes the
 * player's place and hands that tape back. Awake settles which of the two for the component's
 * whole life: with tape_ set nothing is recorded. Hooks divide each frame into the clicks, the
 * time after input and the end, and events are noted and carried out by the same division; Tilt
 * and FixedUpdate do their part at the physics steps. When recording, the frame that reaches the
 * goal closes the run and publishes it as the last run, and the file is written once the level
 * says the game is saved.
 */
#include "level/ReplayRecorder.h"

#include <algorithm>
#include <cmath>

#include "level/FallInHole.h"
#include "level/LevelNumbers.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/RigidBody.h"
#include "settings/GlobalSettings.h"

using namespace vx;

ReplayRecorder* ReplayRecorder::instance = nullptr;

namespace {

// The tape waiting for the next recorder to wake. It is static because the recorder that takes it
// does not exist yet when PlayNext is called.
std::shared_ptr<const Replay>& Pending() {
    static std::shared_ptr<const Replay> p;
    return p;
}
std::shared_ptr<const Replay>& Last() {
    static std::shared_ptr<const Replay> p;
    return p;
}

// 0.1 becomes 409.6, rounded to 410, and comes back as 0.10009765625. The clamp keeps values
// inside int16_t, which limits the push to just under 8 either way.
int16_t Quantize(float v) {
    const long q = std::lround(static_cast<double>(v) * Replay::kTiltUnits);
    return static_cast<int16_t>(std::clamp(q, -32767L, 32767L));
}
// Exact: a 16-bit integer divided by a power of two fits a float, so the same sample gives the
// same push each time.
float Unquantize(int16_t q) {
    return static_cast<float>(q) / static_cast<float>(Replay::kTiltUnits);
}

// Between the event system's clicks (10) and the advert results (100): where a recorded
// click is carried out again.
constexpr int kEventHookOrder = 50;
// After every input hook: the frame's clicks are over.
constexpr int kAfterInputOrder = 1000;

}  // namespace

ReplayRecorder::ReplayRecorder() {
    ExposeField("finished", finished_);
    ExposeField("falls", falls_);
    ExposeField("saves", saves_);
}

void ReplayRecorder::PlayNext(std::shared_ptr<const Replay> replay) {
    Pending() = std::move(replay);
}

bool ReplayRecorder::PlaybackPending() {
    return static_cast<bool>(Pending());
}

std::shared_ptr<const Replay> ReplayRecorder::LastRun() {
    return Last();
}

void ReplayRecorder::ForgetLastRun() {
    Last().reset();
}

void ReplayRecorder::Awake() {
    instance = this;
    level_ = GetComponent<FallInHole>();
    Engine& engine = Engine::Get();
    tape_ = std::move(Pending());
    Pending().reset();
    startHook_ = engine.AddHook(Phase::Input, kEventHookOrder, [this] { StartOfFrame(); });
    // From here to the end of the frame a noted event counts as late.
    inputDoneHook_ = engine.AddHook(Phase::Input, kAfterInputOrder, [this] { pastInput_ = true; });
    if (!tape_) {
        // The clocks as the level wakes: its scheduled calls and waits count from them.
        replay_.start = engine.SaveClocks();
        replay_.level = LevelNumbers::OfSceneName(SceneManager::ActiveSceneName());
        replay_.levelChecksum = ReplayFile::LevelChecksum(replay_.level);
        if (GlobalSettings* gs = GlobalSettings::Instance()) {
            replay_.powerUpMultiplier = gs->powerUpMultiplier;
            replay_.slowMotionTimeOut = gs->slowMotionTimeOut;
        }
    }
    endHook_ = engine.AddHook(Phase::EndFrame, 0, [this] { EndOfFrame(); });
}

void ReplayRecorder::OnDestroy() {
    // Another recorder may have woken before this one is destroyed; its claim to the instance must
    // stand.
    if (instance == this) instance = nullptr;
    // The hooks hold this object's address, so they may not outlive it.
    if (endHook_) Engine::Get().RemoveHook(endHook_);
    if (startHook_) Engine::Get().RemoveHook(startHook_);
    if (inputDoneHook_) Engine::Get().RemoveHook(inputDoneHook_);
    endHook_ = startHook_ = inputDoneHook_ = 0;
}

// Must be called once for each step that pushes the ball, recording or playing, since each call
// writes or uses up one sample. A tape that has run out gives no push.
Vector3 ReplayRecorder::Tilt(const Vector3& push) {
    if (tape_) {
        if (tiltCursor_ >= tape_->tilt.size()) return Vector3(0.0f);
        const TiltSample s = tape_->tilt[tiltCursor_++];
        return Vector3(Unquantize(s.x), 0.0f, Unquantize(s.z));
    }
    const TiltSample s{Quantize(push.x), Quantize(push.z)};
    if (!finished_ && !abandoned_) replay_.tilt.push_back(s);
    // The live ball gets the rounded push too, not the one passed in; otherwise the replay would
    // drift from the run it recorded.
    return Vector3(Unquantize(s.x), 0.0f, Unquantize(s.z));
}

void ReplayRecorder::NoteRespawn() {
    // Counted before NoteEvent can return early, so respawns count in playback as well and EndNow
    // can be compared with the recorded end.
    ++saves_;
    NoteEvent(ReplayEventKind::Respawn);
}

void ReplayRecorder::NoteEvent(ReplayEventKind kind) {
    if (tape_ || finished_ || abandoned_) return;
    // A click comes with the frame's input, before its physics steps; a key read in an
    // update comes after them: playback carries each out at the same place.
    replay_.events.push_back({static_cast<int>(frames_), kind, pastInput_});
}

void ReplayRecorder::Apply(ReplayEventKind kind) {
    if (!level_) return;
    switch (kind) {
        case ReplayEventKind::Respawn:
            level_->RespawnPlayerWhenSaved();
            break;
        case ReplayEventKind::Pause:
            // What the pause does to the run, without its panel, banner and music.
            level_->gameIsPaused = true;
            if (RigidBody* rb = level_->rb.get()) {
                rb->SetVelocity(Vector3(0.0f));
                rb->Sleep();
                rb->SetIsKinematic(true);
            }
            break;
        case ReplayEventKind::Resume:
            level_->UnPause();
            break;
    }
}

void ReplayRecorder::FixedUpdate() {
    // After the level controller's step: a step that advanced the timer is played time.
    if (tape_ || finished_ || abandoned_ || !level_ || level_->playedSeconds == lastPlayed_) return;
    lastPlayed_ = level_->playedSeconds;
    // Takes timed steps 0, 5, 10 and so on, which puts the points 0.1 s apart. Steps in which the
    // timer stood still have already returned and do not shift them.
    if (timedSteps_++ % Replay::kTrackSteps != 0) return;
    const Vector3 p = level_->transform()->position() * static_cast<float>(Replay::kTrackUnits);
    auto q = [](float v) {
        // A coordinate of 1.5 is stored as 1536; the clamp holds it within about a million world
        // units.
        return static_cast<int32_t>(std::clamp(std::lround(v), -(1L << 30), 1L << 30));
    };
    replay_.track.push_back({q(p.x), q(p.y), q(p.z)});
}

ReplayEnd ReplayRecorder::EndNow() const {
    ReplayEnd end;
    if (level_) {
        end.cleared = level_->tocoMeta;
        end.seconds = level_->playedSeconds;
        end.coins = level_->conteoMonedas;
    }
    end.falls = falls_;
    end.saves = saves_;
    return end;
}

void ReplayRecorder::StartOfFrame() {
    ApplyDue(false);
}

void ReplayRecorder::ApplyDue(bool late) {
    // Playing back: what the player did in this frame happens where it did.
    while (tape_ && tapeFrame >= 0 && eventCursor_ < tape_->events.size()) {
        const ReplayEvent& e = tape_->events[eventCursor_];
        // Stops at the first event not yet due, which relies on the events being in frame order.
        // If frame 12 has a click and a late key, the call at its start does the click and stops,
        // and the call at its end does the key.
        if (e.frame > tapeFrame || (e.frame == tapeFrame && e.late && !late)) break;
        ++eventCursor_;
        Apply(e.kind);
    }
}

void ReplayRecorder::EndOfFrame() {
    // Cleared before the return below, because still frames run the input hooks too.
    pastInput_ = false;
    if (tape_ && tapeFrame < 0) return;
    // Late events come before falls are counted, as they did in the recorded frame, where the key
    // was read before this hook.
    ApplyDue(true);
    frames_ = tape_ ? static_cast<size_t>(tapeFrame) + 1 : frames_ + 1;
    if (level_) {
        const bool down = level_->tocoSuelo && !level_->tocoMeta;
        // Only the change to being down counts, so lying there for many frames is one fall.
        // Touching the goal is not a fall.
        if (down && !wasDown_) ++falls_;
        wasDown_ = down;
    }
    if (tape_) return;
    if (!finished_ && !abandoned_) {
        replay_.frameSeconds.push_back(Time::realDeltaTime);
        replay_.frameScales.push_back(Time::frameTimeScale);
        if (replay_.frameSeconds.size() >= Replay::kMaxFrames) {
            abandoned_ = true;
            Log::Info("replay: the attempt is too long to keep");
            // Frees the memory of the long run; abandoned_ then keeps anything more from being
            // added. The ball's pushes are still rounded.
            replay_ = Replay();
        } else if (level_ && level_->tocoMeta) {
            Finish();
        }
    }
    if (finished_ && !kept_ && level_ && level_->gameIsSaved) KeepIfBest();
}

// Called after the goal frame and its falls have been added, so the run contains the frame that
// ended it.
void ReplayRecorder::Finish() {
    finished_ = true;
    replay_.end = EndNow();
    Last() = std::make_shared<const Replay>(replay_);
}

void ReplayRecorder::KeepIfBest() {
    // Set first, so the file is tried only once even if writing fails.
    kept_ = true;
    if (replay_.level < 1) return;
    const auto path = ReplayFile::BestRunPath(replay_.level);
    Replay old;
    std::string why;
    // The earlier file counts only if it can be read, was made on the same level file and reached
    // the goal. Otherwise this run replaces it even without a new best time, as a stale replay
    // could not be played anyway.
    const bool hasGood = ReplayFile::Read(path, old, &why) &&
                         old.levelChecksum == replay_.levelChecksum && old.end.cleared;
    if (!hasGood && !why.empty() && std::filesystem::exists(path))
        Log::Warning("replay: " + why + "; the new run takes its place");
    if (hasGood && !level_->newBestTime) {
        keptNote_ = "kept the earlier best run";
        return;
    }
    if (ReplayFile::Write(path, replay_, &why)) {
        keptNote_ = path.string();
        Log::Info("replay: best run of level " + std::to_string(replay_.level) + " kept in " +
                  path.string());
    } else {
        keptNote_ = why;
        Log::Warning("replay: the best run was not kept: " + why);
    }
}
