// Level mechanisms: a frame of play in the shipped level with the most mechanisms (cannons
// firing, fences, platforms), and a physics step with 20 moving platforms, one carrying the
// ball.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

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
#include "platform/physics/RigidBody.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/Scenes.h"

using namespace vx;

namespace {

void Setup() {
    static bool once = [] {
        auto dir = std::filesystem::temp_directory_path() / "vexol-mechanisms-bench";
        std::filesystem::remove_all(dir);
        PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        Log::SetLevel(LogLevel::Warning);
        RegisterScenes();
        return true;
    }();
    (void)once;
}

// The shipped level with the most mechanism lines.
int BusiestLevel() {
    int best = 0;
    size_t most = 0;
    for (int n : LevelFile::ShippedLevels()) {
        LevelFileResult r = LevelFile::Load(LevelFile::PathForLevel(n));
        if (r.ok() && r.level->mechanisms.size() > most) {
            most = r.level->mechanisms.size();
            best = n;
        }
    }
    return best;
}

// One frame of play (at 60 a second) once the count-in is over and the mechanisms have run
// for a while, the ball tilted gently.
void BM_BusiestMechanismLevelFrame(benchmark::State& state) {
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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const int busiest = BusiestLevel();
    if (busiest > 0) {
        std::printf("busiest mechanism level: %d\n", busiest);
        benchmark::RegisterBenchmark(
            ("BusiestMechanismLevelFrame/" + std::to_string(busiest)).c_str(),
            BM_BusiestMechanismLevelFrame)
            ->Arg(busiest)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
