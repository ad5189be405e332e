#pragma once
// Building blocks of the synthesized sounds: noise, oscillators, envelopes, filters and a
// few buffer operations. Used by the sound bank only; everything runs at kRate, mono.
// Hot paths avoid per-sample exp/sin: decays multiply, sines come from a table.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vx::synth {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kDt = 1.0f / kRate;

using Samples = std::vector<float>;

inline int ToSamples(float seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}
inline float MidiHz(float note) {
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}
inline float Fract(float x) {
    return x - std::floor(x);
}

// xorshift32: cheap and the same on every machine, so every run sounds the same.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    float Uniform() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    float Bipolar() { return Uniform() * 2.0f - 1.0f; }
    float Range(float a, float b) { return a + (b - a) * Uniform(); }
};

// Seed from a clip's name.
inline uint32_t Seed(const char* name) {
    uint32_t h = 2166136261u;
    for (const char* p = name; *p; ++p) h = (h ^ static_cast<uint8_t>(*p)) * 16777619u;
    return h;
}

// Sine from a table with linear interpolation. SineTable() has kSineTable + 1 entries.
constexpr int kSineTable = 4096;
const float* SineTable();
// Phase in cycles, 0 <= phase < 1 (callers keep their phases wrapped).
inline float Sine(const float* table, float phase) {
    float x = phase * kSineTable;
    int i = static_cast<int>(x);
    float f = x - static_cast<float>(i);
    return table[i] + (table[i + 1] - table[i]) * f;
}
// Any phase; slower.
inline float Sine(float phase) {
    return Sine(SineTable(), Fract(phase));
}
// Advances a phase by dt cycles, keeping it in 0..1.
inline float Advance(float phase, float dt) {
    phase += dt;
    return phase >= 1.0f ? phase - std::floor(phase) : phase;
}

// Band-limited steps (PolyBLEP) keep saws and squares from aliasing on high notes.
inline float Blep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}
inline float Saw(float t, float dt) {
    return 2.0f * t - 1.0f - Blep(t, dt);
}
inline float Square(float t, float dt, float duty = 0.5f) {
    float v = t < duty ? 1.0f : -1.0f;
    float u = t + 1.0f - duty;
    if (u >= 1.0f) u -= 1.0f;
    // Less the pulse's mean, so narrow pulses carry no offset.
    return v + Blep(t, dt) - Blep(u, dt) - (2.0f * duty - 1.0f);
}
inline float Triangle(float t) {
    return 1.0f - 4.0f * std::fabs(t - 0.5f);
}

// Per-sample factor of an exponential decay with time constant tau seconds.
inline float DecayFactor(float tau) {
    return std::exp(-kDt / std::max(tau, 1e-5f));
}

// State-variable filter (trapezoidal): low, band and high pass of one input.
struct Svf {
    float k = 1.0f, a1 = 0, a2 = 0, a3 = 0, ic1 = 0, ic2 = 0;
    void Set(float hz, float q) {
        float g = std::tan(kPi * std::clamp(hz, 10.0f, 0.45f * kRate) / kRate);
        k = 1.0f / q;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    struct Out {
        float low, band, high;
    };
    Out Process(float v0) {
        float v3 = v0 - ic2;
        float v1 = a1 * ic1 + a2 * v3;
        float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        return {v2, v1, v0 - k * v1 - v2};
    }
};

struct OnePole {
    float a = 1.0f, z = 0.0f;
    void Set(float hz) { a = 1.0f - std::exp(-kTwoPi * hz / kRate); }
    float Low(float x) { return z += a * (x - z); }
    float High(float x) { return x - Low(x); }
};

// Attack (linear), decay to a sustain level, release after `hold` seconds; exponential
// segments by multiplication.
struct Adsr {
    float attack = 0.005f, decay = 0.1f, sustain = 0.0f, release = 0.05f;
};
// Fills env[0..n) for a note held `hold` seconds; n covers the release.
void RenderEnvelope(const Adsr& a, float hold, float* env, int n);
inline int EnvelopeLength(const Adsr& a, float hold) {
    return ToSamples(hold + a.release * 5.0f);
}

// Buffer operations.
void Normalize(Samples& s, float peak);
float Peak(const Samples& s);
// Adds src into dst at offset, wrapping round the end (for loops).
void AddWrapped(Samples& dst, const float* src, int n, int offset, float gain = 1.0f);
// Adds src into dst at offset, growing dst when needed.
void AddAt(Samples& dst, const float* src, int n, int offset, float gain = 1.0f);
// Makes s loop without a seam: the last `fade` samples are crossfaded into the start and
// removed. The last sample of the result is followed by the first without a jump.
void FoldLoop(Samples& s, int fade);
// Short fade at the very end so a one-shot never ends in a click.
void FadeOutTail(Samples& s, float seconds);
// Gentle saturation that keeps peaks below 1.
void SoftClip(Samples& s, float drive);

}  // namespace vx::synth
