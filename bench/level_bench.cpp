// Level scenes: how long one takes to build, what a frame of play costs (also in the level
// with the most mechanisms), a physics step with 20 moving platforms, and how much faster
// than real time headless play runs.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>

#include "HeadlessPlay.h"
#include "level/LevelFile.h"
#include "mechanisms/MovingPlatform.h"
#include "platform/app/HeadlessHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/LevelScene.h"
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

// A generated square board of side n: walls round the edge, floor with water pools, holes,
// coins and inner walls spread over it, so every kind of tile and collider is built. Terraced,
// it has heights too: bands of six rows at levels 2, 1, 0 from the far end, over and over, a
// ramp up each step of one level and a drop at each step of two, so cliffs run along every
// band.
constexpr int kRampColumn = 5;  // clear of the pools, holes and inner walls

LevelData Board(int n, bool terraced = false) {
    std::string text = "level 1\nname Board\nthree-star-time 60\nmap\n";
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            char t = '.';
            if (r == 0 || c == 0 || r == n - 1 || c == n - 1) {
                t = '#';
            } else if (r == 1 && c == n / 2) {
                t = 'G';
            } else if (r == n - 2 && c == n / 2) {
                t = 'S';
            } else if (r % 8 == 4 && c % 8 >= 2 && c % 8 <= 4) {
                t = '~';
            } else if (r % 8 == 6 && c % 8 == 6) {
                t = 'O';
            } else if (r % 6 == 2 && c % 6 == 3) {
                t = 'c';
            } else if (r % 10 == 8 && c % 10 < 3) {
                t = '#';
            }
            if (terraced && c == kRampColumn && r > 0 && r < n - 1) t = '.';
            text += t;
        }
        text += '\n';
    }
    text += "end\n";
    if (terraced) {
        text += "heights\n";
        for (int r = 0; r < n; ++r) {
            const int band = r / 6, level = 2 - band % 3;
            for (int c = 0; c < n; ++c)
                text += r % 6 == 0 && band % 3 != 0 && c == kRampColumn
                            ? '^'
                            : static_cast<char>('0' + level);
            text += '\n';
        }
        text += "end\n";
    }
    LevelFileResult r = LevelFile::Parse(text, "board");
    if (!r.ok()) {
        std::fprintf(stderr, "level_bench: generated board refused: %s\n",
                     r.error.ToString().c_str());
        std::exit(1);
    }
    return *r.level;
}

// Building a generated board of side n into a scene and activating it, as a level load does
// (the previous board goes), and the physics world's first sync (the static batch), which a
// raycast forces.
double BuildBoard(const LevelData& level) {
    auto scene =
        Engine::Get().BuildDetached("Board", [&](Scene& s) { LevelScene::Build(s, level); });
    size_t objects = scene->objectCount();
    Engine::Get().ActivateScene(std::move(scene));
    benchmark::DoNotOptimize(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0)));
    return static_cast<double>(objects);
}

// The vertices of the meshes drawn in the active scene, each mesh counted once.
double DrawnVertices() {
    std::set<const Mesh*> seen;
    double vertices = 0;
    for (MeshRenderer* r : SceneObject::FindObjectsOfType<MeshRenderer>(true))
        if (r->mesh && seen.insert(r->mesh.get()).second) vertices += r->mesh->vertexCount();
    return vertices;
}

void BM_BoardBuild(benchmark::State& state) {
    Setup();
    Engine::Get().Reset();
    LevelData level = Board(static_cast<int>(state.range(0)));
    double objects = 0;
    for (auto _ : state) objects = BuildBoard(level);
    state.counters["objects"] = objects;
    state.counters["vertices"] = DrawnVertices();
    Engine::Get().Reset();
}
BENCHMARK(BM_BoardBuild)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_TerracedBoardBuild(benchmark::State& state) {
    Setup();
    Engine::Get().Reset();
    LevelData level = Board(static_cast<int>(state.range(0)), true);
    double objects = 0;
    for (auto _ : state) objects = BuildBoard(level);
    state.counters["objects"] = objects;
    state.counters["vertices"] = DrawnVertices();
    Engine::Get().Reset();
}
BENCHMARK(BM_TerracedBoardBuild)->Arg(64)->Unit(benchmark::kMillisecond);

