#pragma once
// Headless play speed as the benchmarks measure it: the automated player clears a level once
// (recording its run), then the recorded frames play back headless, the ball rolling the
// whole route through coins, buttons and mechanisms into the goal. Only the frames are timed:
// the level build and the player's planning are not play. A steady tilt is no measure: the
// ball soon falls, and frames with the game stopped cost next to nothing.
#include <time.h>

#include <chrono>
#include <functional>
#include <memory>

#include "level/Replay.h"
#include "level/ReplayPlayback.h"
#include "level/ReplayRecorder.h"
#include "platform/app/HeadlessHost.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "tools/AutoPlayRunner.h"

namespace bench {

inline double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The automated player's run of level n, or null when it did not clear it.
inline std::shared_ptr<const Replay> RecordClear(int n) {
    vx::Engine::Get().Reset();
    ReplayRecorder::ForgetLastRun();
    vx::HeadlessHost host;
    const AutoPlayResult r = AutoPlay::PlayLevel(n, host);
    auto run = ReplayRecorder::LastRun();
    vx::Engine::Get().Reset();
    return r.cleared ? run : nullptr;
}

struct PlaySpeed {
    bool ran = false;
    bool sameEnd = false;  // the playback reached the recorded end
    size_t objects = 0;
    size_t frames = 0;     // timed frames (all but the first, which builds the level)
    double seconds = 0.0;  // their real time, as recorded
    double wall = 0.0, cpu = 0.0;
    double byWall() const { return wall > 0 ? seconds / wall : 0.0; }
    double byCpu() const { return cpu > 0 ? seconds / cpu : 0.0; }
};

// Plays `run` back once. onTiming(true) runs as the timing starts, onTiming(false) as it ends
// (an allocation counter is switched with it).
inline PlaySpeed PlayBack(const std::shared_ptr<const Replay>& run,
                          const std::function<void(bool timing)>& onTiming = {}) {
    PlaySpeed s;
    if (!run) return s;
    vx::Engine::Get().Reset();
    size_t frame = 0;
    double cpu0 = 0.0;
    std::chrono::steady_clock::time_point t0;
    const ReplayPlayback::Outcome o = ReplayPlayback::Simulate(run, [&] {
        if (frame++ != 0) return;
        s.objects = vx::SceneManager::ActiveScene().objectCount();
        if (onTiming) onTiming(true);
        cpu0 = CpuSeconds();
        t0 = std::chrono::steady_clock::now();
    });
    s.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    s.cpu = CpuSeconds() - cpu0;
    if (onTiming) onTiming(false);
    s.ran = o.ran && frame > 1;
    s.sameEnd = ReplayPlayback::Differences(run->end, o.end).empty();
    s.frames = frame > 0 ? frame - 1 : 0;
    for (size_t i = 1; i < run->frameSeconds.size() && i <= s.frames; ++i)
        s.seconds += run->frameSeconds[i];
    vx::Engine::Get().Reset();
    return s;
}

}  // namespace bench
