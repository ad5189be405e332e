// The effect recipes of the game's sounds. Each recipe is a small score: a few tones,
// bells, noises and plucks placed in time, then normalized.
#include <cmath>

#include "audio/SoundRecipes.h"

namespace sounds {
using namespace vx::synth;

namespace {

// Shared ending of the one-shot sounds. The 5 ms fade keeps a cut tail from clicking, and
// normalizing comes last so the peak is measured on what remains. Looping recipes skip this, as a
// faded end would leave a dip at each turn of the loop.
Samples Finish(Samples s, float peak = 0.8f) {
    FadeOutTail(s, 0.005f);
    Normalize(s, peak);
    return s;
}

Samples Silence(float seconds) {
    return Samples(static_cast<size_t>(ToSamples(seconds)), 0.0f);
}

}  // namespace

// ---------------------------------------------------------------- effects

// Wooden ball on wooden boards: low rumble whose grain comes from slow random swells,
// with a faint knock each turn. Pitch follows the ball's speed in the game.
Samples MakeRollingLoop() {
    Rng rng(Seed("rolling_loop"));
    // The buffer is made 0.25 s longer than the 2 s loop; that surplus is the length given to
    // FoldLoop below.
    const float len = 2.0f, fade = 0.25f;
    Samples s = Silence(len + fade);
    const int n = static_cast<int>(s.size());
    Svf body, grain;
    body.Set(180.0f, 0.9f);
    grain.Set(900.0f, 1.5f);
    float swell = 0.6f, target = 0.6f, brown = 0.0f;
    for (int i = 0; i < n; ++i) {
        // Every 2205 samples a new loudness target is drawn, and swell creeps towards it by 0.08%
        // of the gap per sample. Following the target directly would make audible steps.
        if (i % 2205 == 0) target = rng.Range(0.35f, 1.0f);
        swell += (target - swell) * 0.0008f;
        float w = rng.Bipolar();
        // A leaky running sum turns white noise into a deep rumble. The weights 0.985 and 0.015
        // add up to 1, so it cannot drift away; it comes out quiet, hence the factor 10 below.
        brown = 0.985f * brown + 0.015f * w;
        float low = body.Process(brown * 10.0f).low;
        // The grain uses the same white sample as the rumble, so each step takes one noise value
        // from rng. Adding or reordering draws changes everything that follows in the sound.
        float g = grain.Process(w).band * 0.12f;
        s[static_cast<size_t>(i)] = (low + g) * swell;
    }
    // A soft knock of the boards' seams, five a second.
    for (float t = 0.05f; t < len + fade; t += 0.2f) {
        // The 2 s loop holds exactly ten periods of 0.2 s, so the knocks stay evenly spaced across
        // the seam.
        Tone k;
        k.hz = rng.Range(120.0f, 150.0f);
        k.hold = 0.01f;
        k.env = {0.002f, 0.03f, 0.0f, 0.02f};
        k.gain = 0.25f;
        AddTone(s, t, k);
    }
    // Sets the exact length again in case the last knocks ran past the end; FoldLoop relies on the
    // surplus being just the fade.
    s.resize(static_cast<size_t>(n));
    FoldLoop(s, ToSamples(fade));
    // Normalized after folding, because overlapping the ends can change the peak.
    Normalize(s, 0.7f);
    return s;
}

// A knock on wood: a few damped modes of a board and a short bright tap.
Samples MakeWoodImpact() {
    Rng rng(Seed("wood_impact"));
    Samples s = Silence(0.3f);
    // Each row is frequency in Hz, gain and decay in seconds. Higher modes are weaker and die
    // sooner: 196 Hz has gain 1 and 0.07 s, 1905 Hz only 0.12 and 0.012 s.
    const float modes[][3] = {{196, 1.0f, 0.07f},
                              {431, 0.55f, 0.045f},
                              {778, 0.35f, 0.03f},
                              {1247, 0.22f, 0.02f},
                              {1905, 0.12f, 0.012f}};
    for (auto& m : modes) {
        Tone t;
        t.hz = m[0];
        // Each mode sags by 3%, about half a semitone: 196 Hz ends near 190 Hz.
        t.glideTo = m[0] * 0.97f;
        t.hold = 0.02f;
        t.env = {0.0008f, m[2], 0.0f, m[2]};
        t.gain = m[1];
        AddTone(s, 0.0f, t);
    }
    Noise tap;
    tap.hold = 0.004f;
    tap.env = {0.0005f, 0.004f, 0.0f, 0.004f};
    tap.filter = NoiseFilter::Band;
    tap.cutoff = 2500.0f;
    tap.q = 1.2f;
    tap.gain = 1.2f;
    AddNoise(s, 0.0f, tap, rng);
    s.resize(static_cast<size_t>(ToSamples(0.3f)));
    return Finish(std::move(s), 0.85f);
}

// A crisp user-interface click.
Samples MakeClick() {
    Rng rng(Seed("click"));
    Samples s = Silence(0.06f);
    Tone t;
    t.hz = 1900.0f;
    t.glideTo = 1400.0f;
    t.hold = 0.01f;
    t.env = {0.0005f, 0.008f, 0.0f, 0.006f};
    t.sine = 0.8f;
    t.triangle = 0.3f;
    AddTone(s, 0.0f, t);
    // Reuses the first tone an octave higher at a quarter of the gain; the envelope and wave mix
    // carry over.
    t.hz = 3800.0f;
    t.glideTo = 3000.0f;
    t.gain = 0.25f;
    AddTone(s, 0.0f, t);
    Noise n;
    n.hold = 0.002f;
    n.env = {0.0003f, 0.0015f, 0.0f, 0.001f};
    n.filter = NoiseFilter::High;
    n.cutoff = 3000.0f;
    n.gain = 0.5f;
    AddNoise(s, 0.0f, n, rng);
    s.resize(static_cast<size_t>(ToSamples(0.06f)));
    return Finish(std::move(s), 0.7f);
}

// Two low buzzes, the second lower: "no".
Samples MakeError() {
    Samples s = Silence(0.42f);
    for (int i = 0; i < 2; ++i) {
        Tone t;
        // 233.08 Hz down to 196 Hz is three semitones, a minor third. The second buzz starts at
        // 0.17 s, after the first has held for 0.12 s.
        t.hz = i == 0 ? 233.08f : 196.0f;
        t.hold = 0.12f;
        t.env = {0.004f, 0.2f, 0.7f, 0.03f};
        t.square = 0.6f;
        t.saw = 0.4f;
        t.sine = 0.0f;
        t.lowpass = 1400.0f;
        AddTone(s, i * 0.17f, t);
    }
    return Finish(std::move(s), 0.7f);
}

// The coin: a quick step up a fourth, bright and short, with a little shimmer.
Samples MakeCoin() {
    Samples s = Silence(0.5f);
    Tone a;
    a.hz = MidiHz(83);  // B5
    a.hold = 0.07f;
    a.env = {0.002f, 0.3f, 0.8f, 0.01f};
    a.square = 0.55f;
    a.sine = 0.45f;
    a.duty = 0.25f;
    a.lowpass = 6000.0f;
    AddTone(s, 0.0f, a);
    // Copies the first note to keep its timbre, then changes only pitch, hold and envelope. It
    // enters at 0.07 s, exactly when the first note's hold ends, so the step has no gap.
    Tone b = a;
    b.hz = MidiHz(88);  // E6
    b.hold = 0.06f;
    b.env = {0.002f, 0.25f, 0.0f, 0.12f};
    AddTone(s, 0.07f, b);
    Bell sh;
    // Note 100 is twelve semitones above the 88 of the second note, so the shimmer rings an octave
    // over it and starts together with it.
    sh.hz = MidiHz(100);
    sh.ratio = 2.0f;
    sh.index = 0.8f;
    sh.decay = 0.12f;
    sh.seconds = 0.35f;
    sh.gain = 0.18f;
    AddBell(s, 0.07f, sh);
    s.resize(static_cast<size_t>(ToSamples(0.5f)));
    return Finish(std::move(s), 0.75f);
}

// The power-up: a fast rising arpeggio that ends in a sparkle.
Samples MakePowerup() {
    Samples s = Silence(1.0f);
    const int notes[] = {60, 64, 67, 72, 76, 79, 84, 88};
    float t = 0.0f;
    for (int i = 0; i < 8; ++i) {
        Tone n;
        n.hz = MidiHz(static_cast<float>(notes[i]));
        // Each note bends up 3%, about half a semitone, which adds to the sense of rising.
        n.glideTo = n.hz * 1.03f;
        n.hold = 0.055f;
        n.env = {0.002f, 0.2f, 0.7f, 0.04f};
        n.square = 0.5f;
        n.triangle = 0.5f;
        n.sine = 0.0f;
        n.duty = 0.3f;
        n.lowpass = 5000.0f;
        // The gain climbs with the pitch, from 0.6 for the first note to 0.95 for the eighth.
        n.gain = 0.6f + 0.05f * static_cast<float>(i);
        AddTone(s, t, n);
        t += 0.06f;
    }
    // After eight steps of 0.06 s, t is 0.48, so the bells start at 0.48, 0.52 and 0.56 s on notes
    // 96, 100 and 104.
    for (int i = 0; i < 3; ++i) {
        Bell b;
        b.hz = MidiHz(static_cast<float>(96 + 4 * i));
        b.ratio = 1.5f;
        b.index = 1.2f;
        b.decay = 0.15f;
        b.seconds = 0.45f;
        b.gain = 0.3f;
        AddBell(s, t + 0.04f * static_cast<float>(i), b);
    }
    // The last bell would run to 0.56 + 0.45 = 1.01 s. Cutting at 1 s keeps the declared length,
    // and the fade in Finish smooths the cut.
    s.resize(static_cast<size_t>(ToSamples(1.0f)));
    return Finish(std::move(s), 0.75f);
}

// "Tu-tu-riiin": two short notes and a ringing third, a bright major-sixth leap.
Samples MakeGoal() {
    Samples s = Silence(1.1f);
    // 79 to 88 is nine semitones, the major sixth; 84 lies between them.
    const float notes[] = {79, 84, 88};  // G5 C6 E6
    const float at[] = {0.0f, 0.11f, 0.22f};
    for (int i = 0; i < 3; ++i) {
        // Only the last note is held long and wavers: vibrato on an 0.08 s note would sound out of
        // tune.
        bool last = i == 2;
        Tone t;
        t.hz = MidiHz(notes[i]);
        t.hold = last ? 0.45f : 0.08f;
        t.env = {0.003f, last ? 0.6f : 0.1f, last ? 0.55f : 0.5f, last ? 0.2f : 0.03f};
        t.triangle = 0.6f;
        t.square = 0.25f;
        t.sine = 0.3f;
        t.lowpass = 5000.0f;
        t.vibratoHz = last ? 6.0f : 0.0f;
        t.vibratoCents = last ? 18.0f : 0.0f;
        t.vibratoDelay = 0.08f;
        AddTone(s, at[i], t);
        Bell b;
        // The bell doubles each note an octave up. The last one ends at 0.22 + 0.8 = 1.02 s,
        // inside the 1.1 s buffer.
        b.hz = t.hz * 2.0f;
        b.ratio = 1.0f;
        b.index = 1.0f;
        b.decay = last ? 0.3f : 0.08f;
        b.seconds = last ? 0.8f : 0.2f;
        b.gain = 0.2f;
        AddBell(s, at[i], b);
    }
    s.resize(static_cast<size_t>(ToSamples(1.1f)));
    return Finish(std::move(s), 0.8f);
}

// A bright rolled major chord of chimes, for purchases and new stages.
Samples MakeSuccess() {
    Samples s = Silence(1.3f);
    const float notes[] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i) {
        Bell b;
        b.hz = MidiHz(notes[i]);
        b.ratio = 3.0f;
        b.index = 1.6f;
        b.indexDecay = 0.12f;
        b.decay = 0.35f;
        // Later bells start later and are shorter by the same amount, so all end together: the
        // fifth starts at 0.2 s, lasts 1.1 s and ends at 1.3 s.
        b.seconds = 1.3f - 0.05f * static_cast<float>(i);
        b.gain = 0.45f;
        AddBell(s, 0.05f * static_cast<float>(i), b);
        Tone t;
        // A short triangle tone at the bell's pitch gives each chime a firmer start.
        t.hz = b.hz;
        t.hold = 0.05f;
        t.env = {0.003f, 0.25f, 0.0f, 0.2f};
        t.triangle = 1.0f;
        t.sine = 0.0f;
        t.gain = 0.35f;
        AddTone(s, 0.05f * static_cast<float>(i), t);
    }
    s.resize(static_cast<size_t>(ToSamples(1.3f)));
    return Finish(std::move(s), 0.8f);
}

