// Physics step time on a level-sized board: a ball rolling over 10 x 16 floor tiles inside
// four walls, past 30 trigger coins. Each engine frame of 0.02 s runs exactly one step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

using namespace vx;

namespace {

// Steers the ball round and round so that it keeps rolling over seams and through coins.
struct Circler : Component {
    void FixedUpdate() override {
        float a = static_cast<float>(Time::fixedTime) * 0.8f;
        GetComponent<RigidBody>()->AddForce(Vector3(std::cos(a), 0, std::sin(a)) * 6.0f);
    }
};

void BuildBoard() {
    constexpr int kWidth = 10, kDepth = 16;
    SceneObject* board = SceneObject::Create("Board");
    for (int x = 0; x < kWidth; ++x)
        for (int z = 0; z < kDepth; ++z) {
            SceneObject* tile = SceneObject::Create("Tile", board);
            tile->SetTag("Wood");
            tile->transform()->SetLocalPosition({x + 0.5f, -0.1f, z + 0.5f});
            tile->AddComponent<BoxCollider>()->size = {1, 0.2f, 1};
        }
    auto wall = [&](Vector3 c, Vector3 size) {
        SceneObject* w = SceneObject::Create("Wall", board);
        w->SetTag("Wood");
        w->transform()->SetLocalPosition(c);
        w->AddComponent<BoxCollider>()->size = size;
    };
    wall({kWidth * 0.5f, 0.5f, -0.5f}, {kWidth + 2.0f, 1, 1});
    wall({kWidth * 0.5f, 0.5f, kDepth + 0.5f}, {kWidth + 2.0f, 1, 1});
    wall({-0.5f, 0.5f, kDepth * 0.5f}, {1, 1, static_cast<float>(kDepth)});
    wall({kWidth + 0.5f, 0.5f, kDepth * 0.5f}, {1, 1, static_cast<float>(kDepth)});
    for (int i = 0; i < 30; ++i) {
        SceneObject* coin = SceneObject::Create("Coin");
        coin->SetTag("Moneda");
        coin->transform()->SetPosition({1.0f + (i % 5) * 2.0f, 0.5f, 1.0f + (i / 5) * 2.5f});
        auto* c = coin->AddComponent<SphereCollider>();
        c->radius = 0.3f;
        c->isTrigger = true;
    }
    SceneObject* ball = SceneObject::Create("Ball");
    ball->SetTag("Player");
    ball->transform()->SetPosition({5, 0.5f, 8});
    ball->AddComponent<SphereCollider>();
    ball->AddComponent<RigidBody>();
    ball->AddComponent<Circler>();
}

void BM_PhysicsStep(benchmark::State& state) {
    Engine::Get().Reset();
    BuildBoard();
    for (int i = 0; i < 100; ++i) Engine::Get().Frame(Time::fixedDeltaTime);  // settle, warm up
    for (auto _ : state) Engine::Get().Frame(Time::fixedDeltaTime);
    state.SetLabel("one 0.02 s step per iteration, 160 tiles, 4 walls, 30 coins, 1 ball");
    Engine::Get().Reset();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// Building the board and its first step, which merges the tiles into one mesh.
void BM_BoardBuildAndFirstStep(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Get().Reset();
        state.ResumeTiming();
        BuildBoard();
        Engine::Get().Frame(Time::fixedDeltaTime);
    }
    Engine::Get().Reset();
}
BENCHMARK(BM_BoardBuildAndFirstStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
