/*
 * Runs a recorded attempt again: its level is loaded on the tape's starting clocks and the engine
 * is fed one taped frame after another, either in one go (Simulate) or paced by the display
 * (Watch). Watch only fills the single Session and installs Drive as the engine's frame driver;
 * Drive then loads, runs and draws, and Finish takes the session down and puts clocks and settings
 * in order. Pausing, seeking, changing speed and leaving just set fields of that Session, which
 * the next Drive acts on, so a level is loaded or left between frames. Both ways go through
 * LoadFromStart and RunTapeFrame, and read the end reached from the recorder.
 */
#include "level/ReplayPlayback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "level/FallInHole.h"
#include "level/LevelFile.h"
#include "level/LevelNumbers.h"
#include "level/ReplayRecorder.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/Renderer.h"
#include "settings/GlobalSettings.h"

using namespace vx;

namespace ReplayPlayback {
namespace {

// Frames run in one display frame at most: a fast-forward keeps the screen alive.
constexpr int kMaxFramesPerDisplay = 240;
// Behind by more than this, a slow machine drops the time rather than racing to catch up.
constexpr double kMaxBudget = 0.25;

// One watch, living from Watch until Finish; whether it exists is also the answer to Watching. The
// cursor is the next tape frame to run, so it equals the number of frames once the tape is
// through.
struct Session {
    std::shared_ptr<const Replay> tape;
    std::vector<double> elapsed;  // real seconds before each frame, and the total at the end
    std::string backTo;
    Engine::Clocks before;
    // Real time spent watching, pauses included; Finish moves the clocks on by it.
    double watched = 0.0;
    int savedMultiplier = 2;
    float savedSlowMotion = 8.0f;
    bool started = false, paused = false, ended = false, leave = false;
    Speed speed = Speed::Normal;
    size_t cursor = 0;
    // Tape seconds earned from the display but not yet spent on frames. The rest carries over to
    // the next display frame, which is how half speed can run a frame only every other time.
    double budget = 0.0;
    bool seeking = false;
    size_t seekTo = 0;
    std::string mismatch;
    Ref<SceneObject> controls;
};

std::unique_ptr<Session>& Current() {
    static std::unique_ptr<Session> s;
    return s;
}

std::function<SceneObject*()>& ControlsBuilder() {
    static std::function<SceneObject*()> f;
    return f;
}

// Only the live settings are changed. Watch has put the player's own values in the session
// beforehand and Finish writes them back; Simulate leaves the tape's values in place.
void ApplyBall(const Replay& r) {
    if (GlobalSettings* gs = GlobalSettings::Instance()) {
        gs->powerUpMultiplier = r.powerUpMultiplier;
        gs->slowMotionTimeOut = r.slowMotionTimeOut;
    }
}

// The level again, on the clocks it woke with. Between frames only.
ReplayRecorder* LoadFromStart(const std::shared_ptr<const Replay>& tape, std::string* why) {
    // The clocks must be back before the scene loads, because the level's timers and waits count
    // from the time it wakes at.
    Engine::Get().RestoreClocks(tape->start);
    ReplayRecorder::PlayNext(tape);
    const bool loaded = SceneManager::LoadScene(LevelNumbers::SceneName(tape->level));
    // The recorder takes the pending tape in its Awake, so a tape still pending means that no
    // recorder woke in this scene. It is then cleared, or the next level to load would take it and
    // play back instead of recording.
    const bool consumed = !ReplayRecorder::PlaybackPending();
    ReplayRecorder::PlayNext(nullptr);
    ReplayRecorder* rec = ReplayRecorder::Instance();
    if (!loaded || !consumed || !rec || !rec->playingBack()) {
        if (why) *why = "level " + std::to_string(tape->level) + " did not load for the replay";
        return nullptr;
    }
    ApplyBall(*tape);
    return rec;
}

// The frame index and time scale are set before Frame because the recorder's hooks read the index
// inside it. Frames must be run in order from 0, since the recorder's tilt and event cursors only
// move forward.
void RunTapeFrame(const Replay& tape, size_t i) {
    if (ReplayRecorder* rec = ReplayRecorder::Instance()) rec->tapeFrame = static_cast<long>(i);
    Time::timeScale = tape.frameScales[i];
    Engine::Get().Frame(tape.frameSeconds[i]);
}

// A frame that takes no time, for the controls while nothing plays.
void RunStillFrame() {
    // With -1 the recorder carries out no events and does not count the frame, so the tape stays
    // where it was however many of these run between two taped frames.
    if (ReplayRecorder* rec = ReplayRecorder::Instance()) rec->tapeFrame = -1;
    const float scale = Time::timeScale;
    Time::timeScale = 0.0f;
    Engine::Get().Frame(0.0);
    Time::timeScale = scale;
}

// Nothing moves in it: a pause, or the wait after a fall before the save.
bool Still(const Replay& tape, size_t i) {
    FallInHole* level = FallInHole::Instance();
    // A count-in also runs at time scale 0 but has to be seen at its own pace, so its frames are
    // not still. This looks at the level as it is now, so it holds only for the frame about to
    // run.
    return tape.frameScales[i] == 0.0f && level && !level->countIn;
}

double Factor(Speed s) {
    return s == Speed::Half ? 0.5 : s == Speed::Double ? 2.0 : 1.0;
}

// Reached once each time the tape runs out: ended stays set until Restart clears it, so scrubbing
// back and playing to the end compares again.
void CheckEnd(Session& s) {
    s.ended = true;
    ReplayRecorder* rec = ReplayRecorder::Instance();
    s.mismatch = rec ? Differences(s.tape->end, rec->EndNow()) : "the level is gone";
    if (!s.mismatch.empty())
        Log::Warning("replay: plays differently from its recording: " + s.mismatch);
}

void Restart(Session& s, size_t target) {
    std::string why;
    if (!LoadFromStart(s.tape, &why)) {
        Log::Error("replay: " + why);
        // Finish is left to the next Drive, because the current one still uses the session after
        // this returns.
        s.leave = true;
        return;
    }
    // The controls are built at the first load only. They are kept across scene loads, so a later
    // restart finds them still there and the player can go on dragging the same slider.
    if (!s.controls && ControlsBuilder()) {
        SceneObject* root = nullptr;
        {
            BuildScope build;
            root = ControlsBuilder()();
        }
        if (root) {
            DontDestroyOnLoad(root);
            s.controls = root;
        }
    }
    s.cursor = 0;
    s.ended = false;
    s.mismatch.clear();
    // Runs up to the target without pacing; the target frame itself is not run but is next. Target
    // 0 just leaves the freshly loaded level.
    while (s.cursor < target && s.cursor < s.tape->frameSeconds.size())
        RunTapeFrame(*s.tape, s.cursor++);
}

// Ends the watch between frames. The driver goes first, so that the engine runs its own frames
// again, and the session goes before the next scene loads, so that a new Watch is possible from
// there.
void Finish(Session& s) {
    Engine& engine = Engine::Get();
    engine.SetFrameDriver(nullptr);
    if (GlobalSettings* gs = GlobalSettings::Instance()) {
        gs->powerUpMultiplier = s.savedMultiplier;
        gs->slowMotionTimeOut = s.savedSlowMotion;
    }
    // The clocks go on from where they were before watching, never back.
    Engine::Clocks c = engine.SaveClocks();
    // Loading the tape set the clocks to the recording's. With 100 s on the clock before, 30 s
    // watched and the replay ending at 50 s, the game goes on at 130 s; had the replay ended at
    // 500 s, it would go on from 500.
    c.time = std::max(c.time, s.before.time + s.watched);
    c.fixedTime = std::max(c.fixedTime, s.before.fixedTime + s.watched);
    c.realtime = std::max(c.realtime, s.before.realtime + s.watched);
    c.frameCount = std::max(c.frameCount, s.before.frameCount);
    c.fixedStepCount = std::max(c.fixedStepCount, s.before.fixedStepCount);
    c.timeScale = 1.0f;
    engine.RestoreClocks(c);
    if (s.controls) Destroy(s.controls.get());
    // Copied out because the reset below destroys the session that s refers to.
    const std::string backTo = s.backTo;
    Current().reset();
    if (backTo.empty())
        Application::Quit();
    else
        SceneManager::LoadScene(backTo);
}

// Called by the engine in place of its own frame, with the real time passed. Each call runs none,
// one or many taped frames and then shows one picture.
void Drive(double realDelta) {
    Session& s = *Current();
    if (s.leave) {
        // Finish destroys the session, so s must not be touched after it. The engine still gets an
        // ordinary frame for this display.
        Finish(s);
        Engine::Get().Frame(realDelta);
        return;
    }
    s.watched += realDelta;
    const bool draw = Renderer::IsAutoRendering();
    // Taped frames run undrawn, and the last state is drawn once below. At double speed or in a
    // long seek, drawing each would cost time for pictures nobody sees.
    Renderer::SetAutoRender(false);
    bool ran = false;
    if (!s.started || s.seeking) {
        const size_t target = s.started ? s.seekTo : 0;
        s.seeking = false;
        // The simulation cannot run backwards, so a target behind the cursor means loading the
        // level again and running up to it. A target ahead just runs the frames between, all
        // within this call. Seeking works while paused too.
        if (!s.started || target < s.cursor) {
            s.started = true;
            Restart(s, target);
        } else {
            while (s.cursor < target) RunTapeFrame(*s.tape, s.cursor++);
        }
        // Time saved up before the jump does not belong to the new place; kept, it would run extra
        // frames right after it.
        s.budget = 0.0;
        ran = true;
    } else if (!s.paused && !s.ended) {
        const Replay& tape = *s.tape;
        // At 60 displays a second, double speed adds about 0.033 s, enough for two frames recorded
        // at 60 a second; half speed adds about 0.008 s, so one such frame runs every second
        // display.
        s.budget = std::min(s.budget + realDelta * Factor(s.speed), kMaxBudget);
        for (int n = 0; n < kMaxFramesPerDisplay && s.cursor < tape.frameSeconds.size(); ++n) {
            const bool still = Still(tape, s.cursor);
            const double need = tape.frameSeconds[s.cursor];
            // Still frames cost no budget, so a recorded pause is skipped quickly: up to 240 a
            // display, or 4 s of a pause recorded at 60 frames a second. They must still be run,
            // since events such as the respawn lie in them.
            if (!still && s.budget < need) break;
            if (!still) s.budget -= need;
            RunTapeFrame(tape, s.cursor++);
            ran = true;
        }
    }
    // Also catches a seek to the very end. After a failed load the cursor says nothing about the
    // level, hence the check of leave.
    if (!s.ended && s.cursor >= s.tape->frameSeconds.size() && !s.leave) CheckEnd(s);
    if (!ran) {
        Renderer::SetAutoRender(draw);
        // Paused, ended or short of budget: the engine still runs a frame of no length, which lets
        // the controls take input and be drawn.
        RunStillFrame();
    } else {
        Renderer::SetAutoRender(draw);
        if (draw) Renderer::RenderFrame();
    }
}

}  // namespace

std::string WhyNotPlayable(const Replay& r) {
    const auto path = LevelFile::PathForLevel(r.level);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return "a replay of level " + std::to_string(r.level) + ", which this game does not have";
    if (ReplayFile::LevelChecksum(r.level) != r.levelChecksum)
        return "a replay of level " + std::to_string(r.level) +
               " as it was before it changed; the level plays differently now";
    if (r.frameSeconds.empty()) return "a replay without frames";
    return "";
}

Outcome Simulate(std::shared_ptr<const Replay> tape, const std::function<void()>& eachFrame) {
    Outcome o;
    if (!tape) {
        o.error = "no replay";
        return o;
    }
    o.error = WhyNotPlayable(*tape);
    if (!o.error.empty()) return o;
    if (!LoadFromStart(tape, &o.error)) return o;
    o.ran = true;
    for (size_t i = 0; i < tape->frameSeconds.size(); ++i) {
        RunTapeFrame(*tape, i);
        ++o.frames;
        if (eachFrame) eachFrame();
    }
    // Looked up again after the loop, because the recorder goes with its level and a frame may
    // have left it.
    if (ReplayRecorder* rec = ReplayRecorder::Instance()) {
        o.end = rec->EndNow();
    } else {
        o.ran = false;
        o.error = "the level went away during the replay";
    }
    return o;
}

// Compares exactly, floats included: a deterministic run has to reach the same bits, so even the
// smallest drift in the time counts as a difference.
std::string Differences(const ReplayEnd& want, const ReplayEnd& got) {
    std::string out;
    auto line = [&out](const std::string& what, const std::string& a, const std::string& b) {
        out += what + ": recorded " + a + ", got " + b + "\n";
    };
    auto yes = [](bool b) { return std::string(b ? "yes" : "no"); };
    auto secs = [](float v) {
        char buf[32];
        // Nine significant digits tell any two floats apart. 12.3 and the next float above it
        // print as 12.3000002 and 12.3000011, where two decimals would show 12.30 for both.
        std::snprintf(buf, sizeof buf, "%.9g s", static_cast<double>(v));
        return std::string(buf);
    };
    if (want.cleared != got.cleared) line("cleared", yes(want.cleared), yes(got.cleared));
    if (want.seconds != got.seconds) line("time", secs(want.seconds), secs(got.seconds));
    if (want.coins != got.coins)
        line("coins", std::to_string(want.coins), std::to_string(got.coins));
    if (want.falls != got.falls)
        line("falls", std::to_string(want.falls), std::to_string(got.falls));
    if (want.saves != got.saves)
        line("saves", std::to_string(want.saves), std::to_string(got.saves));
    return out;
}

// Refusals go to stderr; the verdict, same or different, goes to stdout.
int CheckFile(const std::string& path) {
    auto tape = std::make_shared<Replay>();
    std::string why;
    if (!ReplayFile::Read(path, *tape, &why)) {
        std::fprintf(stderr, "vexol: replay refused: %s\n", why.c_str());
        return 2;
    }
    Outcome o = Simulate(tape);
    if (!o.ran) {
        std::fprintf(stderr, "vexol: replay refused: %s: %s\n", path.c_str(), o.error.c_str());
        return 2;
    }
    const std::string diff = Differences(tape->end, o.end);
    if (!diff.empty()) {
        std::printf("replay %s differs from its recording after %zu frames:\n%s", path.c_str(),
                    o.frames, diff.c_str());
        return 1;
    }
    std::printf(
        "replay %s: level %d %s, time %.2f s, coins %d, falls %d, saves %d, %zu frames: "
        "the same end as recorded\n",
        path.c_str(), tape->level, o.end.cleared ? "cleared" : "not cleared",
        static_cast<double>(o.end.seconds), o.end.coins, o.end.falls, o.end.saves, o.frames);
    return 0;
}

// ---------------------------------------------------------------- watching

bool Watch(std::shared_ptr<const Replay> tape, const std::string& backTo, std::string* why) {
    if (!tape) {
        if (why) *why = "no replay";
        return false;
    }
    // The session stays until Drive has finished it, so this also refuses a new watch between
    // Leave and the next frame.
    if (Current()) {
        // A second tap while the first one's replay has not begun yet.
        if (why) *why = "a replay is already playing";
        return false;
    }
    if (std::string w = WhyNotPlayable(*tape); !w.empty()) {
        if (why) *why = w;
        return false;
    }
    auto s = std::make_unique<Session>();
    s->tape = tape;
    s->backTo = backTo;
    s->before = Engine::Get().SaveClocks();
    if (GlobalSettings* gs = GlobalSettings::Instance()) {
        s->savedMultiplier = gs->powerUpMultiplier;
        s->savedSlowMotion = gs->slowMotionTimeOut;
    }
    // Frames of 0.02, 0.03 and 0.01 s give 0, 0.02, 0.05 and 0.06: one entry more than there are
    // frames, so a cursor at the end has a time as well.
    double t = 0.0;
    s->elapsed.reserve(tape->frameSeconds.size() + 1);
    for (double f : tape->frameSeconds) {
        s->elapsed.push_back(t);
        t += f;
    }
    s->elapsed.push_back(t);
    Current() = std::move(s);
    Engine::Get().SetFrameDriver(Drive);
    Log::Info("replay: watching level " + std::to_string(tape->level));
    return true;
}

bool Watching() {
    return static_cast<bool>(Current());
}

void Leave() {
    if (Current()) Current()->leave = true;
}

State Now() {
    State st;
    const Session* s = Current().get();
    if (!s) return st;
    st.paused = s->paused;
    st.ended = s->ended;
    st.speed = s->speed;
    st.frame = s->cursor;
    st.frames = s->tape->frameSeconds.size();
    st.seconds = s->elapsed[std::min(s->cursor, st.frames)];
    st.totalSeconds = s->elapsed.back();
    st.mismatch = s->mismatch;
    return st;
}

void SetPaused(bool paused) {
    if (Current()) Current()->paused = paused;
}

void SetSpeed(Speed speed) {
    if (Current()) Current()->speed = speed;
}

void SeekFrame(size_t frame) {
    Session* s = Current().get();
    if (!s) return;
    s->seeking = true;
    s->seekTo = std::min(frame, s->tape->frameSeconds.size());
}

void SeekFraction(float fraction) {
    Session* s = Current().get();
    if (!s) return;
    // Finds the last frame starting at or before the wanted time. With starts of 0, 0.02, 0.05 and
    // a total of 0.06, fraction 0.5 wants 0.03, the first later entry is 2, and frame 1 is chosen.
    // Fraction 1 gives 3, the end.
    const double want = std::clamp(static_cast<double>(fraction), 0.0, 1.0) * s->elapsed.back();
    const auto it = std::upper_bound(s->elapsed.begin(), s->elapsed.end(), want);
    SeekFrame(static_cast<size_t>(std::max<std::ptrdiff_t>(0, (it - s->elapsed.begin()) - 1)));
}

void SetControlsBuilder(std::function<SceneObject*()> build) {
    ControlsBuilder() = std::move(build);
}

}  // namespace ReplayPlayback

namespace ReplayPlayback {
namespace {

class WatchOnStart : public Component {
public:
    std::shared_ptr<const Replay> tape;
    void Start() override {
        std::string why;
        // The empty backTo makes Finish quit the application instead of loading a scene.
        if (!Watch(tape, "", &why)) {
            Log::Error("replay: " + why);
            Application::Quit();
        }
    }
};

}  // namespace

void RegisterWatchScene(const std::string& name, std::shared_ptr<const Replay> replay) {
    SceneManager::Register(name, [replay](Scene&) {
        // The tape is assigned after the component is added, which relies on Start running later
        // than this builder.
        SceneObject::Create("ReplayStarter")->AddComponent<WatchOnStart>()->tape = replay;
    });
}

}  // namespace ReplayPlayback