namespace {

// A brassy note: saw and square through a low-pass that opens at the attack.
Tone Brass(float midi, float hold, float gain) {
    // Returns a plain Tone that callers may adjust before adding it, as MakeLose does with the
    // glide and the filter. The vibrato waits 0.2 s, so the 0.1 s notes of the fanfare finish
    // without wavering.
    Tone t;
    t.hz = MidiHz(midi);
    t.hold = hold;
    t.env = {0.015f, 0.25f, 0.75f, 0.08f};
    t.saw = 0.7f;
    t.square = 0.3f;
    t.sine = 0.0f;
    t.lowpass = 900.0f;
    t.filterEnv = 2600.0f;
    t.vibratoHz = 5.5f;
    t.vibratoCents = 12.0f;
    t.vibratoDelay = 0.2f;
    t.gain = gain;
    return t;
}

}  // namespace

// A short fanfare: a rising triplet run into a held major chord, a cymbal swell.
Samples MakeWinJingle() {
    Rng rng(Seed("win_jingle"));
    Samples s = Silence(2.4f);
    const float run[] = {67, 72, 76, 79, 76, 79};
    // Four notes 0.12 s apart, a gap, then two more at 0.6 and 0.72 s that lead into the chord at
    // 0.84 s. The noise hits below use the same times, so change the run and its hits together
    // here.
    const float at[] = {0.0f, 0.12f, 0.24f, 0.36f, 0.6f, 0.72f};
    for (int i = 0; i < 6; ++i) AddTone(s, at[i], Brass(run[i], 0.1f, 0.55f));
    const float chord[] = {72, 76, 79, 84};
    for (float n : chord) AddTone(s, 0.84f, Brass(n, 1.0f, 0.35f));
    // A bass note two octaves below the chord's lowest, 72. The chord and bass gains add up to 4 ×
    // 0.35 + 0.4 = 1.8; Finish brings the sum back under the peak.
    AddTone(s, 0.84f, Brass(48, 1.0f, 0.4f));
    Noise cym;
    cym.hold = 0.05f;
    cym.env = {0.005f, 0.6f, 0.0f, 0.5f};
    cym.filter = NoiseFilter::High;
    cym.cutoff = 6000.0f;
    cym.gain = 0.35f;
    AddNoise(s, 0.84f, cym, rng);
    for (int i = 0; i < 6; ++i) {
        Noise sn;
        sn.hold = 0.01f;
        sn.env = {0.001f, 0.05f, 0.0f, 0.03f};
        sn.filter = NoiseFilter::Band;
        sn.cutoff = 1800.0f;
        sn.q = 0.8f;
        sn.gain = 0.25f;
        AddNoise(s, at[i], sn, rng);
    }
    s.resize(static_cast<size_t>(ToSamples(2.4f)));
    return Finish(std::move(s), 0.8f);
}

