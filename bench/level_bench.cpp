// Level scenes: how long one takes to build, what a frame of play costs, and how much
// faster than real time headless play runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "level/LevelFile.h"
#include "platform/app/HeadlessHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/Scenes.h"

using namespace vx;

namespace {

void Setup() {
    static bool once = [] {
        auto dir = std::filesystem::temp_directory_path() / "vexol-level-bench";
        std::filesystem::remove_all(dir);
        PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        Log::SetLevel(LogLevel::Warning);
        RegisterScenes();
        return true;
    }();
    (void)once;
}

std::string SceneName(int64_t n) {
    return "Level" + std::to_string(n);
}

void BM_LevelBuild(benchmark::State& state) {
    Setup();
    Engine::Get().Reset();
    for (auto _ : state) {
        SceneManager::LoadScene(SceneName(state.range(0)));  // builds and activates at once
        benchmark::ClobberMemory();
    }
    state.counters["objects"] = static_cast<double>(SceneManager::ActiveScene().objectCount());
    Engine::Get().Reset();
}

// One frame of play with the ball rolling: one fixed step (physics, triggers) and the
// frame work of every component.
void BM_LevelPlayFrame(benchmark::State& state) {
    Setup();
    Engine::Get().Reset();
    SceneManager::LoadScene(SceneName(state.range(0)));
    HeadlessHost host(0.02);
    host.RunRealSeconds(3.6);  // the count-in
    Input::FeedDeviceType(DeviceType::Handheld);
    Input::FeedAcceleration({0.05f, 0.08f, -1.0f});
    for (auto _ : state) host.RunFrames(1);
    Engine::Get().Reset();
    Input::Reset();
}

void Register() {
    for (int n : LevelFile::ShippedLevels()) {
        benchmark::RegisterBenchmark(("LevelBuild/" + std::to_string(n)).c_str(), BM_LevelBuild)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("LevelPlayFrame/" + std::to_string(n)).c_str(),
                                     BM_LevelPlayFrame)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond);
    }
}

// 60 s of game time in level 1 at 60 frames a second: simulated seconds per wall second.
void PrintPlaySpeed() {
    Setup();
    Engine::Get().Reset();
    SceneManager::LoadScene("Level1");
    HeadlessHost host;
    host.RunRealSeconds(3.6);
    Input::FeedDeviceType(DeviceType::Handheld);
    Input::FeedAcceleration({0.1f, 0.05f, -1.0f});
    auto t0 = std::chrono::steady_clock::now();
    host.RunGameSeconds(60.0);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("headless play: 60 s of game time in %.3f s of wall time = %.0fx real time\n", wall,
                60.0 / wall);
    Engine::Get().Reset();
    Input::Reset();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Register();
    benchmark::RunSpecifiedBenchmarks();
    PrintPlaySpeed();
    benchmark::Shutdown();
    return 0;
}
