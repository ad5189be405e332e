/*
 * Renders single notes sample by sample. Each Add function fills a buffer of its own, then mixes
 * it into the caller's at a start time converted from seconds to samples. Tones and noise take
 * their length from their envelope; bells and plucks last a given number of seconds and are faded
 * at the end. Noise and plucks draw from the caller's Rng, so the order of calls sharing one
 * changes the sound.
 */
#include "platform/audio/Instruments.h"

#include <cmath>

namespace vx::synth {

Samples RenderTone(const Tone& t) {
    const int n = EnvelopeLength(t.env, t.hold);
    Samples out(static_cast<size_t>(n));
    // The output buffer holds the envelope first; the loop reads each value just before writing
    // the finished sample over it.
    RenderEnvelope(t.env, t.hold, out.data(), n);
    // Locals, not t's fields: stores to the output could alias them and force reloads.
    const float* table = SineTable();
    const float sine = t.sine, triangle = t.triangle, square = t.square, saw = t.saw;
    const float octave = t.octave, duty = t.duty, gain = t.gain;
    const float lowpass = t.lowpass, filterEnv = t.filterEnv;
    const int holdN = std::max(1, ToSamples(t.hold));
    // An equal ratio per sample: 440 to 880 Hz over 4410 samples multiplies hz by 2^(1/4410) each
    // time. holdN is at least 1, which keeps the exponent finite.
    const float glide = t.glideTo > 0.0f ? std::pow(t.glideTo / t.hz, 1.0f / holdN) : 1.0f;
    const float depth = std::exp2(t.vibratoCents / 1200.0f) - 1.0f;
    const float vInc = t.vibratoHz * kDt;
    const int vDelay = ToSamples(t.vibratoDelay);
    const bool filtered = lowpass > 0.0f;
    Svf filter;
    if (filtered) filter.Set(lowpass + filterEnv, 0.8f);
    float hz = t.hz, phase = 0.0f, vPhase = 0.0f;
    float* o = out.data();
    for (int i = 0; i < n; ++i) {
        float dt = hz * kDt;
        if (depth > 0.0f && i >= vDelay) {
            float ramp = std::min(1.0f, static_cast<float>(i - vDelay) * (1.0f / 4410.0f));
            // Vibrato bends this sample's step only and leaves hz alone, so it cannot build up in
            // the glide. 50 cents gives a depth of about 0.029.
            dt *= 1.0f + depth * ramp * Sine(table, vPhase);
            vPhase = Advance(vPhase, vInc);
        }
        float v = sine * Sine(table, phase);
        if (triangle != 0.0f) v += triangle * Triangle(phase);
        if (octave != 0.0f) {
            float p2 = phase + phase;
            v += octave * Sine(table, p2 >= 1.0f ? p2 - 1.0f : p2);
        }
        if (square != 0.0f) v += square * Square(phase, dt, duty);
        if (saw != 0.0f) v += saw * Saw(phase, dt);
        phase = Advance(phase, dt);
        const float env = o[i];
        if (filtered) {
            if (filterEnv != 0.0f && (i & 31) == 0) filter.Set(lowpass + filterEnv * env, 0.8f);
            v = filter.Process(v).low;
        }
        o[i] = v * env * gain;
        if (i < holdN) hz *= glide;
    }
    return out;
}

void AddTone(Samples& out, float at, const Tone& t) {
    Samples s = RenderTone(t);
    AddAt(out, s.data(), static_cast<int>(s.size()), ToSamples(at));
}

void AddBell(Samples& out, float at, const Bell& b) {
    const int n = ToSamples(b.seconds);
    Samples s(static_cast<size_t>(n));
    const float* table = SineTable();
    const float fc = b.hz * kDt, fm = b.hz * b.ratio * kDt;
    const float ka = DecayFactor(b.decay), ki = DecayFactor(b.indexDecay);
    const int attack = ToSamples(0.002f);
    // Phases count cycles, not radians, so the index is divided by 2 pi: 2.0 swings the carrier by
    // about 0.32 of a cycle.
    float pc = 0.0f, pm = 0.0f, amp = 1.0f, index = b.index / kTwoPi;
    for (int i = 0; i < n; ++i) {
        float a = i < attack ? static_cast<float>(i) / static_cast<float>(attack) : 1.0f;
        s[static_cast<size_t>(i)] = Sine(pc + index * Sine(table, pm)) * amp * a * b.gain;
        pc = Advance(pc, fc);
        pm = Advance(pm, fm);
        amp *= ka;
        index *= ki;
    }
    FadeOutTail(s, 0.01f);
    AddAt(out, s.data(), n, ToSamples(at));
}

void AddNoise(Samples& out, float at, const Noise& nz, Rng& rng) {
    const int n = EnvelopeLength(nz.env, nz.hold);
    Samples env(static_cast<size_t>(n)), s(static_cast<size_t>(n));
    RenderEnvelope(nz.env, nz.hold, env.data(), n);
    const float end = nz.cutoffEnd > 0.0f ? nz.cutoffEnd : nz.cutoff;
    // One step per 32 samples: 2000 to 500 Hz over 3200 samples multiplies the cut-off by about
    // 0.986 each time. The first block is not stepped, so the last runs at about 507 Hz.
    const float sweep = std::pow(end / nz.cutoff, 32.0f / static_cast<float>(n));
    float cutoff = nz.cutoff, brown = 0.0f;
    Svf f;
    f.Set(cutoff, nz.q);
    for (int i = 0; i < n; ++i) {
        if ((i & 31) == 0 && i > 0) {
            cutoff *= sweep;
            f.Set(cutoff, nz.q);
        }
        float x = rng.Bipolar();
        if (nz.brown) {
            brown = 0.98f * brown + 0.02f * x;
            x = brown * 8.0f;
        }
        Svf::Out o = f.Process(x);
        float v = nz.filter == NoiseFilter::Low    ? o.low
                  : nz.filter == NoiseFilter::Band ? o.band
                                                   : o.high;
        s[static_cast<size_t>(i)] = v * env[static_cast<size_t>(i)] * nz.gain;
    }
    AddAt(out, s.data(), n, ToSamples(at));
}

void AddPluck(Samples& out, float at, float hz, float seconds, float brightness, float gain,
              Rng& rng, bool wrap) {
    // The line holds one period in whole samples, so pitch is rounded: at 44100 Hz, a 440 Hz
    // string gets 100. With at least two, each cell has a different neighbour.
    const int period = std::max(2, static_cast<int>(std::lround(kRate / hz)));
    std::vector<float> line(static_cast<size_t>(period));
    OnePole tone;
    tone.Set(300.0f + 9000.0f * brightness);
    for (float& v : line) v = tone.Low(rng.Bipolar());
    // The averaging below hardly damps a constant offset, which would outlast the tone, so it is
    // taken out of the burst first.
    float mean = 0.0f;
    for (float v : line) mean += v;
    mean /= static_cast<float>(period);
    for (float& v : line) v -= mean;
    const int n = ToSamples(seconds);
    Samples s(static_cast<size_t>(n));
    const float rho = 0.9965f;
    int idx = 0;
    for (int i = 0; i < n; ++i) {
        int next = idx + 1 == period ? 0 : idx + 1;
        float v = line[static_cast<size_t>(idx)];
        s[static_cast<size_t>(i)] = v * gain;
        // Averaging with the next cell damps high partials fastest; rho alone halves the level in
        // about 200 periods.
        line[static_cast<size_t>(idx)] = rho * 0.5f * (v + line[static_cast<size_t>(next)]);
        idx = next;
    }
    FadeOutTail(s, 0.03f);
    if (wrap)
        AddWrapped(out, s.data(), n, ToSamples(at));
    else
        AddAt(out, s.data(), n, ToSamples(at));
}

}  // namespace vx::synth