// The sad trombone: three falling notes and a long wobbling last one.
Samples MakeLose() {
    Samples s = Silence(1.7f);
    const float notes[] = {67, 66, 65};
    for (int i = 0; i < 3; ++i) {
        // An octave below the listed notes: 55, 54 and 53, with the final 52 continuing the fall
        // in semitones.
        Tone t = Brass(notes[i] - 12.0f, 0.2f, 0.7f);
        t.glideTo = t.hz * 0.985f;
        t.lowpass = 600.0f;
        t.filterEnv = 1500.0f;
        AddTone(s, 0.27f * static_cast<float>(i), t);
    }
    Tone last = Brass(52, 0.75f, 0.75f);
    // Sinks 6%, a little over a semitone, where the notes before it sag only 1.5%, about a quarter
    // of a semitone.
    last.glideTo = last.hz * 0.94f;
    last.lowpass = 500.0f;
    last.filterEnv = 1400.0f;
    last.vibratoHz = 6.5f;
    last.vibratoCents = 45.0f;
    last.vibratoDelay = 0.15f;
    last.env = {0.02f, 0.5f, 0.7f, 0.15f};
    // 0.81 s is the next step of the 0.27 s beat. The hold and release would reach 0.81 + 0.75 +
    // 0.15 = 1.71 s, so the resize trims the last hundredth.
    AddTone(s, 0.81f, last);
    s.resize(static_cast<size_t>(ToSamples(1.7f)));
    return Finish(std::move(s), 0.8f);
}

