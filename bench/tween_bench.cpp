// Cost of advancing many simultaneous tweens: one engine frame each iteration, with 1,000
// endless tweens running (so none ends during the measurement). The empty frame is the
// baseline to subtract.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenShortcuts.h"

using namespace vx;

namespace {

constexpr int kTweens = 1000;
constexpr double kFrame = 1.0 / 60;

void RunFrames(benchmark::State& state, int tweens) {
    Engine::Get().Frame(kFrame);  // the first update reads every start value
    for (auto _ : state) Engine::Get().Frame(kFrame);
    state.counters["tweens"] = Tweening::ActiveCount();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * tweens);
    Engine::Get().Reset();
}

void BM_EmptyFrame(benchmark::State& state) {
    Engine::Get().Reset();
    RunFrames(state, 0);
}
BENCHMARK(BM_EmptyFrame);

void BM_FloatTweens(benchmark::State& state) {
    Engine::Get().Reset();
    std::vector<float> values(kTweens, 0.0f);
    for (int i = 0; i < kTweens; ++i) {
        float* v = &values[static_cast<size_t>(i)];
        Tweening::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1.0f + i * 0.001f)
            ->SetEase(Ease::InOutQuad)
            ->SetLoops(-1, LoopType::Yoyo)
            ->SetUpdate(i % 2 == 0);
    }
    RunFrames(state, kTweens);
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_FloatTweens);

void BM_PositionTweens(benchmark::State& state) {
    Engine::Get().Reset();
    SceneObject* root = SceneObject::Create("root");
    for (int i = 0; i < kTweens; ++i) {
        // Half of them under a parent, so world positions go through the parent's matrix.
        SceneObject* o = SceneObject::Create("mover", i % 2 ? root : nullptr);
        DOMove(o->transform(), Vector3(static_cast<float>(i), 1, 0), 0.5f + i * 0.001f)
            ->SetEase(Ease::OutBounce)
            ->SetLoops(-1, LoopType::Yoyo);
    }
    RunFrames(state, kTweens);
}
BENCHMARK(BM_PositionTweens);

// Churn: 1,000 short tweens made, run to their end and dropped, per iteration.
void BM_MakeAndFinish1000(benchmark::State& state) {
    Engine::Get().Reset();
    float value = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < kTweens; ++i)
            Tweening::To([&value] { return value; }, [&value](float x) { value = x; }, 1.0f, 0.01f);
        Engine::Get().Frame(kFrame);
    }
    benchmark::DoNotOptimize(value);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTweens);
    Engine::Get().Reset();
}
BENCHMARK(BM_MakeAndFinish1000);

}  // namespace

BENCHMARK_MAIN();