// The shipped levels with mechanisms.
std::vector<int> MechanismLevels() {
    std::vector<int> out;
    for (int n : LevelFile::ShippedLevels()) {
        LevelFileResult r = LevelFile::Load(LevelFile::PathForLevel(n));
        if (r.ok() && !r.level->mechanisms.empty()) out.push_back(n);
    }
    return out;
}

// One frame of play (at 60 a second) once the count-in is over and the mechanisms have run
// for a while, the ball tilted gently.
void BM_MechanismLevelFrame(benchmark::State& state) {
    Setup();
    Engine::Get().Reset();
    const int n = static_cast<int>(state.range(0));
    SceneManager::LoadScene("Level" + std::to_string(n));
    HeadlessHost host;
    host.RunRealSeconds(3.6);
    Input::FeedDeviceType(DeviceType::Handheld);
    Input::FeedAcceleration({0.02f, 0.03f, -1.0f});
    host.RunGameSeconds(4.0);
    for (auto _ : state) host.RunFrames(1);
    state.counters["objects"] = static_cast<double>(SceneManager::ActiveScene().objectCount());
    Engine::Get().Reset();
    Input::Reset();
}

// 20 platforms travelling over a floor, the ball riding the first: one frame of 0.02 s is
// one physics step with every platform's FixedUpdate.
void BM_PhysicsStepTwentyMovingParts(benchmark::State& state) {
    Setup();
    Engine::Get().Reset();
    SceneObject* first = nullptr;
    {
        BuildScope build;
        SceneObject* floor = SceneObject::Create("Floor");
        floor->transform()->SetPosition(Vector3(0, -1.0f, 0));
        floor->AddComponent<BoxCollider>()->size = Vector3(60, 1, 60);
        for (int i = 0; i < 20; ++i) {
            SceneObject* p = SceneObject::Create("Platform");
            p->AddComponent<RigidBody>()->SetIsKinematic(true);
            p->AddComponent<BoxCollider>()->size = Vector3(0.96f, 0.12f, 0.96f);
            SceneObject* zone = SceneObject::Create("RideZone", p);
            zone->transform()->SetLocalPosition(Vector3(0, 0.3f, 0));
            auto* box = zone->AddComponent<BoxCollider>();
            box->size = Vector3(0.9f, 0.5f, 0.9f);
            box->isTrigger = true;
            auto* m = p->AddComponent<MovingPlatform>();
            const float x = -19.0f + 2.0f * static_cast<float>(i);
            m->path = {Vector3(x, 0, -5), Vector3(x, 0, 5)};
            m->speed = 1.0f + 0.05f * static_cast<float>(i);
            m->pause = 0.5f;
            m->moving = true;
            if (!first) first = p;
        }
        SceneObject* ball = SceneObject::Create("Ball");
        ball->SetTag("Player");
        ball->transform()->SetPosition(Vector3(-19.0f, 0.4f, -5));
        ball->AddComponent<RigidBody>();
        ball->AddComponent<SphereCollider>()->radius = 0.3f;
    }
    HeadlessHost host(Time::fixedDeltaTime);
    host.RunFrames(50);
    for (auto _ : state) host.RunFrames(1);
    state.counters["steps"] = static_cast<double>(Time::fixedStepCount);
    Engine::Get().Reset();
}
BENCHMARK(BM_PhysicsStepTwentyMovingParts)->Unit(benchmark::kMicrosecond);

void Register() {
    for (int n : MechanismLevels())
        benchmark::RegisterBenchmark(("MechanismLevelFrame/" + std::to_string(n)).c_str(),
                                     BM_MechanismLevelFrame)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond);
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

using bench::CpuSeconds;

// The shipped level with the most objects once built.
int BusiestLevel() {
    Setup();
    int best = 1;
    size_t most = 0;
    for (int n : LevelFile::ShippedLevels()) {
        Engine::Get().Reset();
        SceneManager::LoadScene(SceneName(n));
        size_t objects = SceneManager::ActiveScene().objectCount();
        if (objects > most) {
            most = objects;
            best = n;
        }
    }
    Engine::Get().Reset();
    return best;
}