// Two soft falling notes: the game holds its breath.
Samples MakePause() {
    Samples s = Silence(0.45f);
    // 76 to 71 is five semitones down, a fourth. The second note starts at 0.12 s, while the first
    // is still dying away after its 0.08 s hold, so they blend.
    const float notes[] = {76, 71};
    for (int i = 0; i < 2; ++i) {
        Tone t;
        t.hz = MidiHz(notes[i]);
        t.hold = 0.08f;
        t.env = {0.004f, 0.12f, 0.3f, 0.08f};
        t.triangle = 0.6f;
        t.sine = 0.5f;
        AddTone(s, 0.12f * static_cast<float>(i), t);
    }
    return Finish(std::move(s), 0.7f);
}

// The count's short beep at 880 Hz. MakeCountInGo answers at exactly twice this frequency, so
// retune both together.
Samples MakeCountInBeep() {
    Samples s = Silence(0.25f);
    Tone t;
    t.hz = 880.0f;
    t.hold = 0.1f;
    t.env = {0.002f, 0.15f, 0.6f, 0.04f};
    t.sine = 0.7f;
    t.square = 0.2f;
    t.lowpass = 4000.0f;
    AddTone(s, 0.0f, t);
    s.resize(static_cast<size_t>(ToSamples(0.25f)));
    return Finish(std::move(s), 0.75f);
}

