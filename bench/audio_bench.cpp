// Sound bank synthesis (what start-up pays for its sounds), uploading to OpenAL, and the
// per-frame cost of keeping playing sources in step with their voices.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

using namespace vx;

namespace {

// Fetches each clip through Get(), which can mean synthesis, so both callers use it outside their
// timed part.
double AudioSeconds() {
    double s = 0;
    for (const std::string& n : SoundBank::Names()) s += SoundBank::Get(n)->length;
    return s;
}

// Clear() sits inside the timed loop so that each pass starts from an empty bank; the clearing
// itself is part of the figure.
void BM_SoundBankWhole(benchmark::State& state) {
    for (auto _ : state) {
        SoundBank::Clear();
        benchmark::DoNotOptimize(SoundBank::SynthesizeAll());
    }
    state.counters["clips"] = static_cast<double>(SoundBank::Names().size());
    state.counters["audio_seconds"] = AudioSeconds();
}
BENCHMARK(BM_SoundBankWhole)->Unit(benchmark::kMillisecond);

// Registered by main, once per bank name, with the name passed as the extra argument. Emptying the
// bank makes Get() synthesise the clip on each pass.
void BM_Clip(benchmark::State& state, const std::string& name) {
    for (auto _ : state) {
        SoundBank::Clear();
        benchmark::DoNotOptimize(SoundBank::Get(name));
    }
    state.counters["audio_seconds"] = SoundBank::Get(name)->length;
}

// The first sound of a run: open the output and upload the main theme.
void BM_OpenAndUploadMainTheme(benchmark::State& state) {
    // Fetched before the loop, so synthesis of the theme stays out of the timing.
    AudioClipPtr theme = SoundBank::Get("music_main");
    AudioOutput::SetMode(AudioOutput::Mode::Loopback);
    for (auto _ : state) {
        // Closing here makes Play() below meet a closed output on each pass, not just the first.
        // The reset and the close are timed along with the opening and the upload.
        Engine::Get().Reset();
        AudioOutput::Close();
        auto* s = SceneObject::Create("music")->AddComponent<AudioSource>();
        s->clip = theme;
        s->loop = true;
        s->Play();
        if (!s->Output().voice) state.SkipWithError("no loopback output");
    }
    Engine::Get().Reset();
    AudioOutput::Close();
}
BENCHMARK(BM_OpenAndUploadMainTheme)->Unit(benchmark::kMillisecond);

// One frame of the engine with N sources playing through voices (sound bank clips,
// loopback output, nothing mixed).
void BM_FrameWithPlayingSources(benchmark::State& state) {
    AudioOutput::SetMode(AudioOutput::Mode::Loopback);
    Engine::Get().Reset();
    // The sources are given this local's address, so the engine is reset below before the mixer
    // goes out of scope.
    AudioMixer mixer;
    const char* clips[] = {"rolling_loop", "laser_hum", "barrier_hum", "spark_crackle"};
    for (int i = 0; i < state.range(0); ++i) {
        auto* s = SceneObject::Create("src")->AddComponent<AudioSource>();
        // The four clips are dealt out in turn: 8 sources get two of each, 64 get sixteen.
        s->clip = SoundBank::Get(clips[i % 4]);
        s->loop = true;
        s->outputMixer = &mixer;
        s->Play();
    }
    float t = 0;
    for (auto _ : state) {
        t += 0.01f;
        // Only the fraction of t counts: the pitch climbs from 0.8 towards 1.0 and drops back
        // about every 100 frames, so t = 1.25 gives 0.85.
        mixer.SetFloat("MainPitch", 0.8f + 0.2f * (t - static_cast<float>(static_cast<int>(t))));
        Engine::Get().Frame(1.0 / 60);
    }
    state.counters["voices"] = AudioOutput::GetStats().voicesInUse;
    Engine::Get().Reset();
    AudioOutput::Close();
}
BENCHMARK(BM_FrameWithPlayingSources)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Cold synthesis of each clip once, as start-up meets it.
    SoundBank::Clear();
    std::printf("%-14s %9s %9s\n", "clip", "audio s", "synth ms");
    double total = 0;
    for (const std::string& n : SoundBank::Names()) {
        auto t0 = std::chrono::steady_clock::now();
        AudioClipPtr c = SoundBank::Get(n);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
        total += ms;
        std::printf("%-14s %9.2f %9.2f\n", n.c_str(), c->length, ms);
    }
    std::printf("%-14s %9.2f %9.2f  (whole bank, cold, once)\n", "total", AudioSeconds(), total);

    // The names come from the bank at run time, so registration happens here, and it has to come
    // before RunSpecifiedBenchmarks().
    for (const std::string& n : SoundBank::Names())
        benchmark::RegisterBenchmark(("BM_Clip/" + n).c_str(), BM_Clip, n)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
