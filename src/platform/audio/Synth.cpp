/*
 * Builds the shared sine table and renders or edits whole sample buffers. Envelopes are written
 * into a caller's array; the mixing functions add such raw arrays into a Samples buffer, wrapping
 * round for loops or growing for one-shots. The other operations measure or reshape a finished
 * buffer in place.
 */
#include "platform/audio/Synth.h"

#include <array>

namespace vx::synth {
const float* SineTable() {
    // The extra last entry lets Sine read table[i + 1] at i = 4095 without a wrap.
    static const auto table = [] {
        std::array<float, kSineTable + 1> t{};
        for (int i = 0; i <= kSineTable; ++i)
            t[static_cast<size_t>(i)] = static_cast<float>(std::sin(2.0 * M_PI * i / kSineTable));
        return t;
    }();
    return table.data();
}

void RenderEnvelope(const Adsr& a, float hold, float* env, int n) {
    const int attack = std::max(1, ToSamples(a.attack));
    // The attack is finished even when hold is shorter: with attack at 100 samples and hold at 40,
    // decay is skipped and release starts at sample 100.
    const int holdEnd = std::max(attack, ToSamples(hold));
    const float kd = DecayFactor(a.decay);
    const float kr = DecayFactor(a.release);
    float level = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (i < attack) {
            level = static_cast<float>(i + 1) / static_cast<float>(attack);
        } else if (i < holdEnd) {
            level = a.sustain + (level - a.sustain) * kd;
        } else {
            level *= kr;
        }
        env[i] = level;
    }
}

float Peak(const Samples& s) {
    float p = 0.0f;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

void Normalize(Samples& s, float peak) {
    float p = Peak(s);
    if (p <= 1e-9f) return;
    float g = peak / p;
    for (float& v : s) v *= g;
}

void AddWrapped(Samples& dst, const float* src, int n, int offset, float gain) {
    const int size = static_cast<int>(dst.size());
    if (size == 0) return;
    offset %= size;
    // C++ remainders keep the sign: -3 with size 10 stays -3 and becomes 7 here.
    if (offset < 0) offset += size;
    float* d = dst.data();
    int i = 0;
    while (i < n) {
        int run = std::min(n - i, size - offset);
        for (int j = 0; j < run; ++j) d[offset + j] += src[i + j] * gain;
        i += run;
        offset = 0;
    }
}

void AddAt(Samples& dst, const float* src, int n, int offset, float gain) {
    if (offset < 0) {
        // Subtracting the negative offset moves src forward: an offset of -3 skips three samples
        // and shortens n by three.
        src -= offset;
        n += offset;
        offset = 0;
    }
    if (n <= 0) return;
    if (static_cast<int>(dst.size()) < offset + n)
        dst.resize(static_cast<size_t>(offset + n), 0.0f);
    float* d = dst.data() + offset;
    for (int i = 0; i < n; ++i) d[i] += src[i] * gain;
}

void FoldLoop(Samples& s, int fade) {
    const int total = static_cast<int>(s.size());
    fade = std::clamp(fade, 1, total / 2);
    const int n = total - fade;
    // s[n + i] continues s[n - 1 + i]; blending it into the start makes s[n - 1] run on
    // into the new s[0] == s[n].
    for (int i = 0; i < fade; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(fade);
        // The squares of the two weights add up to 1, which keeps the loudness even; at i = 0 the
        // start is purely the old s[n].
        float in = std::sin(0.5f * kPi * t), out = std::cos(0.5f * kPi * t);
        s[static_cast<size_t>(i)] =
            s[static_cast<size_t>(i)] * in + s[static_cast<size_t>(n + i)] * out;
    }
    s.resize(static_cast<size_t>(n));
}

void FadeOutTail(Samples& s, float seconds) {
    const int n = std::min(static_cast<int>(s.size()), ToSamples(seconds));
    const int start = static_cast<int>(s.size()) - n;
    for (int i = 0; i < n; ++i)
        s[static_cast<size_t>(start + i)] *=
            1.0f - static_cast<float>(i + 1) / static_cast<float>(n);
}

namespace {
// tanh by a rational fit: close enough for saturation, far cheaper.
inline float FastTanh(float x) {
    // The fit gives exactly 1 at x = 3, as 3 * 36 / 108, so the cut-off adds no jump.
    if (x > 3.0f) return 1.0f;
    if (x < -3.0f) return -1.0f;
    float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}
}  // namespace

void SoftClip(Samples& s, float drive) {
    // Scales the curve so that an input of 1 comes out as 1.
    const float norm = 1.0f / FastTanh(drive);
    for (float& v : s) v = FastTanh(v * drive) * norm;
}

}  // namespace vx::synth
