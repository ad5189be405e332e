#pragma once
// Instruments for synthesized sounds: pitched tones, FM bells, filtered noise and plucked
// strings, placed in time into a sample buffer. Sound recipes are built from these.
#include "platform/audio/Synth.h"

namespace vx::synth {

// A pitched note: a mix of waveforms, an optional pitch glide over the held part,
// vibrato, a low-pass and an envelope.
struct Tone {
    float hz = 440.0f;
    float glideTo = 0.0f;  // Hz reached at the end of the hold; 0 keeps the pitch
    float hold = 0.1f;     // seconds before the release
    Adsr env{0.003f, 0.15f, 0.0f, 0.05f};
    float sine = 1.0f, triangle = 0.0f, square = 0.0f, saw = 0.0f;
    float octave = 0.0f;  // a sine an octave up, for breathy flute-like tones
    float duty = 0.5f;
    float vibratoHz = 0.0f, vibratoCents = 0.0f, vibratoDelay = 0.0f;
    float lowpass = 0.0f;    // Hz, 0 for none
    float filterEnv = 0.0f;  // extra Hz of cut-off at the note's start, falling with the envelope
    float gain = 1.0f;
};
// Renders a tone into a fresh buffer.
Samples RenderTone(const Tone& t);
void AddTone(Samples& out, float atSeconds, const Tone& t);

// Frequency-modulated bell or chime: carrier hz, modulator at ratio × hz, the modulation
// index falling with its own decay.
struct Bell {
    float hz = 880.0f;
    float ratio = 3.5f, index = 2.0f, indexDecay = 0.15f;
    float decay = 0.4f, seconds = 1.0f;
    float gain = 1.0f;
};
void AddBell(Samples& out, float atSeconds, const Bell& b);

// Filtered noise with an envelope; the filter sweeps from cutoff to cutoffEnd (Hz).
enum class NoiseFilter { Low, Band, High };
struct Noise {
    float hold = 0.1f;
    Adsr env{0.002f, 0.1f, 0.0f, 0.05f};
    NoiseFilter filter = NoiseFilter::Low;
    float cutoff = 2000.0f, cutoffEnd = 0.0f, q = 0.707f;
    bool brown = false;  // integrated (deeper) noise
    float gain = 1.0f;
};
void AddNoise(Samples& out, float atSeconds, const Noise& n, Rng& rng);

// A plucked string (Karplus-Strong).
void AddPluck(Samples& out, float atSeconds, float hz, float seconds, float brightness, float gain,
              Rng& rng, bool wrap = false);

}  // namespace vx::synth
