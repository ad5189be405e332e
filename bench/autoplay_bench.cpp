// The automated player clearing the shipped levels headless: simulated seconds per wall
// second (count-ins included), the longest single clear, and what planning a route costs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "level/LevelFile.h"
#include "platform/app/HeadlessHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "tools/AutoPlanner.h"
#include "tools/AutoPlayRunner.h"

namespace fs = std::filesystem;

namespace {

// Saved data goes to a scratch folder for the whole run.
struct ScratchStore {
    ScratchStore() {
        dir = fs::temp_directory_path() / ("vexol-autoplay-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        vx::PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        vx::Log::SetLevel(vx::LogLevel::Warning);
    }
    ~ScratchStore() {
        vx::Engine::Get().Reset();
        vx::PreferenceStore::CloseInstance();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

void BM_ClearShippedLevels(benchmark::State& state) {
    ScratchStore store;
    const std::vector<int> levels = LevelFile::ShippedLevels();
    double simulated = 0.0, wall = 0.0, played = 0.0, longest = 0.0;
    int cleared = 0, runs = 0, longestLevel = 0;
    for (auto _ : state) {
        for (int n : levels) {
            vx::HeadlessHost host;
            const auto start = std::chrono::steady_clock::now();
            AutoPlayResult r = AutoPlay::PlayLevel(n, host);
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            simulated += r.simulatedSeconds;
            played += r.seconds;
            cleared += r.cleared ? 1 : 0;
            ++runs;
            if (r.cleared && r.seconds > longest) {
                longest = r.seconds;
                longestLevel = n;
            }
        }
    }
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0.0;
    state.counters["play_s_per_wall_s"] = wall > 0 ? played / wall : 0.0;
    state.counters["longest_clear_s"] = longest;
    state.counters["longest_level"] = longestLevel;
    state.counters["cleared_share"] = runs ? static_cast<double>(cleared) / runs : 0.0;
}
BENCHMARK(BM_ClearShippedLevels)->Unit(benchmark::kMillisecond);

// Route planning alone, per level (the grid search, the order of items, the speed profile).
void BM_PlanRoute(benchmark::State& state) {
    LevelFileResult r = LevelFile::Load(LevelFile::PathForLevel(static_cast<int>(state.range(0))));
    if (!r.ok()) {
        state.SkipWithError(r.error.ToString().c_str());
        return;
    }
    for (auto _ : state) {
        AutoRoute route = PlanRoute(*r.level);
        benchmark::DoNotOptimize(route.samples.data());
    }
}
BENCHMARK(BM_PlanRoute)->DenseRange(1, 10)->Unit(benchmark::kMillisecond);

// A 64 x 64 board (the largest a level file holds) with a coin on every free cell: route
// planning's time, and the process's peak resident memory once it has planned. Run it alone
// for a clean peak: autoplay_bench --benchmark_filter=FullBoard
void BM_PlanFullBoard(benchmark::State& state) {
    constexpr int kSide = LevelFile::kMaxMapSide;
    std::string map;
    for (int row = 0; row < kSide; ++row) {
        for (int col = 0; col < kSide; ++col)
            map += row == 1 && col == kSide / 2           ? 'G'
                   : row == kSide - 2 && col == kSide / 2 ? 'S'
                                                          : 'c';
        map += '\n';
    }
    LevelFileResult r = LevelFile::Parse(
        "level 1\nname Full Board\nthree-star-time 600\nmap\n" + map + "end\n", "board.txt");
    if (!r.ok()) {
        state.SkipWithError(r.error.ToString().c_str());
        return;
    }
    int planned = 0;
    for (auto _ : state) {
        AutoRoute route = PlanRoute(*r.level);
        planned = route.plannedCoins;
        benchmark::DoNotOptimize(route.samples.data());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["coins"] = r.level->totalCoins;
    state.counters["planned_coins"] = planned;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PlanFullBoard)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
