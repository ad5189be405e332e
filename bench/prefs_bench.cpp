// Preference store speed: committed writes (each one fsync'ed) and reads.
// The store lives in a fresh folder under $TMPDIR, so run it on the disk you care about.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/PreferenceStore.h"

namespace {
namespace fs = std::filesystem;

constexpr int kWrites = 10000;

// The per-level keys of 160 levels: about the number of keys a played-through game holds.
std::vector<std::string> LevelKeys() {
    std::vector<std::string> keys;
    for (int n = 1; n <= 160; ++n) {
        const std::string level = "Level" + std::to_string(n);
        for (const char* suffix : {"", "_hiscore", "_besttime", "_stars"})
            keys.push_back(level + suffix);
    }
    return keys;
}

struct TempStore {
    fs::path dir;
    std::unique_ptr<vx::PreferenceStore> store;

    TempStore() {
        std::string tmpl = (fs::temp_directory_path() / "vexol-prefs-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir = tmpl;
        store = std::make_unique<vx::PreferenceStore>(dir / "prefs.sqlite3");
    }
    ~TempStore() {
        store.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// 10,000 writes that each change a value: every one is a commit on disk.
void BM_SetInt(benchmark::State& state) {
    TempStore t;
    const auto keys = LevelKeys();
    std::int32_t value = 0;
    for (auto _ : state) {
        for (int i = 0; i < kWrites; ++i) t.store->SetInt(keys[i % keys.size()], ++value);
    }
    state.counters["writes/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kWrites, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SetInt)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 writes of the value already stored: nothing reaches the disk.
void BM_SetIntUnchanged(benchmark::State& state) {
    TempStore t;
    const auto keys = LevelKeys();
    for (const auto& k : keys) t.store->SetInt(k, 1);
    for (auto _ : state) {
        for (int i = 0; i < kWrites; ++i) t.store->SetInt(keys[i % keys.size()], 1);
    }
    state.counters["writes/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kWrites, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SetIntUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads of stored keys; every third one is missing and reads the default.
void BM_GetInt(benchmark::State& state) {
    TempStore t;
    const auto keys = LevelKeys();
    for (size_t i = 0; i < keys.size(); ++i)
        if (i % 3 != 0) t.store->SetInt(keys[i], static_cast<std::int32_t>(i));
    std::int64_t sum = 0;
    for (auto _ : state) {
        for (const auto& k : keys) sum += t.store->GetInt(k);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["reads/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * keys.size(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GetString(benchmark::State& state) {
    TempStore t;
    t.store->SetString("CurrentLanguage", "English");
    t.store->SetString("SkinAvailabilityLong", "-9223372036854775807");
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.store->GetString("CurrentLanguage"));
        benchmark::DoNotOptimize(t.store->GetString("SkinAvailabilityLong"));
    }
    state.counters["reads/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2,
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetString)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
