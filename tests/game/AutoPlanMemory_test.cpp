// Planning a route needs memory for the board, not for every coin on it: a board with a coin
// on every 25th cell and one with a coin on every 4th peak at about the same heap use (both
// hold more coins than the route order is searched over exactly).
// Heap use is counted by this program's own allocator. (bench/autoplay_bench plans the
// largest board full of coins and prints its time and peak memory.)
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <malloc.h>

#include "level/LevelFile.h"
#include "tools/AutoPlanner.h"

namespace {

std::atomic<long long> live{0}, peak{0};

void Counted(void* p) {
    if (!p) return;
    const long long now = live += static_cast<long long>(malloc_usable_size(p));
    long long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

// Every form goes through these two, not through another operator: GCC's optimizer flags a
// delete forwarding to another delete as a mismatched pair.
void* Take(std::size_t n) noexcept {
    void* p = std::malloc(n ? n : 1);
    Counted(p);
    return p;
}
void Give(void* p) noexcept {
    if (p) live -= static_cast<long long>(malloc_usable_size(p));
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

namespace {

// A 32 x 32 floor, the goal at the top and the ball at the bottom; `coinEvery` puts a coin
// on every n-th floor cell.
LevelData Board(int coinEvery) {
    constexpr int kSide = 32;
    std::string map;
    int cell = 0;
    for (int row = 0; row < kSide; ++row) {
        for (int col = 0; col < kSide; ++col, ++cell) {
            if (row == 1 && col == kSide / 2)
                map += 'G';
            else if (row == kSide - 2 && col == kSide / 2)
                map += 'S';
            else
                map += cell % coinEvery == 0 ? 'c' : '.';
        }
        map += '\n';
    }
    LevelFileResult r = LevelFile::Parse(
        "level 1\nname Full Board\nthree-star-time 600\nmap\n" + map + "end\n", "board.txt");
    EXPECT_TRUE(r.ok()) << r.error.ToString();
    return r.ok() ? *r.level : LevelData{};
}

// The heap's peak above what was in use before, while planning.
long long PlanningPeak(const LevelData& level, AutoRoute& route) {
    peak = live.load();
    const long long before = live.load();
    route = PlanRoute(level);
    return peak.load() - before;
}

TEST(AutoPlanMemory, BoundedByTheBoardNotByTheCoins) {
    const LevelData few = Board(25), full = Board(4);
    ASSERT_GT(few.totalCoins, 32);
    ASSERT_GT(full.totalCoins, 6 * few.totalCoins);
    AutoRoute fewRoute, fullRoute;
    const long long fewPeak = PlanningPeak(few, fewRoute);
    const long long fullPeak = PlanningPeak(full, fullRoute);
    ASSERT_TRUE(fewRoute.ok) << fewRoute.error;
    ASSERT_TRUE(fullRoute.ok) << fullRoute.error;
    EXPECT_GT(fullRoute.plannedCoins, 0);
    const double mb = 1024.0 * 1024.0;
    EXPECT_LT(fullPeak, fewPeak * 3 / 2 + static_cast<long long>(4 * mb))
        << "few coins " << fewPeak / mb << " MB, many coins " << fullPeak / mb << " MB";
}

}  // namespace