// The "go" beep: an octave above the count, longer, with a fifth under it.
Samples MakeCountInGo() {
    Samples s = Silence(0.6f);
    Tone t;
    t.hz = 1760.0f;
    t.hold = 0.3f;
    t.env = {0.002f, 0.3f, 0.6f, 0.1f};
    t.sine = 0.7f;
    t.square = 0.2f;
    t.lowpass = 5000.0f;
    AddTone(s, 0.0f, t);
    // 1760 / 1174.66 is about 1.498, a fifth of seven semitones. The rest of the tone carries
    // over; only the gain drops, to keep this note in the background.
    t.hz = 1174.66f;
    t.gain = 0.4f;
    AddTone(s, 0.0f, t);
    s.resize(static_cast<size_t>(ToSamples(0.6f)));
    return Finish(std::move(s), 0.75f);
}

// The ball falls in water: a wash of noise closing down, then bubbles.
Samples MakeSplash() {
    Rng rng(Seed("splash"));
    Samples s = Silence(1.0f);
    Noise wash;
    wash.hold = 0.05f;
    wash.env = {0.006f, 0.25f, 0.0f, 0.2f};
    wash.filter = NoiseFilter::Low;
    wash.cutoff = 7000.0f;
    wash.cutoffEnd = 500.0f;
    wash.q = 0.9f;
    AddNoise(s, 0.0f, wash, rng);
    // Starts as a copy of the wash, keeping its low-pass, hold and resonance, but is made from
    // brown noise and closes from 400 to 150 Hz to give the splash weight.
    Noise thump = wash;
    thump.brown = true;
    thump.cutoff = 400.0f;
    thump.cutoffEnd = 150.0f;
    thump.env = {0.003f, 0.12f, 0.0f, 0.1f};
    thump.gain = 0.8f;
    AddNoise(s, 0.0f, thump, rng);
    for (int i = 0; i < 9; ++i) {
        Tone b;
        b.hz = rng.Range(350.0f, 700.0f);
        // A bubble's pitch rises: one at 400 Hz with a factor of 2 ends at 800 Hz. The last
        // possible start is 0.7 s, which leaves room for its tail within the second.
        b.glideTo = b.hz * rng.Range(1.8f, 2.6f);
        b.hold = rng.Range(0.02f, 0.04f);
        b.env = {0.002f, 0.03f, 0.4f, 0.015f};
        b.gain = rng.Range(0.15f, 0.3f);
        AddTone(s, rng.Range(0.12f, 0.7f), b);
    }
    s.resize(static_cast<size_t>(ToSamples(1.0f)));
    return Finish(std::move(s), 0.8f);
}

// Electric sparks: irregular snaps over a thin hiss. Loops while the ball touches.
Samples MakeSparkCrackle() {
    Rng rng(Seed("spark_crackle"));
    const float len = 1.0f, fade = 0.1f;
    Samples s = Silence(len + fade);
    Noise hiss;
    // The hiss holds for the whole buffer, surplus included, so its level is steady where the ends
    // are folded.
    hiss.hold = len + fade;
    hiss.env = {0.001f, 1.0f, 1.0f, 0.01f};
    hiss.filter = NoiseFilter::Band;
    hiss.cutoff = 4500.0f;
    hiss.q = 1.5f;
    hiss.gain = 0.15f;
    AddNoise(s, 0.0f, hiss, rng);
    for (float t = 0.0f; t < len + fade;) {
        Noise snap;
        snap.hold = rng.Range(0.001f, 0.004f);
        snap.env = {0.0002f, 0.003f, 0.0f, 0.003f};
        snap.filter = NoiseFilter::High;
        snap.cutoff = rng.Range(1500.0f, 5000.0f);
        snap.gain = rng.Range(0.3f, 1.0f);
        AddNoise(s, t, snap, rng);
        // The step is never below 0.005 s, so the loop always ends. Steps average 0.025 s, which
        // gives about 44 snaps over 1.1 s, at uneven distances.
        t += rng.Range(0.005f, 0.045f);
    }
    // A snap may start just before the end and run over, so the length is fixed again before
    // folding.
    s.resize(static_cast<size_t>(ToSamples(len + fade)));
    FoldLoop(s, ToSamples(fade));
    Normalize(s, 0.7f);
    return s;
}