// The automated player's clear of the level played back headless (HeadlessPlay.h): its frames'
// real time per second of wall and of CPU time, the best of three (the wall figure suffers
// from a loaded machine, the CPU figure less so). A steady tilt measured nothing like play:
// the ball soon fell, and the frames after a fall, with the game stopped, cost next to nothing.
void PrintPlaySpeed(int level, const char* what) {
    Setup();
    const auto run = bench::RecordClear(level);
    if (!run) {
        std::printf("headless play, Level%d (%s): the automated player does not clear it\n", level,
                    what);
        return;
    }
    bench::PlaySpeed best;
    for (int i = 0; i < 3; ++i) {
        const bench::PlaySpeed s = bench::PlayBack(run);
        if (s.ran && (!best.ran || s.cpu < best.cpu)) best = s;
    }
    std::printf(
        "headless play, Level%d (%s, %zu objects): the automated clear, %.1f s of frames in %.3f s "
        "wall, %.3f s CPU = %.0fx real time by wall, %.0fx by CPU (target >= 2000x)%s\n",
        level, what, best.objects, best.seconds, best.wall, best.cpu, best.byWall(), best.byCpu(),
        best.sameEnd ? "" : " (did NOT reach its recorded end)");
}

// Board builds, best of a few runs, next to the target, with the vertices drawn.
void PrintBuildTimes() {
    Setup();
    struct Size {
        int n;
        bool terraced;
    };
    for (Size size : {Size{16, false}, Size{32, false}, Size{64, false}, Size{64, true}}) {
        LevelData level = Board(size.n, size.terraced);
        double best = 1e9;
        Engine::Get().Reset();
        for (int run = 0; run < 5; ++run) {
            double t0 = CpuSeconds();
            BuildBoard(level);
            best = std::min(best, CpuSeconds() - t0);
        }
        std::printf("level build %dx%d%s: %.1f ms CPU%s, %.0f vertices drawn\n", size.n, size.n,
                    size.terraced ? " terraced" : "", best * 1000.0,
                    size.n == 64 ? " (target <= 30 ms)" : "", DrawnVertices());
    }
    Engine::Get().Reset();
}

// The shipped level with the most tiles: its build (CPU, best of five) and a headless frame
// of play with the ball rolling (CPU, the mean over ten seconds of frames at 60 a second).
void PrintLargestLevel() {
    Setup();
    int largest = 0;
    size_t most = 0;
    std::string size;
    for (int n : LevelFile::ShippedLevels()) {
        LevelFileResult r = LevelFile::Load(LevelFile::PathForLevel(n));
        if (!r.ok()) continue;
        size_t tiles = 0;
        for (Tile t : r.level->tiles) tiles += t != Tile::Empty ? 1 : 0;
        if (tiles > most) {
            most = tiles;
            largest = n;
            size = std::to_string(r.level->width) + "x" + std::to_string(r.level->height);
        }
    }
    if (largest == 0) return;
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        Engine::Get().Reset();
        const double t0 = CpuSeconds();
        SceneManager::LoadScene(SceneName(largest));
        best = std::min(best, CpuSeconds() - t0);
    }
    HeadlessHost host;
    host.RunRealSeconds(3.6);
    Input::FeedDeviceType(DeviceType::Handheld);
    Input::FeedAcceleration({0.05f, 0.08f, -1.0f});
    const int frames = 600;
    const double cpu0 = CpuSeconds();
    host.RunFrames(frames);
    const double frame = (CpuSeconds() - cpu0) / frames;
    std::printf(
        "largest shipped level, Level%d (%s board, %zu tiles): build %.1f ms CPU (target <= 30 "
        "ms), headless frame %.3f ms CPU (target <= 2 ms)\n",
        largest, size.c_str(), most, best * 1000.0, frame * 1000.0);
    Engine::Get().Reset();
    Input::Reset();
}
}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Register();
    benchmark::RunSpecifiedBenchmarks();
    PrintBuildTimes();
    PrintLargestLevel();
    int busiest = BusiestLevel();
    PrintPlaySpeed(7, busiest == 7 ? "also the busiest shipped level" : "the reference level");
    if (busiest != 7) PrintPlaySpeed(busiest, "the busiest shipped level");
    benchmark::Shutdown();
    return 0;
}
