// Frame overhead of the engine itself.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

using namespace vx;

namespace {

// Overrides no callback, so frames with it show the engine's own cost per component.
struct Idle : Component {};
struct Ticking : Component {
    float t = 0;
    void Update() override { t += Time::deltaTime; }
    void FixedUpdate() override { t += 1; }
};

template <class C>
void FrameWith(benchmark::State& state) {
    Engine::Get().Reset();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) SceneObject::Create("o")->AddComponent<C>();
    Engine::Get().Frame(1.0 / 60);  // Start everything
    for (auto _ : state) Engine::Get().Frame(1.0 / 60);
    state.counters["components"] = n;
    state.SetItemsProcessed(state.iterations() * n);
    Engine::Get().Reset();
}

void BM_FrameIdleComponents(benchmark::State& s) {
    FrameWith<Idle>(s);
}
void BM_FrameTickingComponents(benchmark::State& s) {
    FrameWith<Ticking>(s);
}
// Arg(0) times a frame with no components added, the base to subtract: what is left of the 1000
// figure, divided by 1000, is the cost of one idle component.
BENCHMARK(BM_FrameIdleComponents)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameTickingComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The frame is inside the loop, so a pass costs a whole frame besides the creation and the
// Destroy(); the Arg(0) run above gives an idea of the frame's share.
void BM_CreateAndDestroyObject(benchmark::State& state) {
    Engine::Get().Reset();
    for (auto _ : state) {
        SceneObject* o = SceneObject::Create("tmp");
        o->AddComponent<Idle>();
        Destroy(o);
        Engine::Get().Frame(1.0 / 60);
    }
    Engine::Get().Reset();
}
BENCHMARK(BM_CreateAndDestroyObject)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