namespace {

// A steady electric tone of whole cycles per second, so one second loops exactly.
Samples Hum(float baseHz, float buzz, float tremoloHz, float crackles, const char* seedName) {
    // baseHz and tremoloHz must be whole numbers. At 110 Hz the three partials make 110, 220 and
    // 330 cycles in the 1 s loop and end on the phase they started with; at 110.5 Hz the folded
    // ends would be half a cycle apart.
    Rng rng(Seed(seedName));
    const float len = 1.0f, fade = 0.1f;
    Samples s = Silence(len + fade);
    const int n = static_cast<int>(s.size());
    Svf lp;
    // More buzz also opens the filter: 0.3 gives a cutoff of 1650 Hz, 1.0 gives 2700 Hz.
    lp.Set(1200.0f + 1500.0f * buzz, 0.9f);
    const float* table = SineTable();
    float p1 = 0, p2 = 0, p3 = 0, pt = 0;
    const float f1 = baseHz * kDt, f2 = 2.0f * baseHz * kDt, f3 = 3.0f * baseHz * kDt;
    for (int i = 0; i < n; ++i) {
        // The second harmonic is the strongest partial, ahead of the fundamental and the third.
        float v = 0.5f * Sine(table, p2) + 0.35f * Sine(table, p1) + 0.12f * Sine(table, p3);
        // The saw runs on the fundamental's phase, so it stays locked to the sines and returns to
        // its start with them.
        v += buzz * 0.4f * lp.Process(Saw(p1, f1)).low;
        // The tremolo swings the level between 0.6 and 1.0, never down to silence.
        v *= 0.8f + 0.2f * Sine(table, pt);
        s[static_cast<size_t>(i)] = v;
        p1 = Advance(p1, f1);
        p2 = Advance(p2, f2);
        p3 = Advance(p3, f3);
        pt = Advance(pt, tremoloHz * kDt);
    }
    // crackles is the average number per second: 9 gives gaps of about 0.06 to 0.17 s. With 0 the
    // condition fails before the step is ever computed, so nothing is divided by zero.
    for (float t = rng.Range(0.0f, 0.1f); crackles > 0.0f && t < len + fade;
         t += rng.Range(0.5f, 1.5f) / crackles) {
        Noise c;
        c.hold = rng.Range(0.002f, 0.01f);
        c.env = {0.0005f, 0.006f, 0.0f, 0.006f};
        c.filter = NoiseFilter::High;
        c.cutoff = 2500.0f;
        c.gain = rng.Range(0.2f, 0.5f);
        AddNoise(s, t, c, rng);
    }
    s.resize(static_cast<size_t>(n));
    FoldLoop(s, ToSamples(fade));
    Normalize(s, 0.65f);
    return s;
}

}  // namespace

Samples MakeLaserHum() {
    // No crackles and little buzz: a smooth tone with a 6 Hz tremolo.
    return Hum(110.0f, 0.3f, 6.0f, 0.0f, "laser_hum");
}
Samples MakeBarrierHum() {
    // Full buzz and about nine crackles a second, so it sounds rougher than the laser.
    return Hum(100.0f, 1.0f, 8.0f, 9.0f, "barrier_hum");
}

// A gate slides: a thud, the scrape of the slide and a clunk at the stop.
Samples MakeGate() {
    Rng rng(Seed("gate"));
    Samples s = Silence(0.75f);
    Tone thud;
    thud.hz = 110.0f;
    thud.glideTo = 70.0f;
    thud.hold = 0.03f;
    thud.env = {0.002f, 0.08f, 0.0f, 0.05f};
    AddTone(s, 0.0f, thud);
    Noise slide;
    slide.hold = 0.4f;
    slide.env = {0.05f, 0.4f, 0.6f, 0.05f};
    slide.filter = NoiseFilter::Band;
    slide.cutoff = 500.0f;
    slide.cutoffEnd = 1400.0f;
    slide.q = 2.0f;
    slide.gain = 0.7f;
    // The scrape starts under the thud at 0.03 s and its hold ends at 0.43 s; with the release it
    // is gone just before the clunk at 0.5 s. Keep that order when changing a length.
    AddNoise(s, 0.03f, slide, rng);
    // Keeps the thud's hold and envelope, but is higher and has some square wave for a harder
    // edge.
    Tone clunk = thud;
    clunk.hz = 160.0f;
    clunk.glideTo = 120.0f;
    clunk.square = 0.3f;
    clunk.lowpass = 900.0f;
    AddTone(s, 0.5f, clunk);
    s.resize(static_cast<size_t>(ToSamples(0.75f)));
    return Finish(std::move(s), 0.8f);
}

