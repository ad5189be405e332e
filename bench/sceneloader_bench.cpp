// Scene changes behind the loader's spinner in a window (Xvfb, Mesa's software renderer,
// 540x960): for each shipped level, loaded from the level before it, the frames drawn from
// the request to the new scene's first frame: how many, the median, the longest (the frame
// that builds the level at its end) and the time from the request to the new scene.
// Frame times include finishing the drawing (glFinish). Needs Xvfb; without it the figures
// are skipped with a note. Build time alone per level: level_bench's BM_LevelBuild.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/platform/render/XvfbDisplay.h"
#include "level/LevelFile.h"
#include "levelselect/SceneLoader.h"
#include "platform/app/WindowHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/Scenes.h"

using namespace vx;

namespace {

testx::XvfbDisplay& Display() {
    static testx::XvfbDisplay display;
    return display;
}

struct Session {
    std::unique_ptr<WindowHost> host;
    std::string error;
};

Session& Window() {
    static Session s = [] {
        Session out;
        if (!Display().ok()) {
            out.error = Display().why();
            return out;
        }
        auto dir = std::filesystem::temp_directory_path() / "vexol-sceneloader-bench";
        std::filesystem::remove_all(dir);
        PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        Log::SetLevel(LogLevel::Warning);
        RegisterScenes();
        out.host = std::make_unique<WindowHost>(WindowOptions{});
        if (!out.host->Open(&out.error)) out.host.reset();
        return out;
    }();
    return s;
}

int ShippedLevels() {
    int n = 0;
    while (std::filesystem::exists(LevelFile::PathForLevel(n + 1))) ++n;
    return n;
}

void BM_LoaderFramesWhileALevelBuilds(benchmark::State& state) {
    Session& w = Window();
    if (!w.host) {
        state.SkipWithError(("no window: " + w.error).c_str());
        return;
    }
    const int level = static_cast<int>(state.range(0));
    if (level > ShippedLevels()) {
        state.SkipWithError("not shipped");
        return;
    }
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        Engine::Get().Reset();
        // The level before (the level-select screen for level 1), settled.
        SceneManager::LoadScene(level == 1 ? "LevelSelectMenu" : "Level" + std::to_string(level - 1));
        for (int i = 0; i < 30; ++i) w.host->Step(1.0 / 60);
        const std::string next = "Level" + std::to_string(level);
        Time::timeScale = 1.0f;  // as a paused level's back key does
        if (!SceneLoader::Instance()) {
            state.SkipWithError("no SceneLoader in the scene before");
            return;
        }
        SceneLoader::Instance()->Loadlevel(next);
        std::vector<double> frames;
        const auto start = Clock::now();
        while (SceneManager::ActiveSceneName() != next && frames.size() < 600) {
            auto t0 = Clock::now();
            w.host->Step(1.0 / 60);
            w.host->Finish();
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        const double total =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        state.counters["frames"] = static_cast<double>(frames.size());
        state.counters["median_ms"] = sorted.empty() ? 0 : sorted[sorted.size() / 2];
        state.counters["longest_ms"] = sorted.empty() ? 0 : sorted.back();
        state.counters["request_to_scene_ms"] = total;
        Engine::Get().Reset();
    }
}
BENCHMARK(BM_LoaderFramesWhileALevelBuilds)
    ->DenseRange(1, 16)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
