// Headless play, level by level: the automated player's clear played back (HeadlessPlay.h),
// as real time per second of wall and CPU time, the cost of a frame and the heap allocations
// a frame makes. For a profile of one level:
//   perf record -g build/release/headless_bench --repeat 50 134
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "HeadlessPlay.h"
#include "level/LevelFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneManager.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/Scenes.h"

namespace {
// Counted only while a measured run goes, so start-up and level builds stay out of it.
bool gCounting = false;
unsigned long long gAllocations = 0;
// Returns null on failure and leaves the reaction to the caller: the throwing forms turn it into
// bad_alloc, the nothrow forms pass it on. malloc(0) may return null, which would look like a
// failure, so a request for 0 bytes asks for 1.
void* Take(std::size_t n) noexcept {
    if (gCounting) ++gAllocations;
    return std::malloc(n ? n : 1);
}
void Give(void* p) noexcept {
    std::free(p);
}
}  // namespace

// Every plain form, so no allocation is made by one allocator and freed by another.
void* operator new(std::size_t n) {
    if (void* p = Take(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = Take(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return Take(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return Take(n);
}
void operator delete(void* p) noexcept {
    Give(p);
}
void operator delete[](void* p) noexcept {
    Give(p);
}
// The size is not needed: free() finds the block from the pointer alone.
void operator delete(void* p, std::size_t) noexcept {
    Give(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Give(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Give(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Give(p);
}

using namespace vx;

namespace {

// The shipped level with the most objects once built.
int BusiestLevel() {
    // Level 1 is the answer if no level is listed. The strict comparison below keeps the earlier
    // level on a tie. Scenes are loaded by name, so main calls RegisterScenes() first.
    int best = 1;
    size_t most = 0;
    for (int n : LevelFile::ShippedLevels()) {
        Engine::Get().Reset();
        SceneManager::LoadScene("Level" + std::to_string(n));
        const size_t objects = SceneManager::ActiveScene().objectCount();
        if (objects > most) {
            most = objects;
            best = n;
        }
    }
    Engine::Get().Reset();
    return best;
}

void Report(int level, int repeats) {
    const auto run = bench::RecordClear(level);
    if (!run) {
        std::printf("Level%-3d the automated player does not clear it: not measured\n", level);
        return;
    }
    bench::PlaySpeed best;
    unsigned long long allocations = 0;
    for (int i = 0; i < repeats; ++i) {
        // PlayBack calls this with true after the first frame and with false after the last. The
        // counter is zeroed before counting starts and copied after it stops, so neither the level
        // build nor the work between repeats is counted.
        const bench::PlaySpeed s = bench::PlayBack(run, [&](bool timing) {
            if (timing) gAllocations = 0;
            gCounting = timing;
            if (!timing) allocations = gAllocations;
        });
        if (!s.ran) break;
        // The first run is taken as it is: best.cpu starts at 0, and no run could be below that.
        // Later runs replace it only with less CPU time.
        if (i == 0 || s.cpu < best.cpu) best = s;
    }
    // Past this check best.frames is at least 1, since PlayBack sets ran only when more than one
    // frame was seen, so the divisions by it below are sound.
    if (!best.ran) {
        std::printf("Level%-3d its recorded run did not play back\n", level);
        return;
    }
    // As an example, 60 s of recorded frames played in 0.03 s of CPU is 2000x, and over 3600
    // frames that makes 8.33 us a frame.
    std::printf(
        "Level%-3d %3zu objects, %5zu frames (%5.1f s): %6.0fx real time by wall, %6.0fx by CPU "
        "(target >= 2000x), %5.2f us CPU a frame, %5.1f allocations a frame%s\n",
        level, best.objects, best.frames, best.seconds, best.byWall(), best.byCpu(),
        best.cpu / static_cast<double>(best.frames) * 1e6,
        static_cast<double>(allocations) / static_cast<double>(best.frames),
        best.sameEnd ? "" : " (did NOT reach its recorded end)");
    // Shows each level's line at once even when the output goes to a pipe, as the next level may
    // take a while.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int repeats = 3;
    std::vector<int> levels;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--repeat" && i + 1 < argc) {
            // Takes the following argument as the count and steps past it. Zero, a negative number
            // or text without a leading number ends up as 1.
            repeats = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--help" || a == "-h") {
            std::printf(
                "headless_bench [--repeat N] [LEVEL...]\n"
                "  plays back the automated player's clear of each level N times (default 3) and\n"
                "  prints the best; levels default to 7, the busiest, 140 and 160\n");
            return 0;
        } else {
            levels.push_back(std::atoi(a.c_str()));
        }
    }
    // The process id keeps two runs at the same time out of each other's folder; the removal below
    // clears what an ended process with the same id may have left.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vexol-headless-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Paths::SetUserDataDir(dir);
    PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
    Log::SetLevel(LogLevel::Warning);
    RegisterScenes();
    // The search for the busiest level builds the shipped levels one after another, so it is done
    // only when no level was named.
    if (levels.empty()) levels = {7, BusiestLevel(), 140, 160};
    for (int n : levels) Report(n, repeats);
    Engine::Get().Reset();
    // The store is closed before its folder is removed, because its database file lies inside.
    PreferenceStore::CloseInstance();
    Paths::SetUserDataDir("");
    std::filesystem::remove_all(dir);
    return 0;
}