// A platform's motor winds up and runs, gears ticking, and stops.
Samples MakePlatform() {
    Rng rng(Seed("platform"));
    Samples s = Silence(1.4f);
    Tone motor;
    motor.hz = 60.0f;
    motor.glideTo = 95.0f;
    motor.hold = 1.1f;
    motor.env = {0.12f, 0.5f, 0.8f, 0.12f};
    motor.saw = 0.8f;
    motor.square = 0.2f;
    motor.sine = 0.3f;
    motor.lowpass = 700.0f;
    // An 11 Hz wobble of the pitch makes the motor sound uneven as it speeds up from 60 to 95 Hz.
    motor.vibratoHz = 11.0f;
    motor.vibratoCents = 20.0f;
    AddTone(s, 0.0f, motor);
    // Sixteen ticks, the last at 0.05 + 15 × 0.07 = 1.10 s, just as the motor's hold ends, so the
    // gears stop with it.
    for (float t = 0.05f; t < 1.15f; t += 0.07f) {
        Noise tick;
        tick.hold = 0.003f;
        tick.env = {0.0005f, 0.004f, 0.0f, 0.004f};
        tick.filter = NoiseFilter::Band;
        tick.cutoff = 3000.0f;
        tick.q = 2.0f;
        tick.gain = 0.35f;
        AddNoise(s, t, tick, rng);
    }
    s.resize(static_cast<size_t>(ToSamples(1.4f)));
    return Finish(std::move(s), 0.75f);
}

// A cannon fires: a dropping boom and a blast of noise.
Samples MakeCannonShot() {
    Rng rng(Seed("cannon_shot"));
    Samples s = Silence(0.7f);
    Tone boom;
    boom.hz = 130.0f;
    boom.glideTo = 42.0f;
    boom.hold = 0.2f;
    boom.env = {0.001f, 0.18f, 0.0f, 0.15f};
    AddTone(s, 0.0f, boom);
    Noise blast;
    blast.hold = 0.02f;
    blast.env = {0.001f, 0.09f, 0.0f, 0.08f};
    blast.cutoff = 3500.0f;
    blast.cutoffEnd = 400.0f;
    blast.gain = 0.8f;
    AddNoise(s, 0.0f, blast, rng);
    s.resize(static_cast<size_t>(ToSamples(0.7f)));
    // The peak is brought to 1 before clipping, so the drive of 1.8 always bites equally hard;
    // otherwise a changed layer gain would also change the distortion. Finish then sets the final
    // level.
    Normalize(s, 1.0f);
    SoftClip(s, 1.8f);
    return Finish(std::move(s), 0.85f);
}

// A projectile blows up: deep rumble, a crack, and debris.
Samples MakeExplosion() {
    Rng rng(Seed("explosion"));
    Samples s = Silence(1.6f);
    Noise rumble;
    rumble.brown = true;
    rumble.hold = 0.1f;
    rumble.env = {0.002f, 0.5f, 0.0f, 0.45f};
    rumble.cutoff = 1600.0f;
    rumble.cutoffEnd = 180.0f;
    AddNoise(s, 0.0f, rumble, rng);
    Noise crack;
    crack.hold = 0.01f;
    crack.env = {0.0005f, 0.05f, 0.0f, 0.04f};
    crack.filter = NoiseFilter::High;
    crack.cutoff = 1500.0f;
    crack.gain = 0.6f;
    AddNoise(s, 0.0f, crack, rng);
    // A falling tone from 70 to 30 Hz carries the weight below the noise.
    Tone sub;
    sub.hz = 70.0f;
    sub.glideTo = 30.0f;
    sub.hold = 0.3f;
    sub.env = {0.002f, 0.3f, 0.0f, 0.2f};
    sub.gain = 0.9f;
    AddTone(s, 0.0f, sub);
    // Fourteen bits of debris at random times from 0.15 to 1.1 s, after the first blow, each with
    // its own brightness and gain.
    for (int i = 0; i < 14; ++i) {
        Noise bit;
        bit.hold = 0.003f;
        bit.env = {0.0005f, 0.01f, 0.0f, 0.01f};
        bit.filter = NoiseFilter::Band;
        bit.cutoff = rng.Range(1500.0f, 4000.0f);
        bit.gain = rng.Range(0.1f, 0.3f);
        AddNoise(s, rng.Range(0.15f, 1.1f), bit, rng);
    }
    s.resize(static_cast<size_t>(ToSamples(1.6f)));
    // As in the cannon shot, levelled first so the clipping does not depend on the layer gains;
    // the drive is gentler here.
    Normalize(s, 1.0f);
    SoftClip(s, 1.5f);
    return Finish(std::move(s), 0.85f);
}

// A soft "poof" when a projectile hits a wall.
Samples MakePuff() {
    Rng rng(Seed("puff"));
    Samples s = Silence(0.4f);
    Noise p;
    p.hold = 0.03f;
    // The 0.015 s attack is what makes it soft: the bangs in this group of sounds start within
    // about a thousandth of a second.
    p.env = {0.015f, 0.1f, 0.0f, 0.08f};
    p.cutoff = 1800.0f;
    p.cutoffEnd = 500.0f;
    p.q = 0.8f;
    AddNoise(s, 0.0f, p, rng);
    s.resize(static_cast<size_t>(ToSamples(0.4f)));
    return Finish(std::move(s), 0.75f);
}

// One firework: a bang and a falling shower of crackles.
Samples MakeFireworks() {
    Rng rng(Seed("fireworks"));
    Samples s = Silence(1.8f);
    Noise bang;
    bang.hold = 0.01f;
    bang.env = {0.001f, 0.12f, 0.0f, 0.1f};
    bang.cutoff = 5000.0f;
    bang.cutoffEnd = 600.0f;
    AddNoise(s, 0.0f, bang, rng);
    Tone thump;
    thump.hz = 90.0f;
    thump.glideTo = 45.0f;
    thump.hold = 0.1f;
    thump.env = {0.001f, 0.12f, 0.0f, 0.1f};
    thump.gain = 0.8f;
    AddTone(s, 0.0f, thump);
    for (int i = 0; i < 60; ++i) {
        // The power crowds the crackles towards the start: a draw of 0.5 gives 0.15 + 1.3 × 0.33 =
        // 0.58 s, not 0.8 s. The latest time is 1.45 s.
        float t = 0.15f + 1.3f * std::pow(rng.Uniform(), 1.6f);
        Noise c;
        c.hold = 0.002f;
        c.env = {0.0003f, 0.004f, 0.0f, 0.004f};
        c.filter = NoiseFilter::High;
        c.cutoff = rng.Range(2500.0f, 7000.0f);
        // Later crackles are quieter: the factor is 0.9 at 0.15 s and about 0.03 at 1.45 s. It
        // stays positive only while the times above end before 1.5 s, so adjust both together.
        c.gain = rng.Range(0.15f, 0.45f) * (1.5f - t) / 1.5f;
        AddNoise(s, t, c, rng);
    }
    s.resize(static_cast<size_t>(ToSamples(1.8f)));
    return Finish(std::move(s), 0.8f);
}

// The counting label's tick: tiny, so its repeats make a purr.
Samples MakeCounterTick() {
    Samples s = Silence(0.045f);
    // The tone holds for only 0.004 s of the 0.045 s buffer, so quick repeats stay separate ticks.
    Tone t;
    t.hz = 2600.0f;
    t.hold = 0.004f;
    t.env = {0.0005f, 0.006f, 0.0f, 0.005f};
    t.sine = 0.7f;
    t.square = 0.3f;
    t.lowpass = 6000.0f;
    AddTone(s, 0.0f, t);
    s.resize(static_cast<size_t>(ToSamples(0.045f)));
    return Finish(std::move(s), 0.55f);
}

// Air moving past: noise whose band rises and falls with its loudness.
Samples MakeWhoosh() {
    Rng rng(Seed("whoosh"));
    const int n = ToSamples(0.6f);
    Samples s(static_cast<size_t>(n));
    Svf f;
    for (int i = 0; i < n; ++i) {
        float x = static_cast<float>(i) / static_cast<float>(n);
        // Zero at the start, one at the peak and back near zero at the end. The power 0.7 moves
        // the peak forward: x is about 0.37 there, or 0.22 s into the 0.6 s.
        float shape = std::sin(kPi * std::pow(x, 0.7f));
        // Retuned every 32 samples, which is often enough for a slow sweep and saves work. Sample
        // 0 is included, so the filter is set before its first use. The centre moves between 350
        // and 2950 Hz.
        if ((i & 31) == 0) f.Set(350.0f + 2600.0f * shape * shape, 1.6f);
        s[static_cast<size_t>(i)] = f.Process(rng.Bipolar()).band * shape * shape;
    }
    return Finish(std::move(s), 0.75f);
}

}  // namespace sounds
